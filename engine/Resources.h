// Resources loaded by path without extension from <assets>/Resources ("SelfAds/SelfAds",
// "Prefabs/Arrow"). Each resource type has a loader and the file extensions it reads; loaded
// resources are cached and shared. Paths are names inside the resources folder: absolute paths,
// ".." and control characters are refused.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

class Resources {
  public:
    using ErasedLoader = std::function<std::shared_ptr<void>(
        const std::filesystem::path& file, std::string_view resourcePath, std::string& error)>;

    explicit Resources(std::filesystem::path root);

    // Registers how T is read from files with one of `extensions` (".png"); later registrations
    // for the same type replace earlier ones.
    template <class T>
    void RegisterLoader(
        std::vector<std::string> extensions,
        std::function<std::shared_ptr<T>(const std::filesystem::path& file,
                                         std::string_view resourcePath, std::string& error)>
            loader) {
        loaders_[typeid(T)] = {std::move(extensions),
                               [loader = std::move(loader)](const std::filesystem::path& f,
                                                            std::string_view p, std::string& e) {
                                   return std::static_pointer_cast<void>(loader(f, p, e));
                               }};
    }

    // The resource, or null with the reason logged.
    template <class T>
    std::shared_ptr<T> Load(std::string_view path) {
        std::string error;
        auto p = LoadErased(typeid(T), path, error);
        return std::static_pointer_cast<T>(p);
    }
    // The resource, or null with the reason in `error` (also logged unless `quiet`).
    std::shared_ptr<void> LoadErased(std::type_index type, std::string_view path,
                                     std::string& error, bool quiet = false);

    // The file a resource path names for one of the extensions, when it exists.
    std::optional<std::filesystem::path> Locate(std::string_view path,
                                                const std::vector<std::string>& extensions) const;
    static bool IsSafeRelativePath(std::string_view path);

    void ClearCache() { cache_.clear(); }
    const std::filesystem::path& root() const { return root_; }

  private:
    struct Loader {
        std::vector<std::string> extensions;
        ErasedLoader load;
    };
    std::filesystem::path root_;
    std::map<std::type_index, Loader> loaders_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache_;
    std::set<std::pair<std::type_index, std::string>> loading_;  // guards against cycles
};

}  // namespace engine

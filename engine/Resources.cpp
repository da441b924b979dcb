/*
 * Turns a type and an extensionless path into a shared object, loading it at most once while it
 * stays cached. LoadErased tries the cache, then picks the type's loader, checks the path, finds a
 * file through Locate and runs the loader on it. Loaders may request further resources, so the
 * keys being loaded are tracked to stop cycles.
 */
#include "engine/Resources.h"

#include "engine/Log.h"
#include "engine/Object.h"

namespace engine {

Resources::Resources(std::filesystem::path root) : root_(std::move(root)) {}

bool Resources::IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    // Unsigned, so the bytes of UTF-8 names don't compare as negative and fail the control
    // character test.
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f || c == '\\') return false;
    size_t start = 0;
    // "<=" lets a trailing slash be caught: for "a/" start becomes 2, the size, and the empty last
    // part is refused.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part = path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

std::optional<std::filesystem::path> Resources::Locate(
    std::string_view path, const std::vector<std::string>& extensions) const {
    if (!IsSafeRelativePath(path)) return std::nullopt;
    // Order matters: the first extension with an existing file wins.
    for (const auto& ext : extensions) {
        std::filesystem::path p = root_ / (std::string(path) + ext);
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

std::shared_ptr<void> Resources::LoadErased(std::type_index type, std::string_view path,
                                            std::string& error, bool quiet) {
    // The type is part of the key, so one path can be cached as both a texture and a sprite.
    auto key = std::make_pair(type, std::string(path));
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;

    auto fail = [&](std::string message) -> std::shared_ptr<void> {
        error = std::move(message);
        if (!quiet) Log::Error("Resources: " + error);
        return nullptr;
    };
    auto loader = loaders_.find(type);
    if (loader == loaders_.end())
        return fail("no loader for resources of type " + DemangledName(type.name()) + " ('" +
                    std::string(path) + "')");
    if (!IsSafeRelativePath(path))
        return fail("'" + std::string(path) +
                    "' is not a resource path (a relative path of names)");
    auto file = Locate(path, loader->second.extensions);
    if (!file) {
        std::string exts;
        for (const auto& e : loader->second.extensions)
            exts += (exts.empty() ? "" : ", ") + e;
        return fail("resource '" + std::string(path) + "' not found under " + root_.string() +
                    " (extensions " + exts + ")");
    }
    // Reached when a loader, directly or through others, asks again for the type and path it is
    // loading.
    if (loading_.count(key)) return fail("resource '" + std::string(path) + "' refers to itself");
    loading_.insert(key);
    std::string why;
    auto result = loader->second.load(*file, path, why);
    loading_.erase(key);
    if (!result) {
        // A loader that reads through another resource of the same path (a sprite through its
        // texture) gives that one's message, which says all of this already.
        std::string what = "can't load '" + std::string(path) + "' from " + file->string();
        return fail(why.starts_with(what) ? why : what + (why.empty() ? "" : ": " + why));
    }
    // Only successes are cached; a failed load is tried afresh next time.
    cache_.emplace(std::move(key), result);
    return result;
}

}  // namespace engine

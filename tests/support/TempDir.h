// A fresh temporary folder per test, removed afterwards (ctest runs tests in parallel).
#pragma once

#include <filesystem>
#include <string_view>

namespace testsupport {

class TempDir {
  public:
    // Below `base` when given, else below the system's temporary folder.
    explicit TempDir(const std::filesystem::path& base = {});
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes `text` to a file below the folder, creating folders on the way.
    std::filesystem::path Write(const std::filesystem::path& relative, std::string_view text) const;
    std::string Read(const std::filesystem::path& relative) const;

  private:
    std::filesystem::path path_;
};

}  // namespace testsupport

// Whole-file reading and writing for the SDK's files in the data folder. Failures are logged
// ("FileMgr: ..."), reported as analytics events whose last word is the error's class name, and
// never thrown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace VelSDK::Tools {

class FileMgr {
  public:
    // Whether `path` names an existing regular file.
    bool Exists(const std::string& path) const;
    // Writes `bytes` as the whole file, replacing it (engine::WriteFileAtomically: a temporary
    // file of its own beside it, renamed over the file once on disk), so a crash leaves the old
    // or the new file whole and a symlink in its place is replaced, never written through.
    void SaveFile(std::span<const std::uint8_t> bytes, const std::string& path);
    // The SDK keeps catalogues and pictures; a file past this is not one of them, and is
    // refused (an IoError) before it is read.
    static constexpr std::size_t kMaxReadBytes = std::size_t{64} * 1024 * 1024;

    // The whole file, or nullopt on failure.
    std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& filePath);
};

}  // namespace VelSDK::Tools

// The legacy layer's file class: paths in the data folder, whole-file reads and writes, and
// picture downloads into the cache. No state.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/Routine.h"

class FileManager {
  public:
    // Largest file ReadFile reads, and largest picture a download keeps.
    static constexpr std::size_t kMaxReadBytes = std::size_t{16} << 20;
    static constexpr std::size_t kMaxPictureBytes = std::size_t{4} << 20;

    // "<data folder>/<filename>" by the SDK's rule (SdkTools::PathForFile); "" (logged) when
    // `filename` is not a plain name.
    static std::string PathForFile(const std::string& filename);
    // The same for a promotion picture that the catalogue names (SdkTools::PathForPicture): ""
    // (logged) unless it is a picture's name and none of the game's own files.
    static std::string PathForPicture(const std::string& filename);
    // Creates or replaces the file with `bytes` (engine::WriteFileAtomically: written to a
    // temporary file beside it and renamed over it), so a failure leaves the old file whole.
    // Throws std::runtime_error.
    static void SaveNativeFile(std::span<const std::uint8_t> bytes, const std::string& path);
    // The whole regular file. Throws std::runtime_error (missing, not a file, too large, ...).
    static std::vector<std::uint8_t> ReadFile(const std::string& path);
    // GETs `url` and, when a whole PNG or JPEG picture arrived, saves it at `path` and sets
    // AdsWL::bUpdateImageToBtn. A failed download, an error reply or bytes that are not a
    // picture change nothing on disk (logged).
    static engine::Routine DownloadFile(std::string url, std::string path);
};

/*
 * Turns file names into data-folder paths through SdkTools, reads and writes whole files, and
 * fetches pictures over HTTP. SaveNativeFile and ReadFile report failure by throwing, while the
 * DownloadFile routine logs a failure and ends. A download passes the address check, the request,
 * the picture probe and the save in that order, and only a finished save raises the flag in AdsWL.
 */
#include "legacy/FileManager.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Strings.h"
#include "engine/render/Texture.h"
#include "engine/web/WebRequest.h"
#include "legacy/AdsWL.h"
#include "platform/settings/Settings.h"
#include "sdk/tools/SdkTools.h"

namespace fs = std::filesystem;

std::string FileManager::PathForFile(const std::string& filename) {
    return VelSDK::Tools::SdkTools::PathForFile(filename);
}

std::string FileManager::PathForPicture(const std::string& filename) {
    return VelSDK::Tools::SdkTools::PathForPicture(filename);
}

void FileManager::SaveNativeFile(std::span<const std::uint8_t> bytes, const std::string& path) {
    if (path.empty()) throw std::runtime_error("no path to save to");
    // The writer gets the address of `step` and can name the stage that failed for the exception
    // text; "write" stands if it leaves it alone.
    const char* step = "write";
    int err = engine::WriteFileAtomically(
        path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, &step);
    if (err != 0)
        throw std::runtime_error(std::string("cannot ") + step + " '" + path +
                                 "': " + std::strerror(err));
}

std::vector<std::uint8_t> FileManager::ReadFile(const std::string& path) {
    engine::Log::Info("ReadFile");
    std::string error;
    std::optional<std::string> text = engine::ReadRegularFile(path, kMaxReadBytes, error);
    if (!text) throw std::runtime_error("'" + path + "': " + error);
    // Copies the bytes, so text and result are in memory together for a moment: up to 32 MiB for a
    // file at the 16 MiB cap.
    return {text->begin(), text->end()};
}

// Both strings are taken by value: the routine needs its own copies after co_await, when the
// caller's may be gone.
engine::Routine FileManager::DownloadFile(std::string url, std::string path) {
    if (path.empty()) {
        engine::Log::Error("FileManager: no download without a file name");
        co_return;
    }
    if (!engine::IsHttpUrl(url)) {
        engine::Log::Error("FileManager: not an http(s) address for " + path);
        co_return;
    }
    engine::WebRequest request = engine::WebRequest::Get(url);
    // Read for each download, so a changed setting applies from the next one on.
    request.SetTimeout(platform::Settings::Instance().GetDouble("legacy_wl_timeout_seconds", 15));
    request.SetMaxBodyBytes(kMaxPictureBytes);
    request.SetKind(engine::WebRequestKind::Picture);
    engine::WebResult result = co_await request.Send();
    if (result != engine::WebResult::Success) {
        engine::Log::Error("FileManager: download for " + path + " failed (" +
                           engine::WebResultName(result) + "); the cached picture stays");
        co_return;
    }
    // A cut-off or foreign body must not replace a good picture. Checked without decoding: the
    // display decodes it when it is drawn, at its drawn size.
    std::string why;
    if (!engine::Texture::Probe(request.bytes(), nullptr, nullptr, &why)) {
        engine::Log::Error("FileManager: download for " + path +
                           " is not a picture; the cached picture stays (" + why + ")");
        co_return;
    }
    try {
        SaveNativeFile(request.bytes(), path);
    } catch (const std::exception& e) {
        // Ends the routine before the flag is set, so a failed save triggers no reload.
        engine::Log::Error(std::string("FileManager: ") + e.what());
        co_return;
    }
    AdsWL::bUpdateImageToBtn = true;
}

/*
 * Reads and writes whole files through the engine's file helpers and turns their error codes into
 * the SDK's error classes. SaveFile and ReadFile check the path, throw on failure and catch within
 * the same method, so a caller of ReadFile sees only an empty optional and a caller of SaveFile
 * sees nothing. The classes still matter, because Report puts the class name into the analytics
 * event.
 */
#include "sdk/tools/FileMgr.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <typeinfo>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/tools/FileErrors.h"

namespace VelSDK::Tools {

namespace {

[[noreturn]] void ThrowErrno(int err, const std::string& path) {
    std::string what = std::string(std::strerror(err)) + ": '" + path + "'";
    switch (err) {
        case ENOENT: {
            // ENOENT stands for a missing file and for a missing directory on the way, so the
            // parent is looked at to tell them apart. A bare name such as "a.txt" has no parent
            // and counts as a missing file. With `ec` the query itself does not throw.
            std::error_code ec;
            auto parent = std::filesystem::path(path).parent_path();
            if (!parent.empty() && !std::filesystem::is_directory(parent, ec))
                throw DirectoryNotFoundError("Could not find a part of the path '" + path + "'");
            throw FileNotFoundError("Could not find file '" + path + "'");
        }
        case ENOTDIR:
            throw DirectoryNotFoundError("Could not find a part of the path '" + path + "'");
        case EACCES:
        case EPERM:
        case EROFS:
            throw AccessDeniedError("Access to the path '" + path + "' is denied");
        default:
            throw IoError(what);
    }
}

void CheckPath(const std::string& path) {
    if (path.empty()) throw InvalidPathError("The path is empty");
    // A std::string can hold a null character, but C file calls stop at it and would act on a
    // shorter path.
    if (path.find('\0') != std::string::npos)
        throw InvalidPathError("The path holds a null character");
}

void Report(const char* operation, FireMgrEnum word, const std::exception& e) {
    engine::Log::Error(std::string("FileMgr: ") + operation + " Error:" + e.what());
    VelSDK::Analytics::Analytics::Event(
        {EventType::FireMgr, word, Result::Failed, engine::DemangledName(typeid(e))}, {2});
}

}  // namespace

bool FileMgr::Exists(const std::string& path) const {
    std::error_code ec;
    // Directories give false, and so does a failed query, since `ec` takes the error instead of an
    // exception.
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

void FileMgr::SaveFile(std::span<const std::uint8_t> bytes, const std::string& path) {
    engine::Log::Info("FileMgr: SaveFile Path:" + path);
    try {
        CheckPath(path);
        int err = engine::WriteFileAtomically(
            path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        // Zero means the file was written; other values are treated as errno codes.
        if (err != 0) ThrowErrno(err, path);
    } catch (const std::exception& e) {
        Report("SaveFile", FireMgrEnum::SaveFile, e);
    }
}

std::optional<std::vector<std::uint8_t>> FileMgr::ReadFile(const std::string& filePath) {
    engine::Log::Info("FileMgr: ReadFile Path:" + filePath);
    try {
        CheckPath(filePath);
        std::string error;
        int err = 0;
        std::optional<std::string> text =
            engine::ReadRegularFile(filePath, kMaxReadBytes, error, nullptr, &err);
        if (!text) {
            // These three codes are handled before ThrowErrno, which would report a directory as a
            // plain IoError and describe the other two only by the system's text.
            if (err == EISDIR)
                throw AccessDeniedError("Access to the path '" + filePath + "' is denied");
            if (err == EINVAL) throw IoError("Not a regular file: '" + filePath + "'");
            if (err == EFBIG)
                throw IoError("File too large: '" + filePath + "' holds more than " +
                              std::to_string(kMaxReadBytes) + " bytes");
            ThrowErrno(err, filePath);
        }
        // An empty text still gives an engaged optional holding an empty vector, so it can be told
        // from a failure.
        return std::vector<std::uint8_t>(text->begin(), text->end());
    } catch (const std::exception& e) {
        Report("ReadFile", FireMgrEnum::ReadFile, e);
        return std::nullopt;
    }
}

}  // namespace VelSDK::Tools

#include "sdk/tools/FileMgr.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <typeinfo>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/tools/FileErrors.h"

namespace VelSDK::Tools {

namespace {

// A file descriptor closed on every way out.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

[[noreturn]] void ThrowErrno(int err, const std::string& path) {
    std::string what = std::string(std::strerror(err)) + ": '" + path + "'";
    switch (err) {
        case ENOENT: {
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
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

void FileMgr::SaveFile(std::span<const std::uint8_t> bytes, const std::string& path) {
    engine::Log::Info("FileMgr: SaveFile Path:" + path);
    try {
        CheckPath(path);
        int err = engine::WriteFileAtomically(
            path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        if (err != 0) ThrowErrno(err, path);
    } catch (const std::exception& e) {
        Report("SaveFile", FireMgrEnum::SaveFile, e);
    }
}

std::optional<std::vector<std::uint8_t>> FileMgr::ReadFile(const std::string& filePath) {
    engine::Log::Info("FileMgr: ReadFile Path:" + filePath);
    try {
        CheckPath(filePath);
        // O_NONBLOCK: a FIFO would otherwise wait for a writer for ever.
        Fd fd(::open(filePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (fd.get() < 0) ThrowErrno(errno, filePath);
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0) ThrowErrno(errno, filePath);
        if (S_ISDIR(st.st_mode))
            throw AccessDeniedError("Access to the path '" + filePath + "' is denied");
        if (!S_ISREG(st.st_mode)) throw IoError("Not a regular file: '" + filePath + "'");
        auto tooLarge = [&filePath] {
            return IoError("File too large: '" + filePath + "' holds more than " +
                           std::to_string(kMaxReadBytes) + " bytes");
        };
        if (static_cast<std::uintmax_t>(st.st_size) > kMaxReadBytes) throw tooLarge();
        std::vector<std::uint8_t> bytes(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (true) {
            if (done == bytes.size()) {
                if (done > kMaxReadBytes) throw tooLarge();  // it grew while being read
                bytes.resize(bytes.size() + 4096);
            }
            ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                ThrowErrno(errno, filePath);
            }
            if (n == 0) break;
            done += static_cast<size_t>(n);
        }
        bytes.resize(done);
        return bytes;
    } catch (const std::exception& e) {
        Report("ReadFile", FireMgrEnum::ReadFile, e);
        return std::nullopt;
    }
}

}  // namespace VelSDK::Tools

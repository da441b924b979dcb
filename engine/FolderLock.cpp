/*
 * Takes an flock on a file inside the folder and keeps it for as long as the FolderLock object
 * lives. Acquire creates the folder, opens the lock file, tries the lock without waiting, and only
 * then rejects a folder that can't be written, so a busy folder is reported as busy even when
 * read-only.
 */
#include "engine/FolderLock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "engine/Files.h"

namespace engine {

namespace {
// Registered so that no picture from a catalogue can take the lock file's name.
const OwnedFileName kOwnedLockFile{FolderLock::kFileName};
}  // namespace

namespace {

bool NotWritable(int err) {
    return err == EACCES || err == EPERM || err == EROFS;
}

}  // namespace

std::unique_ptr<FolderLock> FolderLock::Acquire(const std::filesystem::path& folder,
                                                std::string& error, bool* busy, bool* readOnly) {
    if (busy) *busy = false;
    if (readOnly) *readOnly = false;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        if (readOnly) *readOnly = NotWritable(ec.value());
        error = "can't create " + folder.string() + ": " + ec.message();
        return nullptr;
    }
    std::filesystem::path file = folder / kFileName;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    bool writable = fd >= 0;
    if (fd < 0 && NotWritable(errno)) {
        int err = errno;
        if (readOnly) *readOnly = true;
        // The lock of a writer that came first can still be seen through a read-only file.
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        // The second open may change errno; the message below should give the reason the first one
        // failed.
        errno = err;
    }
    if (fd < 0) {
        error = "can't open " + file.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting for its holder.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            if (busy) *busy = true;
            error = folder.string() + " is in use by another instance";
        } else {
            error = "can't lock " + file.string() + ": " + std::strerror(err);
        }
        return nullptr;
    }
    // The lock file may be writable in a folder that is not: no store could be saved there.
    if (writable && ::access(folder.c_str(), W_OK) != 0 && NotWritable(errno)) {
        writable = false;
        if (readOnly) *readOnly = true;
    }
    if (!writable) {
        ::close(fd);
        error = "can't write " + file.string() + ": the folder is read-only";
        return nullptr;
    }
    // The descriptor now belongs to the object; closing it is what releases the lock.
    return std::make_unique<FolderLock>(Key(), fd);
}

FolderLock::~FolderLock() {
    ::close(fd_);
}

}  // namespace engine

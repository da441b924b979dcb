/*
 * Takes an exclusive flock without waiting and ties it to an object's lifetime. Acquire creates
 * the folder, opens the file, then locks it. The descriptor passes to the FolderLock only on
 * success, and the destructor closes it, which releases the lock.
 */
#include "engine/FolderLock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace engine {

std::unique_ptr<FolderLock> FolderLock::Acquire(const std::filesystem::path& folder,
                                                std::string& error, bool* busy) {
    if (busy) *busy = false;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "can't create " + folder.string() + ": " + ec.message();
        return nullptr;
    }
    std::filesystem::path file = folder / kFileName;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = "can't open " + file.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // Saved first, since close may overwrite errno.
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
    return std::make_unique<FolderLock>(Key(), fd);
}

// The lock file stays on disk, so its presence alone does not mean the folder is in use.
FolderLock::~FolderLock() {
    ::close(fd_);
}

}  // namespace engine

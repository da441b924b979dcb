/*
 * Reads files up to a size limit through one descriptor, so the type and size checks apply to the
 * same file that is then read. The size from fstat only sets the first buffer; the read loop finds
 * the real end. Temporary names are built separately and create nothing on disk.
 */
#include "engine/Files.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

std::optional<std::string> ReadRegularFile(const std::filesystem::path& file, size_t maxBytes,
                                           std::string& error, bool* missing) {
    if (missing) *missing = false;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // ENOENT also covers a missing parent folder.
        if (missing) *missing = errno == ENOENT;
        error = std::strerror(errno);
        return std::nullopt;
    }
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "is a folder, not a file" : "is not a regular file";
        return std::nullopt;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        error = std::to_string(st.st_size) + " bytes, more than the limit of " +
                std::to_string(maxBytes);
        return std::nullopt;
    }
    std::string out;
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    // The size may change while we read; read to the end, but never past the limit.
    for (;;) {
        // A full buffer does not prove the end of the file, so it grows until a read returns 0.
        if (done == out.size()) {
            if (out.size() > maxBytes) {
                error = "more than the limit of " + std::to_string(maxBytes) + " bytes";
                return std::nullopt;
            }
            out.resize(out.size() + 4096);
        }
        ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    out.resize(done);
    // Growth can overshoot the limit: with maxBytes 100, a full 100-byte buffer becomes 4196, so
    // 50 more bytes would fit and are caught only here.
    if (out.size() > maxBytes) {
        error = "more than the limit of " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    }
    return out;
}

std::filesystem::path TemporaryPathFor(const std::filesystem::path& file) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path tmp = file;
    // Appends to the file name itself, keeping the temporary in the same folder.
    tmp += "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    return tmp;
}

}  // namespace engine

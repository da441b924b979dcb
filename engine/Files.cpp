/*
 * Reads and replaces whole files, clears away the leftovers of interrupted writes and decides
 * which file names are acceptable. A write fills a temporary file named by TemporaryPathFor and
 * renames it into place; SplitTemporaryName undoes that naming, so the cleanup and the scratch
 * copy can recognise such files. The name rules share one mutex-guarded registry, filled by
 * OwnedFileName constructors and read by IsOwnedFileName, on which the picture name check and the
 * cleanup both rest. An owned file's name must therefore be registered before its leftovers can be
 * removed.
 */
#include "engine/Files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Log.h"
#include "engine/Strings.h"

namespace engine {

void (*atomicWriteHook)(WriteStage stage) = nullptr;
void (*afterAtomicWrite)(const std::filesystem::path& file) = nullptr;

std::optional<std::string> ReadRegularFile(const std::filesystem::path& file, size_t maxBytes,
                                           std::string& error, bool* missing, int* errorNumber) {
    if (missing) *missing = false;
    auto fail = [&](int number, std::string why) {
        error = std::move(why);
        if (errorNumber) *errorNumber = number;
        return std::nullopt;
    };
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (missing) *missing = errno == ENOENT;
        return fail(errno, std::strerror(errno));
    }
    // Closes the descriptor on each return below, early failures included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(errno, std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return fail(EISDIR, "is a folder, not a file");
    if (!S_ISREG(st.st_mode)) return fail(EINVAL, "is not a regular file");
    if (static_cast<unsigned long long>(st.st_size) > maxBytes)
        return fail(EFBIG, std::to_string(st.st_size) + " bytes, more than the limit of " +
                               std::to_string(maxBytes));
    std::string out;
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    // The size may change while we read; read to the end, but never past the limit.
    for (;;) {
        // A full buffer doesn't prove the end of the file, so room is added and read again. A
        // 10-byte file fills its 10 bytes, grows the buffer to 4106, gets 0 from the next read and
        // is cut back to 10.
        if (done == out.size()) {
            if (out.size() > maxBytes)
                return fail(EFBIG, "more than the limit of " + std::to_string(maxBytes) + " bytes");
            out.resize(out.size() + 4096);
        }
        ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno, std::strerror(errno));
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    out.resize(done);
    // The last growth may overshoot the limit by up to 4096 bytes, so a file that grew during the
    // read is caught here.
    if (out.size() > maxBytes)
        return fail(EFBIG, "more than the limit of " + std::to_string(maxBytes) + " bytes");
    return out;
}

std::filesystem::path TemporaryPathFor(const std::filesystem::path& file) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path tmp = file;
    // SplitTemporaryName parses this exact shape; change the two together, or leftovers are no
    // longer recognised.
    tmp += "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    return tmp;
}

namespace {

void Reached(WriteStage stage) {
    if (atomicWriteHook) atomicWriteHook(stage);
}

// A write may take fewer bytes than offered: if 4 of 10 go out, the loop goes on with the other 6.
// On false, errno is still that of the failed write.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

int WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                        const char** step) {
    if (step) *step = "write";
    const std::filesystem::path tmp = TemporaryPathFor(file);
    // O_EXCL: the name is this writer's alone, and a link planted under it is never followed.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    Reached(WriteStage::TemporaryCreated);
    // Split in two only so that the hook can stop between the parts: 5 bytes go out as 2 and 3, a
    // single byte as 0 and 1.
    const size_t half = bytes.size() / 2;
    bool ok = WriteAll(fd, bytes.substr(0, half));
    if (ok) Reached(WriteStage::HalfWritten);
    // The flush must come before the rename, or a crash could leave the final name on content that
    // never reached the disk.
    ok = ok && WriteAll(fd, bytes.substr(half)) && ::fsync(fd) == 0;
    // Saved before close can overwrite it; the value counts only when a step has failed.
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok) {
        Reached(WriteStage::Written);
        struct stat st {};
        // Affects only the warning: lstat looks at the link itself, and the rename below replaces
        // the link either way.
        if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            std::error_code ec;
            std::filesystem::path target = std::filesystem::read_symlink(file, ec);
            Log::Warning(file.string() + " is a symbolic link" +
                         (ec ? std::string() : " to " + target.string()) +
                         "; not written through: replaced by the file itself");
        }
        if (::rename(tmp.c_str(), file.c_str()) != 0) {
            ok = false;
            err = errno;
            if (step) *step = "replace";
        }
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        // 0 means success to the caller, so a failure without an errno becomes EIO.
        return err != 0 ? err : EIO;
    }
    Reached(WriteStage::Renamed);
    // The rename itself is durable only once the folder is flushed.
    int dir = ::open(file.has_parent_path() ? file.parent_path().c_str() : ".",
                     O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new content is already in place, so a folder that can't be opened doesn't turn the
    // result into an error.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    if (afterAtomicWrite) afterAtomicWrite(file);
    return 0;
}

namespace {

// "<base>.<pid>-<n>.tmp" as TemporaryPathFor names it: the base and the pid, or nothing.
std::optional<std::pair<std::string_view, pid_t>> SplitTemporaryName(std::string_view name) {
    constexpr std::string_view kSuffix = ".tmp";
    if (!name.ends_with(kSuffix)) return std::nullopt;
    name.remove_suffix(kSuffix.size());
    // The last dot, because the base may hold dots itself: "a.json.812-3.tmp" loses its suffix,
    // then splits into base "a.json" and tag "812-3", giving pid 812.
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    std::string_view tag = name.substr(dot + 1);
    size_t dash = tag.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == tag.size()) return std::nullopt;
    auto digits = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(tag.substr(0, dash)) || !digits(tag.substr(dash + 1))) return std::nullopt;
    pid_t pid = 0;
    auto [end, ec] = std::from_chars(tag.data(), tag.data() + dash, pid);
    if (ec != std::errc() || pid <= 0) return std::nullopt;  // past pid_t: not one of ours
    // The base is a view into the caller's string, valid only as long as that string lives.
    return std::pair{name.substr(0, dot), pid};
}

// Signal 0 delivers nothing and only checks that the process exists. A pid since reused by another
// process counts as running, so that file is kept for a later cleanup.
bool ProcessRuns(pid_t pid) {
    if (pid == ::getpid()) return true;
    // EPERM: it runs, under another user.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

std::vector<std::string> RemoveStaleTemporaryFiles(const std::filesystem::path& folder) {
    std::vector<std::string> removed;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        auto parts = SplitTemporaryName(name);
        if (!parts) continue;
        std::error_code statError;
        // is_regular_file follows links, so a link to a regular file would pass without the second
        // test.
        if (!it->is_regular_file(statError) || it->is_symlink(statError)) continue;
        const std::string_view base = parts->first;
        // Both tests are needed, since CataloguePictureNameProblem reports a problem for owned
        // names too.
        if (!IsOwnedFileName(base) && !CataloguePictureNameProblem(base).empty()) continue;
        if (ProcessRuns(parts->second)) continue;
        if (::unlink(it->path().c_str()) == 0) removed.push_back(name);
    }
    return removed;
}

bool RemoveSymlinkInPlaceOf(const std::filesystem::path& file, std::string_view owner,
                            std::string* warning) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    std::error_code ec;
    // Read before the unlink, after which the target could no longer be named in the warning.
    std::filesystem::path target = std::filesystem::read_symlink(file, ec);
    const bool removed = ::unlink(file.c_str()) == 0;
    const int err = errno;
    std::string text = std::string(owner) + ": " + file.string() + " is a symbolic link" +
                       (ec ? std::string() : " to " + target.string()) + "; not written through";
    text += removed ? ": replaced by a file of its own"
                    : std::string(", and it can't be removed: ") + std::strerror(err);
    if (warning)
        *warning = std::move(text);
    else
        Log::Warning(text);
    return removed;
}

std::unique_ptr<ScratchFolder> ScratchFolder::CopyOf(const std::filesystem::path& original,
                                                     std::string& error) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string name = (base / "arrow-unsaved-XXXXXX").string();
    // mkdtemp writes the chosen letters over the X's in place, so `name` holds the real path
    // afterwards.
    if (!::mkdtemp(name.data())) {
        error = "can't make a folder in " + base.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    auto scratch = std::make_unique<ScratchFolder>(Key(), name);
    std::filesystem::directory_iterator it(original, ec), end;
    // Copying is best effort: a file that fails is skipped, and an unreadable original gives an
    // empty or partial folder, not null.
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code fileError;
        const std::filesystem::path from = it->path();
        if (it->is_symlink(fileError) || !it->is_regular_file(fileError)) continue;
        // Only tests whether there is a result; the views in it point into a temporary string and
        // must not be used.
        if (SplitTemporaryName(from.filename().string())) continue;
        std::filesystem::copy_file(from, scratch->path_ / from.filename(), fileError);
    }
    return scratch;
}

ScratchFolder::~ScratchFolder() {
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be -61 and pass for a control
        // character.
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

namespace {

struct OwnedNames {
    std::mutex mutex;
    std::vector<std::string> names;
};

// Constructed on first use: names register from other files' static initialisers.
OwnedNames& Registry() {
    static OwnedNames registry;
    return registry;
}

}  // namespace

// The registry copies the text but the object keeps the pointer, so `name` must outlive it; a
// string literal does. Names are never unregistered.
OwnedFileName::OwnedFileName(const char* name) : name_(name) {
    OwnedNames& r = Registry();
    std::lock_guard lock(r.mutex);
    r.names.emplace_back(name);
}

std::vector<std::string> OwnedFileNames() {
    OwnedNames& r = Registry();
    std::lock_guard lock(r.mutex);
    // Returns a copy made under the lock, so the caller can walk it while other names register.
    return r.names;
}

bool IsOwnedFileName(std::string_view name) {
    OwnedNames& r = Registry();
    std::lock_guard lock(r.mutex);
    for (const std::string& owned : r.names) {
        if (!StartsWithIgnoreCase(name, owned)) continue;
        if (name.size() == owned.size()) return true;
        // The prefix matched and the sizes differ, so this character exists. With "a.json" owned,
        // "A.json.bak" and "a.json-old" match, but "a.jsonx" doesn't.
        const char next = name[owned.size()];
        if (next == '.' || next == '-') return true;
    }
    return false;
}

std::string CataloguePictureNameProblem(std::string_view name) {
    if (!IsPlainFileName(name)) return "not a plain file name";
    if (IsOwnedFileName(name)) return "the name of one of the game's own files";
    // Only the last extension counts: "a.json.png" is judged as "png". A dot in first place, as in
    // ".png", leaves no base name and is refused below.
    size_t dot = name.rfind('.');
    std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
    for (const char* picture : {"png", "jpg", "jpeg"})
        if (EqualsIgnoreCase(extension, picture) && dot > 0) return {};
    return "not a picture's name (.png, .jpg or .jpeg)";
}

}  // namespace engine

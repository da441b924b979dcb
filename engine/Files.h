// Whole-file reading, the one atomic writer of the data folder's files, the names of temporary
// files, and the rules for file names that come from outside, shared by every reader and writer
// of documents in the data and assets folders.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Reads a whole file, but only a regular one: a FIFO or a device would block or never end, so it
// is refused without being waited on. At most `maxBytes`; a larger file is refused. On failure
// returns nothing and sets `error` to the reason (without the file name); `missing` (when given)
// tells a file that does not exist from one that cannot be read; `errorNumber` (when given) gets
// the errno of the failed call, EISDIR for a folder, EINVAL for another file that is not regular
// and EFBIG for one past the limit.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& file, size_t maxBytes,
                                           std::string& error, bool* missing = nullptr,
                                           int* errorNumber = nullptr);

// A name beside `file` for writing its new content before it is renamed over it:
// "<file>.<pid>-<n>.tmp", unique across processes and calls, so two writers never share one.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& file);

// Creates or replaces `file` with `bytes`: a temporary file of its own beside it (created, never
// opened through a symlink), written, flushed to disk, renamed over `file` (which replaces a
// symlink there rather than writing through it), and the folder flushed. A crash leaves the old
// or the new content whole. 0 on success, else the errno of the failed step (the temporary file
// is then removed); `step` (when given) names it: "write" or "replace".
int WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                        const char** step = nullptr);

// Points of WriteFileAtomically where a crash test stops the writer.
enum class WriteStage { TemporaryCreated, HalfWritten, Written, Renamed };
inline constexpr WriteStage kWriteStages[] = {WriteStage::TemporaryCreated, WriteStage::HalfWritten,
                                              WriteStage::Written, WriteStage::Renamed};
// Test hook, called at every stage of every atomic write; null in the game.
extern void (*atomicWriteHook)(WriteStage stage);
// Told after an atomic write has replaced `file` and flushed its folder (the browser's storage
// copies the data folder to the page's persistent storage then); null on the desktop.
extern void (*afterAtomicWrite)(const std::filesystem::path& file);

// Removes the game's own temporary files (see TemporaryPathFor) that a killed writer left in
// `folder`: regular files named "<name>.<pid>-<n>.tmp" whose <name> is a file the game keeps
// there (IsOwnedFileName) or a picture it downloads (CataloguePictureNameProblem), and whose
// writer <pid> is no longer running. Nothing else is touched. Returns the names removed.
std::vector<std::string> RemoveStaleTemporaryFiles(const std::filesystem::path& folder);

// When `file` is a symbolic link: removes the link (never what it points at) and logs a warning
// naming it (or, when `warning` is given, puts the warning's text there), so that the caller
// creates a file of its own in its place. True when a link was removed.
bool RemoveSymlinkInPlaceOf(const std::filesystem::path& file, std::string_view owner,
                            std::string* warning = nullptr);

// A private folder standing in for a data folder that cannot be written: it starts with copies
// of that folder's regular files (links and temporary files are left out), so that the game
// reads its records, and it is removed, with everything written to it, with the object.
class ScratchFolder {
  public:
    // Null with `error` set when no folder can be made (below the system's temporary folder).
    static std::unique_ptr<ScratchFolder> CopyOf(const std::filesystem::path& original,
                                                 std::string& error);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    struct Key {
        explicit Key() = default;
    };

  public:
    // Use CopyOf.
    ScratchFolder(Key, std::filesystem::path path) : path_(std::move(path)) {}

  private:
    std::filesystem::path path_;
};

// A file name that is only a name: not empty, not "." or "..", and without separators ('/',
// '\\') or control characters. Names from outside must pass before they are joined to a folder.
bool IsPlainFileName(std::string_view name);

// The name of a file the game keeps in its data folder, declared (at namespace scope) in the
// code that names the file, so that names from outside can never be one of them:
//   const engine::OwnedFileName kStoreFile{"fileprefs.json"};
// The name registers itself on construction; the registry lives as long as the program.
class OwnedFileName {
  public:
    explicit OwnedFileName(const char* name);
    const char* c_str() const { return name_; }
    operator std::string_view() const { return name_; }
    operator std::string() const { return name_; }

  private:
    const char* name_;
};

// Every registered name, in registration order.
std::vector<std::string> OwnedFileNames();
// Whether `name` is an owned file's name, or a file derived from one (its copies, side files
// and temporary files: "<owned>.<anything>", "<owned>-<anything>"), in any letter case.
bool IsOwnedFileName(std::string_view name);

// Why a name that a catalogue gives a picture's file may not be used: not a plain name, the name
// of one of the game's own files, or not a picture's name (".png", ".jpg" or ".jpeg"). Empty
// when it may be used.
std::string CataloguePictureNameProblem(std::string_view name);

}  // namespace engine

// An exclusive lock on a folder, held by one process at a time: two instances of the game on one
// data folder would overwrite each other's records. The lock is an flock(2) on "instance.lock"
// inside the folder; the kernel drops it when the process ends, however it ends.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class FolderLock {
  public:
    // Creates the folder when needed and locks it. Null when it cannot be locked: `busy` (when
    // given) tells whether another holder has it, `readOnly` (when given) whether the folder
    // cannot be written (a read-only disk, or no permission), and `error` says why in words.
    // A read-only folder whose lock file is held by another is busy.
    static std::unique_ptr<FolderLock> Acquire(const std::filesystem::path& folder,
                                               std::string& error, bool* busy = nullptr,
                                               bool* readOnly = nullptr);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    static constexpr const char* kFileName = "instance.lock";

  private:
    struct Key {
        explicit Key() = default;
    };

  public:
    // Use Acquire.
    FolderLock(Key, int fd) : fd_(fd) {}

  private:
    int fd_;
};

}  // namespace engine

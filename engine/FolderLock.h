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
    // given) tells whether another holder has it, `error` says why in words.
    static std::unique_ptr<FolderLock> Acquire(const std::filesystem::path& folder,
                                               std::string& error, bool* busy = nullptr);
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

// [Engine][FolderLock] one holder of a folder at a time, across processes.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/FolderLock.h"
#include "tests/support/TempDir.h"

namespace {

using engine::FolderLock;

TEST(FolderLockTest, OneHolderAtATimeAndTheLockEndsWithItsHolder) {
    testsupport::TempDir dir;
    auto folder = dir.path() / "data";
    std::string error;
    bool busy = true;
    auto first = FolderLock::Acquire(folder, error, &busy);
    ASSERT_TRUE(first) << error;
    EXPECT_FALSE(busy);

    // Another process is refused while the first holds it.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string e;
        bool b = false;
        auto second = FolderLock::Acquire(folder, e, &b);
        _exit(!second && b && e.find(folder.string()) != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // So is a second holder in this process.
    EXPECT_FALSE(FolderLock::Acquire(folder, error, &busy));
    EXPECT_TRUE(busy);

    first.reset();
    EXPECT_TRUE(FolderLock::Acquire(folder, error, &busy)) << error;
}

// A folder that cannot be written is told apart from one in use, and one in use stays in use
// when it cannot be written. Run as "nobody" when root, for whom permissions hold.
TEST(FolderLockTest, AReadOnlyFolderIsReadOnlyUnlessAnotherHoldsIt) {
    testsupport::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    auto held = dir.path() / "held";
    auto free = dir.path() / "free";
    std::string error;
    auto first = FolderLock::Acquire(held, error);
    ASSERT_TRUE(first) << error;
    std::filesystem::create_directory(free);
    ASSERT_EQ(::chmod(held.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(free.c_str(), 0555), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const gid_t nogroup = 65534;
        if (::geteuid() == 0 &&
            (::setgroups(1, &nogroup) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
             ::setresuid(65534, 65534, 65534) != 0))
            _exit(99);
        std::string e;
        bool busy = false, readOnly = false;
        if (FolderLock::Acquire(held, e, &busy, &readOnly) || !busy || !readOnly) _exit(1);
        if (FolderLock::Acquire(free, e, &busy, &readOnly) || busy || !readOnly) _exit(2);
        if (FolderLock::Acquire(free / "new", e, &busy, &readOnly) || busy || !readOnly) _exit(3);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ::chmod(held.c_str(), 0755);
    ::chmod(free.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 99) GTEST_SKIP() << "no other user to run as";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: held, 2: existing folder, 3: folder to create";
}

}  // namespace

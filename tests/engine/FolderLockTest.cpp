// [Engine][FolderLock] one holder of a folder at a time, across processes.
#include <gtest/gtest.h>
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

}  // namespace

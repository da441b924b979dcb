// [App][Runner] one instance a data folder; a data folder that cannot be written; the files a
// run leaves there.
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/Runner.h"
#include "engine/Files.h"
#include "engine/FolderLock.h"
#include "tests/support/TempDir.h"

namespace {

std::set<std::string> Listing(const std::filesystem::path& folder) {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        out.insert(e.path().filename().string() + ":" +
                   std::to_string(e.is_regular_file() ? e.file_size() : 0));
    return out;
}

// A second instance on one data folder would make the stored record go backwards: it names
// the folder and leaves at once, before it writes anything there.
TEST(RunnerTest, ASecondInstanceOnADataFolderTouchesNothingAndExits) {
    testsupport::TempDir dir;
    auto data = dir.path() / "data";
    std::string error;
    auto held = engine::FolderLock::Acquire(data, error);
    ASSERT_TRUE(held) << error;
    dir.Write("data/fileprefs.json", R"({"format": 1, "values": {"STR_LEVELMAX": {"int": 14}}})");
    auto before = Listing(data);

    app::Options options;
    options.headless = true;
    options.frames = 1;
    options.dataDir = data;
    options.assetsDir = ARROW_SOURCE_ASSETS_DIR;
    testing::internal::CaptureStderr();
    EXPECT_EQ(app::Run(options, "arrow"), app::kExitDataFolderInUse);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("the data folder " + data.string() + " is in use"), std::string::npos)
        << err;
    EXPECT_EQ(Listing(data), before);
}

struct Exit {
    int code = -1;
    std::string err;
};

// The exit code a child that could not drop its rights ends with (the test is skipped then).
constexpr int kNoOtherUser = 99;

// Runs the arrow executable headless for a few frames on `data`, its standard error kept in
// `errFile`. With `asOtherUser`, as root the child first becomes "nobody", for whom permissions
// hold (root writes into a folder whatever its mode says).
Exit RunArrow(const std::filesystem::path& data, const std::filesystem::path& errFile,
              bool asOtherUser = false) {
    pid_t child = ::fork();
    if (child == 0) {
        int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (err < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(kNoOtherUser);
        if (asOtherUser && ::geteuid() == 0) {
            const gid_t nogroup = 65534;
            if (::setgroups(1, &nogroup) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                ::setresuid(65534, 65534, 65534) != 0)
                ::_exit(kNoOtherUser);
        }
        ::setenv("ARROW_LOOPBACK_ONLY", "1", 1);
        const std::string dataDir = data.string();
        std::vector<const char*> argv = {
            ARROW_EXECUTABLE,        "--headless", "--frames",      "3",    "--assets",
            ARROW_SOURCE_ASSETS_DIR, "--data-dir", dataDir.c_str(), nullptr};
        ::execv(ARROW_EXECUTABLE, const_cast<char* const*>(argv.data()));
        ::_exit(kNoOtherUser);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    Exit out;
    out.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::error_code ec;
    std::string error;
    out.err = engine::ReadRegularFile(errFile, 1 << 20, error).value_or("");
    return out;
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The code a script sees, from the executable itself: 3 means "in use by another instance".
TEST(RunnerTest, ASecondInstanceOfTheExecutableExitsWithThree) {
    testsupport::TempDir dir;
    auto data = dir.path() / "data";
    std::string error;
    auto held = engine::FolderLock::Acquire(data, error);
    ASSERT_TRUE(held) << error;
    Exit run = RunArrow(data, dir.path() / "err.txt");
    EXPECT_EQ(run.code, 3) << run.err;
    EXPECT_NE(run.err.find("is in use by another instance"), std::string::npos) << run.err;
}

// A data folder that cannot be written is no other instance: the game runs from what it holds,
// saves nothing there, says so once, and ends as a run ends.
TEST(RunnerTest, AReadOnlyDataFolderIsPlayedWithoutSaving) {
    testsupport::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    auto data = dir.path() / "data";
    dir.Write("data/fileprefs.json", R"({"format": 1, "values": {"STR_LEVELMAX": {"int": 14}}})");
    ASSERT_EQ(::chmod((data / "fileprefs.json").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(data.c_str(), 0555), 0);
    auto before = Listing(data);
    Exit run = RunArrow(data, dir.path() / "err.txt", true);
    ::chmod(data.c_str(), 0755);
    if (run.code == kNoOtherUser) GTEST_SKIP() << "no other user to run the game as";
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Occurrences(run.err, "playing without saving"), 1U) << run.err;
    EXPECT_NE(run.err.find("the data folder " + data.string() + " can't be written"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Listing(data), before);
    EXPECT_EQ(dir.Read("data/fileprefs.json"),
              R"({"format": 1, "values": {"STR_LEVELMAX": {"int": 14}}})");
}

// Every file a run leaves in the data folder is one of the names the game registers as its own,
// so no catalogue can name it: a new file that was not registered fails here.
TEST(RunnerTest, EveryFileARunLeavesIsOneOfTheGameOwnNames) {
    testsupport::TempDir dir;
    auto data = dir.path() / "data";
    app::Options options;
    options.headless = true;
    options.frames = 30;
    options.dataDir = data;
    options.assetsDir = ARROW_SOURCE_ASSETS_DIR;
    testing::internal::CaptureStderr();
    EXPECT_EQ(app::Run(options, "arrow"), 0);
    testing::internal::GetCapturedStderr();
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(data)) {
        EXPECT_TRUE(engine::IsOwnedFileName(e.path().filename().string())) << e.path();
        ++files;
    }
    EXPECT_GE(files, 3U);
    // And those the game writes only with a server or after a fault.
    for (const char* name :
         {"fileprefs.json", "playerprefs.json", "analytics.db", "analytics.db-wal", "instance.lock",
          "settings.json", "WL.wat", "RemoteSelfAdsXMLData", "remote_config.json", "arrow.log",
          "arrow.log.1", "fileprefs.json.corrupt"})
        EXPECT_TRUE(engine::IsOwnedFileName(name)) << name;
}

}  // namespace

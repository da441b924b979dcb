// [Engine][Files] names from outside, the atomic writer, and what killed writers leave behind.
#include <cerrno>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/Files.h"
#include "engine/Log.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

// A file of this test's own, named like a picture: only the registry can keep it from a
// catalogue.
const engine::OwnedFileName kOwnedPicture{"owned_by_test.png"};
// The log's name is the program's, which registers it (the game's in app/Runner.cpp).
const engine::OwnedFileName kProgramLog{"arrow.log"};

// Readers above the engine tell their failures apart by the error number.
TEST(FilesTest, ReadingOnlyRegularFilesTellsWhyAReadFailed) {
    // Every case below has its own reason to fail, and the last read shows that an ordinary file
    // under the limit still comes back whole.
    testsupport::TempDir dir;
    dir.Write("big", std::string(100, 'x'));
    dir.Write("small", "text");
    fs::create_directory(dir.path() / "folder");
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    // Each name is paired with the errno the read must report. "big" holds 100 bytes against the
    // limit of 10 passed below, hence EFBIG. The FIFO has no writer, so a plain blocking open for
    // reading would hang here instead of returning EINVAL.
    const std::pair<const char*, int> cases[] = {
        {"missing", ENOENT}, {"folder", EISDIR}, {"fifo", EINVAL}, {"big", EFBIG}};
    for (const auto& [name, number] : cases) {
        // The results are declared inside the loop, so a value left by one case can't satisfy the
        // checks of the next.
        std::string error;
        int got = 0;
        bool missing = false;
        EXPECT_EQ(engine::ReadRegularFile(dir.path() / name, 10, error, &missing, &got),
                  std::nullopt)
            << name;
        EXPECT_EQ(got, number) << name;
        // Only ENOENT counts as missing, so a caller can take an absent file for a normal first
        // start and still see the other failures as failures.
        EXPECT_EQ(missing, number == ENOENT) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    std::string error;
    EXPECT_EQ(engine::ReadRegularFile(dir.path() / "small", 10, error), "text");
}

TEST(FilesTest, ACataloguePictureMustBeNamedAsAPictureAndAsNoneOfTheGameOwnFiles) {
    // This file registers only arrow.log and owned_by_test.png; the other three names checked
    // below must already be in the registry through the code linked in.
    const std::set<std::string> registered = [] {
        auto names = engine::OwnedFileNames();
        return std::set<std::string>(names.begin(), names.end());
    }();
    for (const char* name :
         {"arrow.log", "playerprefs.json", "fileprefs.json", "instance.lock", "owned_by_test.png"})
        EXPECT_TRUE(registered.contains(name)) << name;

    // An empty answer means no problem. Case doesn't matter in the extension, and only the last
    // one counts. Sharing a beginning with an owned name is not enough: fileprefs.png is not
    // fileprefs.json, and arrow.logo.png goes on after "arrow.log" with a letter, not a dot.
    for (const char* name : {"wl_orchard_dash.png", "orchard_dash_image.jpg", "g0_icon.png",
                             "Photo.JPEG", "a.b.png", "fileprefs.png", "arrow.logo.png"})
        EXPECT_EQ(engine::CataloguePictureNameProblem(name), "") << name;

    // Each name is paired with a part of the expected message. An owned name is refused in any
    // case and also with a dot and more after it, like arrow.log.1. fileprefs.json.corrupt is no
    // picture either, yet must be reported as one of the own files, so that reason takes
    // precedence. owned_by_test.png has a valid extension, so only the registry can refuse it.
    const std::pair<const char*, const char*> refused[] = {
        {"fileprefs.json", "own files"},
        {"FilePrefs.JSON", "own files"},
        {"playerprefs.json", "own files"},
        {"instance.lock", "own files"},
        {"arrow.log", "own files"},
        {"arrow.log.1", "own files"},
        {"fileprefs.json.corrupt", "own files"},
        {"fileprefs.json.123-4.tmp", "own files"},
        {"owned_by_test.png", "own files"},
        {"owned_by_test.png.corrupt", "own files"},
        {"notes.txt", "not a picture"},
        {"picture.png.tmp", "not a picture"},
        {"picture.gif", "not a picture"},
        {"picture", "not a picture"},
        {"png", "not a picture"},
        {".png", "not a picture"},
        {"picture.png ", "not a picture"},
        {"../picture.png", "not a plain file name"},
        {"a/picture.png", "not a plain file name"},
        {"tab\tpicture.png", "not a plain file name"},
        {"", "not a plain file name"},
    };
    for (const auto& [name, why] : refused)
        EXPECT_NE(engine::CataloguePictureNameProblem(name).find(why), std::string::npos)
            << "'" << name << "': " << engine::CataloguePictureNameProblem(name);
}

// Gives a process number that no running process has: the child exits at once and is reaped before
// its number is returned. The number stays unused only until the system hands it out again, so
// tests use it straight away.
pid_t DeadPid() {
    pid_t child = ::fork();
    // _exit skips the exit handlers and the flushing of stdio buffers copied from the parent,
    // which could otherwise print test output twice.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // The child must be reaped by now: a zombie keeps its number, and a check such as kill(pid, 0)
    // would still find it.
    return child;
}

// Lists every entry, folders and links included. A set makes the comparison independent of the
// order of directory_iterator, which is unspecified.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.insert(e.path().filename().string());
    return out;
}

TEST(FilesTest, OnlyTheGameOwnTemporaryFilesOfWritersThatAreGoneAreRemoved) {
    testsupport::TempDir dir;
    const std::string dead = std::to_string(DeadPid());
    const std::string alive = std::to_string(::getpid());
    // The pattern is a file name, the writer's process number, a dash, a counter and ".tmp". The
    // name may be an owned file, a variant of one such as fileprefs.json.corrupt, or a catalogue
    // picture.
    const std::set<std::string> stale = {
        "fileprefs.json." + dead + "-0.tmp", "playerprefs.json." + dead + "-17.tmp",
        "fileprefs.json.corrupt." + dead + "-1.tmp", "wl_orchard_dash.png." + dead + "-3.tmp"};
    // Apart from the first two, these names each lack a part of the pattern: the process number,
    // the counter, digits where the process number belongs, or the whole ending.
    const std::set<std::string> kept = {
        "fileprefs.json." + alive + "-0.tmp",  // its writer runs
        "notes.txt." + dead + "-0.tmp",        // not one of the game's files
        "fileprefs.json.tmp",
        "fileprefs.json." + dead + ".tmp",
        "fileprefs.json.x-1.tmp",
        "fileprefs.json." + dead + "-.tmp",
        "holiday.tmp",
        "fileprefs.json",
    };
    for (const auto& name : stale)
        dir.Write(name, "partial");
    for (const auto& name : kept)
        dir.Write(name, "keep");
    // Named like a stale one, but not a regular file.
    const std::string folder = "fileprefs.json." + dead + "-5.tmp";
    // The link points at a regular file, so a check that follows links would take it for one and
    // remove it.
    const std::string link = "fileprefs.json." + dead + "-6.tmp";
    fs::create_directory(dir.path() / folder);
    fs::create_symlink(dir.path() / "fileprefs.json", dir.path() / link);

    // The returned names are compared as a set, since their order is not part of what is tested.
    std::vector<std::string> removed = engine::RemoveStaleTemporaryFiles(dir.path());
    EXPECT_EQ(std::set<std::string>(removed.begin(), removed.end()), stale);
    std::set<std::string> expected = kept;
    expected.insert(folder);
    expected.insert(link);
    EXPECT_EQ(Names(dir.path()), expected);
    // The kept link leads to this file, so its text also shows that nothing was changed through
    // the link.
    EXPECT_EQ(dir.Read("fileprefs.json"), "keep");
}

TEST(FilesTest, TheEngineRemovesStaleTemporaryFilesAtStart) {
    testsupport::TestWorld world;
    const std::string stale = "fileprefs.json." + std::to_string(DeadPid()) + "-0.tmp";
    world.dir().Write("data/" + stale, std::string(4096, 'x'));
    world.dir().Write("data/player.txt", "mine");
    // The capture must begin before the restart, because the removal is logged while the engine
    // starts.
    engine::LogCapture log;
    world.Restart();
    EXPECT_FALSE(fs::exists(world.dataDir() / stale));
    EXPECT_EQ(world.dir().Read("data/player.txt"), "mine");
    EXPECT_EQ(log.Count(engine::LogLevel::Info, stale), 1U);
}

// Writing to the path directly would follow the link and overwrite the file outside. Here the link
// itself gives way to a new regular file, and the one warning names both ends.
TEST(FilesTest, AnAtomicWriteReplacesALinkAndNeverWritesThroughIt) {
    testsupport::TempDir dir;
    auto outside = dir.Write("outside/precious.txt", "precious");
    fs::create_directory(dir.path() / "data");
    auto file = dir.path() / "data" / "store.json";
    fs::create_symlink(outside, file);
    engine::LogCapture log;
    EXPECT_EQ(engine::WriteFileAtomically(file, "new"), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, file.string() + " is a symbolic link to " +
                                                       outside.string() + "; not written through"),
              1U);
    EXPECT_EQ(dir.Read("outside/precious.txt"), "precious");
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(dir.Read("data/store.json"), "new");
}

TEST(FilesTest, AFailedAtomicWriteLeavesTheOldFileAndNoTemporaryFile) {
    testsupport::TempDir dir;
    auto file = dir.Write("store.json", "old");
    fs::create_directory(dir.path() / "folder");
    // Receives the name of the step that failed, which the returned error number alone doesn't
    // tell.
    const char* step = nullptr;
    // A folder in the file's place: the rename fails, after the write.
    EXPECT_NE(engine::WriteFileAtomically(dir.path() / "folder", "new", &step), 0);
    EXPECT_STREQ(step, "replace");
    // The parent folder doesn't exist, so the failure comes earlier, while writing and not while
    // replacing.
    EXPECT_NE(engine::WriteFileAtomically(dir.path() / "missing" / "x.json", "new", &step), 0);
    EXPECT_STREQ(step, "write");
    // The full listing proves two things: no temporary file is left from the failed rename, and
    // the folder "missing" was not created on the way.
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"store.json", "folder"}));
    EXPECT_EQ(dir.Read("store.json"), "old");
}

}  // namespace

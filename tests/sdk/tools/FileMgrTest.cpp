// [SDK][FileMgr] whole-file reading and writing, and the events of their failures.
#include <filesystem>

#include <sys/stat.h>

#include "sdk/tools/FileMgr.h"
#include "tests/sdk/SdkTestWorld.h"

namespace {

using VelSDK::Tools::FileMgr;

// The tests work on real files below the world's data folder and compare the waiting event names,
// so a failure must show in three places: the returned value, the log and the events.
class FileMgrTest : public sdktest::SdkTest {
  protected:
    // The name may hold folders of its own. An absolute name would replace the data folder,
    // because that is how the path operator joins.
    std::string InData(const std::string& name) { return (world.dataDir() / name).string(); }
    FileMgr files;
};

TEST_F(FileMgrTest, SavedBytesReadBackExactlyAndReplaceTheOldFile) {
    // The zeros, 0xff and the line break are bytes that text handling would cut or translate. The
    // zero at the end shows whether the length survives too.
    std::vector<std::uint8_t> bytes = {0, 1, 2, 0xff, '\n', 0};
    std::string path = InData("RemoteSelfAdsXMLData");
    // The first file is longer than the second, 100 bytes against 6, so a save that wrote over the
    // start and kept the rest would read back with 94 bytes too many.
    files.SaveFile(std::vector<std::uint8_t>(100, 'x'), path);
    files.SaveFile(bytes, path);
    EXPECT_TRUE(files.Exists(path));
    EXPECT_EQ(files.ReadFile(path), bytes);
    // The finished save must not leave its temporary neighbour behind. The loop sees direct
    // entries of the data folder, which is where this path lies.
    for (const auto& entry : std::filesystem::directory_iterator(world.dataDir()))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();

    // Saving nothing gives an existing file of no bytes. It reads back as an empty vector, which
    // differs from nullopt, the result of a failed read.
    files.SaveFile({}, path);
    EXPECT_EQ(files.ReadFile(path), std::vector<std::uint8_t>());
    EXPECT_TRUE(Waiting().empty());  // no failure events
}

TEST_F(FileMgrTest, FailuresAreLoggedAndSentAsEventsNamingTheError) {
    std::filesystem::create_directories(world.dataDir() / "a_folder");
    // Names past 39 characters are cut, as every event name is.
    struct Case {
        std::string what;
        std::function<void()> run;
        const char* logged;
        // The prefix FireMgr_ReadFile_Failed_ takes 24 of the 39 characters, so 15 are left for
        // the error's name: FileNotFoundErr is already cut, while IoError fits whole.
        std::vector<std::string> events;
    };
    // The lambdas run only in the loop further down, so the files and folders they name can still
    // be created after the table.
    std::vector<Case> cases = {
        {"read a missing file",
         [&] { EXPECT_EQ(files.ReadFile(InData("missing")), std::nullopt); },
         "FileMgr: ReadFile Error:",
         {"FireMgr_ReadFile_Failed", "FireMgr_ReadFile_Failed_FileNotFoundErr"}},
        {"read a folder",
         [&] { EXPECT_EQ(files.ReadFile(InData("a_folder")), std::nullopt); },
         "FileMgr: ReadFile Error:",
         {"FireMgr_ReadFile_Failed", "FireMgr_ReadFile_Failed_AccessDeniedErr"}},
        {"read an empty path",
         [&] { EXPECT_EQ(files.ReadFile(""), std::nullopt); },
         "FileMgr: ReadFile Error:",
         {"FireMgr_ReadFile_Failed", "FireMgr_ReadFile_Failed_InvalidPathErro"}},
        {"save into a missing folder",
         [&] { files.SaveFile(std::vector<std::uint8_t>{1}, InData("no/such/file")); },
         "FileMgr: SaveFile Error:",
         {"FireMgr_SaveFile_Failed", "FireMgr_SaveFile_Failed_DirectoryNotFou"}},
        {"save over a folder",
         [&] { files.SaveFile(std::vector<std::uint8_t>{1}, InData("a_folder")); },
         "FileMgr: SaveFile Error:",
         {"FireMgr_SaveFile_Failed", "FireMgr_SaveFile_Failed_IoError"}},
        {"read a FIFO (it would wait for a writer)",
         [&] { EXPECT_EQ(files.ReadFile(InData("a_fifo")), std::nullopt); },
         "FileMgr: ReadFile Error:",
         {"FireMgr_ReadFile_Failed", "FireMgr_ReadFile_Failed_IoError"}},
        {"read a file past the size limit (not read at all)",
         [&] { EXPECT_EQ(files.ReadFile(InData("huge")), std::nullopt); },
         "holds more than 67108864 bytes",
         {"FireMgr_ReadFile_Failed", "FireMgr_ReadFile_Failed_IoError"}},
        {"save to an empty path",
         [&] { files.SaveFile(std::vector<std::uint8_t>{1}, ""); },
         "FileMgr: SaveFile Error:",
         {"FireMgr_SaveFile_Failed", "FireMgr_SaveFile_Failed_InvalidPathErro"}},
        {"save to a path holding a NUL",
         [&] { files.SaveFile(std::vector<std::uint8_t>{1}, InData("victim") + '\0' + "x"); },
         "FileMgr: SaveFile Error:",
         {"FireMgr_SaveFile_Failed", "FireMgr_SaveFile_Failed_InvalidPathErro"}},
    };
    // A failure here ends the test at once, since without the FIFO its case would just be another
    // missing file.
    ASSERT_EQ(::mkfifo(InData("a_fifo").c_str(), 0600), 0);
    // Sparse: a size on paper only.
    world.dir().Write("data/huge", "");
    // One byte over the limit, 67108865, is the smallest size that has to be refused.
    std::filesystem::resize_file(InData("huge"), VelSDK::Tools::FileMgr::kMaxReadBytes + 1);
    // What the failing saves must not touch: the file named by the part before the NUL, and
    // "./.tmp" in the working folder for the empty path.
    world.dir().Write("data/victim.tmp", "mine");
    world.dir().Write("data/victim", "mine too");
    world.dir().Write("work/.tmp", "not yours");
    std::filesystem::path previous = std::filesystem::current_path();
    // The working folder belongs to the whole process, so it has to be put back. The loop uses
    // EXPECT checks, and EXPECT_NO_THROW catches what a case throws, so a failing case still
    // reaches the line that restores it.
    std::filesystem::current_path(world.dir().path() / "work");
    for (const Case& c : cases) {
        engine::LogCapture log;
        // With a new log capture and an emptied list, the counts below belong to this case alone.
        VelSDK::Analytics::Analytics::EventList.clear();
        EXPECT_NO_THROW(c.run()) << c.what;
        EXPECT_EQ(log.Count(engine::LogLevel::Error, c.logged), 1U) << c.what;
        EXPECT_EQ(Waiting(), c.events) << c.what;
    }
    std::filesystem::current_path(previous);
    EXPECT_EQ(world.dir().Read("work/.tmp"), "not yours");
    EXPECT_EQ(world.dir().Read("data/victim.tmp"), "mine");
    EXPECT_EQ(world.dir().Read("data/victim"), "mine too");
    EXPECT_TRUE(std::filesystem::is_directory(world.dataDir() / "a_folder"));
    // The save over a folder must clean up after itself as well: the folder stays a folder and no
    // temporary file remains beside it.
    EXPECT_FALSE(std::filesystem::exists(InData("a_folder") + ".tmp"));
}

}  // namespace

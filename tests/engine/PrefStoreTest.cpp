// [Engine][Preferences] typed values, atomic saves, crash and corruption.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::PrefStore;

TEST(PrefStoreTest, ValuesKeepTheirTypeAndSurviveARestart) {
    testsupport::TempDir dir;
    auto file = dir.path() / "prefs.json";
    {
        PrefStore s(file, false);
        s.SetInt("level", 7);
        s.SetFloat("volume", 0.5F);
        s.SetString("name", "archer");
        s.SetBool("mute", true);
        EXPECT_EQ(s.GetInt("volume", -1), -1) << "a float key read as int gives the default";
        EXPECT_TRUE(s.Save());
    }
    PrefStore s(file, false);
    EXPECT_EQ(s.GetInt("level"), 7);
    EXPECT_EQ(s.GetFloat("volume"), 0.5F);
    EXPECT_EQ(s.GetString("name"), "archer");
    EXPECT_TRUE(s.GetBool("mute"));
    EXPECT_FALSE(s.HasKey("missing"));
    s.DeleteKey("level");
    EXPECT_EQ(s.GetInt("level", 1), 1);
}

TEST(PrefStoreTest, UnsavedChangesAreLostButWriteThroughStoresKeepEveryChange) {
    testsupport::TempDir dir;
    {
        PrefStore manual(dir.path() / "a.json", false);
        manual.SetInt("x", 1);
        PrefStore through(dir.path() / "b.json", true);
        through.SetInt("x", 1);
    }
    EXPECT_FALSE(PrefStore(dir.path() / "a.json", false).HasKey("x"));
    EXPECT_EQ(PrefStore(dir.path() / "b.json", false).GetInt("x"), 1);
}

TEST(PrefStoreDeathTest, ACrashBetweenWriteAndRenameLeavesTheOldValue) {
    // "fast": the child is a fork of this process and saves to this test's own file. The
    // "threadsafe" style would re-run the test from the start in a folder of its own.
    GTEST_FLAG_SET(death_test_style, "fast");
    testsupport::TempDir dir;
    auto file = dir.path() / "prefs.json";
    {
        PrefStore s(file, false);
        s.SetInt("STR_LEVELMAX", 3);
        ASSERT_TRUE(s.Save());
    }
    EXPECT_EXIT(
        {
            PrefStore s(file, false);
            s.SetInt("STR_LEVELMAX", 4);
            engine::atomicWriteHook = [](engine::WriteStage stage) {
                if (stage == engine::WriteStage::Written) _exit(7);
            };
            s.Save();
        },
        ::testing::ExitedWithCode(7), "");
    // The child's temporary file (named after the file, see TemporaryPathFor) is left behind.
    bool crashedOnThisFile = false;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        std::string name = entry.path().filename().string();
        crashedOnThisFile |= name.starts_with("prefs.json.") && name.ends_with(".tmp");
    }
    PrefStore after(file, false);
    EXPECT_EQ(after.GetInt("STR_LEVELMAX"), 3);
    EXPECT_TRUE(crashedOnThisFile) << "the child crashed while saving this test's file";
    after.SetInt("STR_LEVELMAX", 5);
    EXPECT_TRUE(after.Save()) << "a stale temporary file does not block the next save";
    EXPECT_EQ(PrefStore(file, false).GetInt("STR_LEVELMAX"), 5);
}

TEST(PrefStoreTest, ACorruptFileIsKeptAsideAndTheStoreStartsFromDefaults) {
    testsupport::TempDir dir;
    auto file = dir.Write("prefs.json", "{\"values\": {\"level\": {\"int\": 4}, \"x\": 12");
    engine::LogCapture log;
    PrefStore s(file, false);
    EXPECT_EQ(s.GetInt("level", 1), 1);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "prefs.json.corrupt"));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "are unreadable (not valid JSON)"), 1U);
    s.SetInt("level", 2);
    EXPECT_TRUE(s.Save());
    EXPECT_EQ(PrefStore(file, false).GetInt("level"), 2);
}

// A stored number the type cannot hold would wrap (a record of 2^31 read back as a negative one):
// that entry alone counts as corrupt; the rest is read, and the file is kept.
TEST(PrefStoreTest, AnOutOfRangeNumberIsDroppedAndTheRestKept) {
    testsupport::TempDir dir;
    const std::string text = R"({"format": 1, "values": {"STR_LEVELMAX": {"int": 2147483648},
        "low": {"int": -2147483649}, "huge": {"int": 18446744073709551615},
        "far": {"float": 1e300}, "STR_MUTE": {"bool": true}, "top": {"int": 2147483647}}})";
    auto file = dir.Write("fileprefs.json", text);
    engine::LogCapture log;
    PrefStore s(file, true);
    EXPECT_EQ(s.GetInt("STR_LEVELMAX", 1), 1);
    EXPECT_EQ(s.GetInt("low", 1), 1);
    EXPECT_EQ(s.GetInt("huge", 1), 1);
    EXPECT_EQ(s.GetFloat("far", 2), 2);
    EXPECT_TRUE(s.GetBool("STR_MUTE"));
    EXPECT_EQ(s.GetInt("top"), 2147483647);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "out of range"), 4U);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "entry 'STR_LEVELMAX' holds 2147483648"), 1U);
    EXPECT_EQ(dir.Read("fileprefs.json"), text);
    s.SetInt("STR_LEVELMAX", 2);
    EXPECT_EQ(PrefStore(file, false).GetInt("STR_LEVELMAX"), 2);
    EXPECT_EQ(dir.Read("fileprefs.json.corrupt"), text) << "the original is kept aside";
}

// The copy kept aside of a store with a bad entry goes where its name says, never through a link
// planted there to a file outside the data folder.
TEST(PrefStoreTest, TheCopyKeptAsideReplacesALinkInItsPlace) {
    testsupport::TempDir dir;
    dir.Write("outside/precious.txt", "precious");
    const std::string text = R"({"format": 1, "values": {"STR_LEVELMAX": {"int": 2147483648}}})";
    auto file = dir.Write("data/fileprefs.json", text);
    std::filesystem::create_symlink(dir.path() / "outside" / "precious.txt",
                                    dir.path() / "data" / "fileprefs.json.corrupt");
    PrefStore s(file, true);
    EXPECT_EQ(s.GetInt("STR_LEVELMAX", 1), 1);
    EXPECT_EQ(dir.Read("outside/precious.txt"), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "data" / "fileprefs.json.corrupt"));
    EXPECT_EQ(dir.Read("data/fileprefs.json.corrupt"), text);
}

// Opening a FIFO for reading waits for a writer: the start-up would hang without a word.
TEST(PrefStoreTest, AFileThatIsNotARegularFileIsUnreadableNotWaitedOn) {
    testsupport::TempDir dir;
    auto file = dir.path() / "fileprefs.json";
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    engine::LogCapture log;
    PrefStore s(file, true);
    EXPECT_EQ(s.GetInt("STR_LEVELMAX", 1), 1);
    EXPECT_EQ(
        log.Count(engine::LogLevel::Error, "are unreadable (can't be read: is not a regular file)"),
        1U);
    s.SetInt("STR_LEVELMAX", 2);
    EXPECT_EQ(PrefStore(file, false).GetInt("STR_LEVELMAX"), 2);
}

TEST(PrefStoreTest, TheEnginesStoresLiveInTheDataFolderAndTheEngineStoreSavesAtShutdown) {
    testsupport::TestWorld world;
    engine::PlayerPrefs::SetInt("isPlayedGameStr", 1);
    world->filePrefs().SetBool("STR_MUTE", true);
    world.Restart();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("isPlayedGameStr"), 1);
    EXPECT_TRUE(world->filePrefs().GetBool("STR_MUTE"));
    EXPECT_TRUE(std::filesystem::exists(world.dataDir() / "playerprefs.json"));
    EXPECT_TRUE(std::filesystem::exists(world.dataDir() / "fileprefs.json"));
}

}  // namespace

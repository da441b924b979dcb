// [SDK][SdkTools] file addresses, and the store and share actions with their events.
#include <filesystem>
#include <utility>

#include "sdk/tools/SdkTools.h"
#include "tests/sdk/SdkTestWorld.h"
#include "tests/support/TempDir.h"

namespace {

using VelSDK::Tools::SdkTools;

// The app's list of opened addresses and the waiting events stand in for the outside world, so the
// store and share actions can be checked without a store app or a browser.
class SdkToolsTest : public sdktest::SdkTest {
  protected:
    const std::vector<std::string>& opened() { return world->app().openedUrls(); }
};

// The Android address is built purely from the package path passed in, so it can be checked on any
// system.
TEST_F(SdkToolsTest, PackedFileAddresses) {
    EXPECT_EQ(SdkTools::AndroidDataFilePath("/data/app/com.x-1/base.apk", "appConfig.json"),
              "jar:file:///data/app/com.x-1/base.apk!/assets/appConfig.json");
    EXPECT_EQ(SdkTools::GetDataFilePath("appConfig.json"),
              "file://" + (world.assetsDir() / "StreamingAssets").string() + "/appConfig.json");
}

TEST(SdkToolsPathTest, TheAssetsPathIsPercentEncodedInItsAddress) {
    testsupport::TempDir dir;
    // The folder name holds characters with a meaning in addresses: # would start a fragment and ?
    // a query, and an unescaped %41 would be read back as the letter A.
    std::filesystem::path assets = dir.path() / "a #b?c=%41 d" / "assets";
    testsupport::TestWorld world([&](engine::EngineConfig& c) { c.assetsDir = assets; });
    std::string url = SdkTools::GetDataFilePath("app Config#1.json");
    EXPECT_TRUE(url.starts_with("file:///")) << url;
    // The percent sign itself is encoded, so %41 becomes %2541 and decodes to the original name.
    // The slashes between folders stay as they are.
    EXPECT_TRUE(
        url.ends_with("/a%20%23b%3Fc%3D%2541%20d/assets/StreamingAssets/app%20Config%231.json"))
        << url;
}

TEST_F(SdkToolsTest, WritableFilesLandInsideTheDataFolder) {
    // The Android form drops the last folder it is given, "files", and puts the file into the
    // parent folder.
    EXPECT_EQ(
        SdkTools::AndroidPathForFile("/storage/emulated/0/Android/data/com.x/files", "WL.wat"),
        "/storage/emulated/0/Android/data/com.x/WL.wat");
    EXPECT_EQ(SdkTools::PathForFile("WL.wat"), (world.dataDir() / "WL.wat").string());
}

// The paths are compared as text, so a doubled separator left in the result would fail the test
// even though it names the same file.
TEST(SdkToolsPathTest, ATrailingSeparatorOnTheDataFolderChangesNothing) {
    testsupport::TempDir dir;
    testsupport::TestWorld world(
        [&](engine::EngineConfig& c) { c.dataDir = (dir.path() / "data").string() + "//"; });
    EXPECT_EQ(SdkTools::PathForFile("WL.wat"), (dir.path() / "data" / "WL.wat").string());
}

TEST_F(SdkToolsTest, NamesThatAreNotPlainFileNamesAreRefused) {
    engine::LogCapture log;
    // A refused name gives an empty path, which callers have to check for before they open it. The
    // backslash is refused as well, although Linux allows it in a file name.
    for (const char* bad : {"", "..", "../escape", "sub/file", "/etc/passwd", "a\\b", "bad\nname"})
        EXPECT_EQ(SdkTools::PathForFile(bad), "") << bad;
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "PathForFile refused"), 7U);
    EXPECT_FALSE(log.Contains("bad\nname"));  // control characters never reach the log
}

TEST_F(SdkToolsTest, RateFallsBackFromTheStoreAppToTheWebPage) {
    engine::LogCapture log;
    SdkTools::Rate("com.tallowby.arrow.tw");
    SdkTools::Download("com.other.game");
    // The list holds just the web pages: the attempt to open the store app failed and left no
    // entry.
    EXPECT_EQ(opened(), (std::vector<std::string>{
                            "https://play.google.com/store/apps/details?id=com.tallowby.arrow.tw",
                            "https://play.google.com/store/apps/details?id=com.other.game"}));
    EXPECT_EQ(Waiting(), (std::vector<std::string>{"Other_Rate_com.tallowby.arrow.tw",
                                                   "Other_Download_com.other.game"}));
    EXPECT_TRUE(log.Contains("Rate: com.tallowby.arrow.tw"));
    EXPECT_TRUE(log.Contains("Download: com.other.game"));
    // The store app's failure is logged as an error before the fallback.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "No Activity found"), 2U);
}

TEST_F(SdkToolsTest, AMalformedPackageIsRefusedBeforeItIsLoggedSentOrOpened) {
    // The text tries two things at once: "&id=" would add a second id to the store address, and
    // the line break would start a log line that looks real.
    const std::string bad = "com.x&id=evil\n12:00:00.000 E forged";
    // The three operations share one signature, so the same checks run on each; the name is what
    // the refusal message must contain.
    for (auto [name, operation] :
         {std::pair{"Rate", &SdkTools::Rate}, std::pair{"Download", &SdkTools::Download},
          std::pair{"ShareOther", &SdkTools::ShareOther}}) {
        engine::LogCapture log;
        EXPECT_NO_THROW(operation(bad));
        EXPECT_TRUE(opened().empty()) << name;
        EXPECT_TRUE(Waiting().empty()) << name << ": no event carries the text";
        // The refusal is the single message, so the usual line that names the package was not
        // written first.
        ASSERT_EQ(log.messages().size(), 1U) << name << testing::PrintToString(log.messages());
        EXPECT_EQ(log.Count(engine::LogLevel::Error,
                            std::string("VelSDK: ") + name + " refused the malformed package"),
                  1U)
            << log.messages()[0];
        // This looks for a real line break after "evil". The escaped form has a backslash there
        // and does not match.
        EXPECT_EQ(log.messages()[0].find("evil\n"), std::string::npos) << "escaped";
    }
}

TEST_F(SdkToolsTest, ShareOtherPutsTheStoreLinkOnTheClipboard) {
    std::string clipboard;
    // The writer replaces the real clipboard and reports success. It refers to a local variable,
    // so it may be called only while this test runs.
    world->app().clipboardWriter = [&](const std::string& text) {
        clipboard = text;
        return true;
    };
    engine::LogCapture log;
    SdkTools::ShareOther("com.tallowby.arrow.tw");
    EXPECT_EQ(clipboard,
              "Arrow Great Game. Download Url "
              "https://play.google.com/store/apps/details?id=com.tallowby.arrow.tw");
    // At 38 characters this name just fits the limit of 39, so it arrives uncut.
    EXPECT_EQ(Waiting(), (std::vector<std::string>{"Other_ShareOther_com.tallowby.arrow.tw"}));
    EXPECT_TRUE(log.Contains("ShareOther:com.tallowby.arrow.tw"));
    EXPECT_TRUE(log.Contains("Share Games: Arrow Great Game."));
    EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0U);
}

}  // namespace

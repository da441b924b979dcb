// [SDK][SdkTools] file addresses, and the store and share actions with their events.
#include "sdk/tools/SdkTools.h"
#include "tests/sdk/SdkTestWorld.h"

namespace {

using VelSDK::Tools::SdkTools;

class SdkToolsTest : public sdktest::SdkTest {
  protected:
    const std::vector<std::string>& opened() { return world->app().openedUrls(); }
};

TEST_F(SdkToolsTest, PackedFileAddresses) {
    EXPECT_EQ(SdkTools::AndroidDataFilePath("/data/app/com.x-1/base.apk", "appConfig.json"),
              "jar:file:///data/app/com.x-1/base.apk!/assets/appConfig.json");
    EXPECT_EQ(SdkTools::GetDataFilePath("appConfig.json"),
              "file://" + (world.assetsDir() / "StreamingAssets").string() + "/appConfig.json");
}

TEST_F(SdkToolsTest, WritableFilesLandInsideTheDataFolder) {
    EXPECT_EQ(
        SdkTools::AndroidPathForFile("/storage/emulated/0/Android/data/com.x/files", "WL.wat"),
        "/storage/emulated/0/Android/data/com.x/WL.wat");
    EXPECT_EQ(SdkTools::PathForFile("WL.wat"), (world.dataDir() / "WL.wat").string());
}

TEST(SdkToolsPathTest, ATrailingSeparatorOnTheDataFolderChangesNothing) {
    testsupport::TempDir dir;
    testsupport::TestWorld world(
        [&](engine::EngineConfig& c) { c.dataDir = (dir.path() / "data").string() + "//"; });
    EXPECT_EQ(SdkTools::PathForFile("WL.wat"), (dir.path() / "data" / "WL.wat").string());
}

TEST_F(SdkToolsTest, NamesThatAreNotPlainFileNamesAreRefused) {
    engine::LogCapture log;
    for (const char* bad : {"", "..", "../escape", "sub/file", "/etc/passwd", "a\\b", "bad\nname"})
        EXPECT_EQ(SdkTools::PathForFile(bad), "") << bad;
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "PathForFile refused"), 7U);
    EXPECT_FALSE(log.Contains("bad\nname"));  // control characters never reach the log
}

TEST_F(SdkToolsTest, RateFallsBackFromTheStoreAppToTheWebPage) {
    engine::LogCapture log;
    SdkTools::Rate("com.tallowby.arrow.tw");
    SdkTools::Download("com.other.game");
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

TEST_F(SdkToolsTest, AMalformedPackageOpensNothingAndThrowsNothing) {
    engine::LogCapture log;
    EXPECT_NO_THROW(SdkTools::Rate("com.x&id=evil"));
    EXPECT_NO_THROW(SdkTools::ShareOther("com.x&id=evil"));
    EXPECT_TRUE(opened().empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "malformed package identifier"), 3U);
}

TEST_F(SdkToolsTest, ShareOtherPutsTheStoreLinkOnTheClipboard) {
    std::string clipboard;
    world->app().clipboardWriter = [&](const std::string& text) {
        clipboard = text;
        return true;
    };
    engine::LogCapture log;
    SdkTools::ShareOther("com.tallowby.arrow.tw");
    EXPECT_EQ(clipboard,
              "Arrow Great Game. Download Url "
              "https://play.google.com/store/apps/details?id=com.tallowby.arrow.tw");
    EXPECT_EQ(Waiting(), (std::vector<std::string>{"Other_ShareOther_com.tallowby.arrow.tw"}));
    EXPECT_TRUE(log.Contains("ShareOther:com.tallowby.arrow.tw"));
    EXPECT_TRUE(log.Contains("Share Games: Arrow Great Game."));
    EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0U);
}

}  // namespace

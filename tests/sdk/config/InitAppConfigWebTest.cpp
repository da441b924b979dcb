// [SDK][Config] appConfig.json read through the engine's blocking packed-asset request.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/web/WebRequests.h"
#include "sdk/config/InitAppConfig.h"
#include "sdk/config/SDKConfig.h"
#include "sdk/tools/SdkTools.h"
#include "tests/sdk/SdkTestWorld.h"
#include "tests/support/TempDir.h"

namespace {

using VelSDK::Config::SDKConfig;

// The test never steps the world, so a reader that needed frames to finish could not pass.
TEST(InitAppConfigWebTest, TheDefaultReaderReadsThroughTheWebSubsystemBeforeTheFirstFrame) {
    struct Case {
        std::optional<std::string> file;  // nullopt: no file
        bool isTest;
    };
    // The first case must give back the file's exact text and its test flag; the second must give
    // nullopt from the reader and leave IsTest false.
    for (const Case& c :
         {Case{R"({"IsTestAd": true, "LogEnable": true})", true}, Case{std::nullopt, false}}) {
        // A new world for each case, so the second does not find the first one's file.
        testsupport::TestWorld world;
        world->AddSubsystem(std::make_unique<engine::WebRequests>(world.engine()));
        if (c.file) world.dir().Write("assets/StreamingAssets/appConfig.json", *c.file);
        // The config is static and outlives the world. Without this, IsTest from the first case
        // could carry over into the second.
        SDKConfig::Reset();
        std::string url = VelSDK::Tools::SdkTools::GetDataFilePath("appConfig.json");
        EXPECT_EQ(VelSDK::Config::ReadPackedAsset(url), c.file);
        // Before the first frame, as at start-up.
        VelSDK::Config::InitAppConfig();
        EXPECT_EQ(SDKConfig::Instance().IsTest(), c.isTest);
        // The log switch is shared by the whole process, so it is put back on whatever the loaded
        // config did to it.
        engine::Log::SetEnabled(true);
        VelSDK::Analytics::Analytics::EventList.clear();
    }
    SDKConfig::Reset();
}

TEST(InitAppConfigWebTest, AnAssetsFolderWithCharactersAnAddressEscapesIsReadByBothReaders) {
    // In an address, # and ? end the path and % starts an escape. Unescaped, "%41" would be
    // decoded to "A", and the last % has no digits after it.
    for (const char* folder : {"a #1 ?x=%41 50%", "line\nbreak\tand tab"}) {
        // Without the web subsystem the same call falls back to the plain file reader, so both see
        // the same address.
        for (bool web : {true, false}) {
            SCOPED_TRACE(std::string(web ? "web reader, " : "file reader, ") + folder);
            // Declared before the world, so the folder is removed only after the engine is gone.
            testsupport::TempDir dir;
            std::filesystem::path assets = dir.path() / folder / "assets";
            testsupport::TestWorld world([&](engine::EngineConfig& c) { c.assetsDir = assets; });
            if (web) world->AddSubsystem(std::make_unique<engine::WebRequests>(world.engine()));
            std::filesystem::create_directories(assets / "StreamingAssets");
            // The temporary stream closes at the end of this statement, so the text is on disk
            // before it is read.
            std::ofstream(assets / "StreamingAssets" / "appConfig.json")
                << R"({"IsTestAd": true, "LogEnable": true})";
            SDKConfig::Reset();
            std::string url = VelSDK::Tools::SdkTools::GetDataFilePath("appConfig.json");
            EXPECT_EQ(url.find_first_of("# ?\n\t", 7), std::string::npos) << url;
            engine::LogCapture log;
            VelSDK::Config::InitAppConfig();
            EXPECT_TRUE(SDKConfig::Instance().IsTest()) << testing::PrintToString(log.messages());
            EXPECT_FALSE(log.Contains("AppConfig is null"));
            engine::Log::SetEnabled(true);
            VelSDK::Analytics::Analytics::EventList.clear();
        }
    }
    SDKConfig::Reset();
}

TEST(InitAppConfigWebTest, TheWebReaderSaysWhyTheFileCouldNotBeRead) {
    testsupport::TestWorld world;
    world->AddSubsystem(std::make_unique<engine::WebRequests>(world.engine()));
    std::filesystem::path file = world.assetsDir() / "StreamingAssets" / "appConfig.json";
    // The path exists but is a directory, so this takes another way than a missing file does.
    std::filesystem::create_directories(file);  // a folder where the file should be
    SDKConfig::Reset();
    engine::LogCapture log;
    VelSDK::Config::InitAppConfig();
    // The reader gives its reason once, and the config then adds its own warning that it has
    // nothing to load.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "VelSDK: appConfig.json: can't be read: "), 1U)
        << testing::PrintToString(log.messages());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "not a file"), 1U);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "VelSDK: AppConfig is null"), 1U);
    VelSDK::Analytics::Analytics::EventList.clear();
    SDKConfig::Reset();
}

}  // namespace

// [SDK][Config] appConfig.json read through the engine's blocking packed-asset request.
#include <optional>
#include <string>

#include "engine/web/WebRequests.h"
#include "sdk/config/InitAppConfig.h"
#include "sdk/config/SDKConfig.h"
#include "sdk/tools/SdkTools.h"
#include "tests/sdk/SdkTestWorld.h"

namespace {

using VelSDK::Config::SDKConfig;

TEST(InitAppConfigWebTest, TheDefaultReaderReadsThroughTheWebSubsystemBeforeTheFirstFrame) {
    struct Case {
        std::optional<std::string> file;  // nullopt: no file
        bool isTest;
    };
    for (const Case& c :
         {Case{R"({"IsTestAd": true, "LogEnable": true})", true}, Case{std::nullopt, false}}) {
        testsupport::TestWorld world;
        world->AddSubsystem(std::make_unique<engine::WebRequests>(world.engine()));
        if (c.file) world.dir().Write("assets/StreamingAssets/appConfig.json", *c.file);
        SDKConfig::Reset();
        std::string url = VelSDK::Tools::SdkTools::GetDataFilePath("appConfig.json");
        EXPECT_EQ(VelSDK::Config::ReadPackedAsset(url), c.file);
        // Before the first frame, as at start-up.
        VelSDK::Config::InitAppConfig();
        EXPECT_EQ(SDKConfig::Instance().IsTest(), c.isTest);
        engine::Log::SetEnabled(true);
        VelSDK::Analytics::Analytics::EventList.clear();
    }
    SDKConfig::Reset();
}

}  // namespace

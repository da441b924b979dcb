// [Legacy][DevTests] the developer scene and its three SDK test buttons.
#include <chrono>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/render/Input.h"
#include "engine/web/WebRequests.h"
#include "legacy/AdsIds.h"
#include "legacy/devtest/DevTests.h"
#include "sdk/core/SDKMgr.h"
#include "tests/game/GameTestWorld.h"

namespace {

using gametest::GameTestWorld;

class RecordingSelfAds : public VelSDK::ISelfAdsMgr {
  public:
    void HandleRemoteSelfGamesConfig(const std::optional<std::string>&) override {}
    void ShowMoreSelfAd(bool bShowExitBtn, float refreshTime) override {
        ++shown;
        exitButton = bShowExitBtn;
        refresh = refreshTime;
    }
    int shown = 0;
    bool exitButton = true;
    float refresh = 0;
};

TEST(DevTests, TheDeveloperSceneRunsEachSdkTest) {
    GameTestWorld w;
    RecordingSelfAds selfAds;
    VelSDK::SDKMgr::SetSelfAdsProvider([&] { return &selfAds; });
    w.world().dir().Write("remote.json", R"({"testMap": "{\"map\":\"meadow\"}"})");
    // The environment wins over settings already read by the runtime.
    const std::string remote = (w.world().dir().path() / "remote.json").string();
    ::setenv("ARROW_REMOTECONFIG_URL", remote.c_str(), 1);
    engine::LogCapture log;
    w.LoadScene(DevTests::kSceneIndex);
    // The scene starts the SDK; its remote configuration arrives a few frames later.
    for (int k = 0; k < 600 && !VelSDK::SDKMgr::Instance().FireBaseMgr(); ++k)
        w.Frames(1);
    auto* web = engine::WebRequests::current();
    for (int k = 0; k < 300; ++k) {
        if (web && web->pendingCount() > 0) web->WaitForCompletions(1, 0.01);
        w.Frames(1);
    }

    AdsIds::chartboostAppSign = "0123456789abcdef0123456789abcdef01234567";
    ASSERT_TRUE(w.Click("btnAdsIds"));
    w.Frames(1);
    EXPECT_EQ(log.Count("AdsIdsTest: before"), 1u);
    EXPECT_EQ(log.Count("AdsIdsTest: after admobBannerId=sandbox-app~0000000000/banner"), 1u);
    EXPECT_EQ(AdsIds::admobBannerId, "sandbox-app~0000000000/banner");
    EXPECT_FALSE(log.Contains("0123456789abcdef")) << "the signature stays masked";

    ASSERT_TRUE(w.Click("btnRemoteConfig"));
    w.Frames(1);
    EXPECT_EQ(log.Count(R"(RemoteConfigTest: testMap = {"map":"meadow"})"), 1u);

    ASSERT_TRUE(w.Click("btnMoreGames"));
    w.Frames(1);
    EXPECT_EQ(selfAds.shown, 1);
    EXPECT_FALSE(selfAds.exitButton);
    EXPECT_FLOAT_EQ(selfAds.refresh, 10);

    ASSERT_TRUE(w.Click("btnGame"));
    w.Frames(2);
    EXPECT_EQ(w.engine().activeSceneIndex(), 0);
    engine::Input::InjectKeyPress(engine::Key::D);
    w.Frames(3);
    EXPECT_EQ(w.engine().activeSceneIndex(), DevTests::kSceneIndex);
    VelSDK::SDKMgr::SetSelfAdsProvider(nullptr);
    ::unsetenv("ARROW_REMOTECONFIG_URL");
}

}  // namespace

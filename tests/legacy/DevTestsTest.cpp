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

TEST(DevTests, TheDeveloperSceneRunsEachSdkTest) {
    GameTestWorld w;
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

    // The panel itself belongs to the self-promotion manager (HostCall::ShowMoreGames).
    ASSERT_TRUE(w.Click("btnMoreGames"));
    w.Frames(1);
    EXPECT_EQ(log.Count("SelfAdsTest: more games"), 1u);
    // The more-games panel is up (without its exit button: this is not the menu's exit) and
    // takes the presses until it is closed.
    EXPECT_NE(w.engine().Find("BtnClose"), nullptr) << "the more-games panel opened";
    ASSERT_TRUE(w.Click("BtnClose"));
    w.Frames(2);

    ASSERT_TRUE(w.Click("btnGame"));
    w.Frames(2);
    EXPECT_EQ(w.engine().activeSceneIndex(), 0);
    engine::Input::InjectKeyPress(engine::Key::D);
    w.Frames(3);
    EXPECT_EQ(w.engine().activeSceneIndex(), DevTests::kSceneIndex);
    ::unsetenv("ARROW_REMOTECONFIG_URL");
}

}  // namespace

// [SDK][SDKMgr] the facade: start-up order, once-only start, ad calls without ad managers.
#include <memory>
#include <string>
#include <vector>

#include "engine/PrefStore.h"
#include "sdk/core/FireBaseMgr.h"
#include "sdk/core/SDKMgr.h"
#include "sdk/remoteconfig/FireBaseRemoteConfig.h"
#include "tests/sdk/SdkTestWorld.h"

namespace {

using VelSDK::SDKMgr;

// Records what the SDK tells the game; reads the game's own key like the game does.
class RecordingSDK : public VelSDK::ISDK {
  public:
    explicit RecordingSDK(std::vector<std::string>* heard) : heard_(heard) {}
    void FetchRemoteConfigSuccess(
        VelSDK::RemoteConfig::FireBaseRemoteConfig& fireBaseRemoteConfig) override {
        heard_->push_back(fireBaseRemoteConfig.GetValue("Key").value_or("<null>"));
    }

  private:
    std::vector<std::string>* heard_;
};

class SDKMgrTest : public sdktest::SdkTest {
  protected:
    void WriteRemoteDocument(const std::string& json) {
        world.dir().Write("assets/StreamingAssets/RemoteConfig.json", json);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
};

TEST_F(SDKMgrTest, FirstRunSendsTheFirstStartEventAndASecondRunDoesNot) {
    SDKMgr::Instance().InitSDK(nullptr, nullptr);
    const std::vector<std::string> first = {
        "InitSDK", "InitSDK_InitSDKFirst", "InitSDK_InitAppConfig",
        "InitSDK_InitAppConfig_Failed_ConfigFile", "InitSDK_InitFirebase"};
    EXPECT_EQ(Waiting(), first);
    EXPECT_TRUE(engine::PlayerPrefs::HasKey("InitSDKFirst"));
    EXPECT_FALSE(SDKMgr::Instance().IsInitSDKFirst());

    world.Restart();
    ResetAnalytics();
    EXPECT_FALSE(SDKMgr::Instance().IsInitSDKFirst());
    SDKMgr::Instance().InitSDK(nullptr, nullptr);
    const std::vector<std::string> second = {"InitSDK", "InitSDK_InitAppConfig",
                                             "InitSDK_InitAppConfig_Failed_ConfigFile",
                                             "InitSDK_InitFirebase"};
    EXPECT_EQ(Waiting(), second);
}

TEST_F(SDKMgrTest, OnlyTheFirstInitSDKCountsAndItsGameObjectHearsOfTheFetch) {
    WriteRemoteDocument(R"({"Key": "remote value", "SelfGamesConfig": "<GamesConfig/>"})");
    std::vector<std::string> firstHeard, secondHeard;
    SDKMgr& mgr = SDKMgr::Instance();
    mgr.InitSDK(std::make_unique<RecordingSDK>(&firstHeard), nullptr);
    size_t events = Waiting().size();
    mgr.InitSDK(std::make_unique<RecordingSDK>(&secondHeard), nullptr);
    EXPECT_EQ(Waiting().size(), events);

    engine::LogCapture log;
    Frames(10);
    EXPECT_EQ(firstHeard, std::vector<std::string>{"remote value"});
    EXPECT_TRUE(secondHeard.empty());
    EXPECT_EQ(log.Count("Firebase: RemoteSelfGamesConfig:<GamesConfig/>"), 1U);
    EXPECT_TRUE(VelSDK::FireBaseMgr::Instance().FirebaseInitializedAvailable());
}

TEST_F(SDKMgrTest, AFailedFetchLeavesTheGameUnnotified) {
    // No document at all: the fetch fails.
    std::vector<std::string> heard;
    SDKMgr::Instance().InitSDK(std::make_unique<RecordingSDK>(&heard), nullptr);
    engine::LogCapture log;
    Frames(10);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(log.Count("Firebase: RemoteSelfGamesConfig:"), 0U);
    EXPECT_EQ(log.Count("Firebase: Fetch failed for unknown reason"), 1U);
}

TEST_F(SDKMgrTest, WithoutAdManagersTheFollowUpActionsRunAtOnce) {
    // Before and after InitSDK alike: there is no ad bootstrap.
    for (bool started : {false, true}) {
        if (started) SDKMgr::Instance().InitSDK(nullptr, nullptr);
        int rewards = 0, nexts = 0, cancels = 0;
        SDKMgr& mgr = SDKMgr::Instance();
        mgr.ShowReward([&] { ++rewards; }, "GetFree", [&] { ++cancels; }, "no video");
        mgr.ShowInterstitial(
            "GameOver", [&] { ++nexts; }, true, 0);
        mgr.ShowReward(nullptr, "GetFree", nullptr, "");
        mgr.ShowInterstitial("GameOver", nullptr, true, 0);
        mgr.ShowBanner("Menu");
        mgr.HideBanner();
        mgr.ShowBanner_2("Menu");
        mgr.HideBanner_2();
        EXPECT_EQ(rewards, 1) << started;
        EXPECT_EQ(nexts, 1) << started;
        EXPECT_EQ(cancels, 0) << started;
    }
}

}  // namespace

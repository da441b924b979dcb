// [SDK][SDKMgr] the facade: start-up order, once-only start, ad calls without ad managers.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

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
    // The vector is borrowed. The test keeps it because InitSDK takes ownership of the
    // RecordingSDK, and the entries are still needed afterwards.
    explicit RecordingSDK(std::vector<std::string>* heard) : heard_(heard) {}
    void FetchRemoteConfigSuccess(
        VelSDK::RemoteConfig::FireBaseRemoteConfig& fireBaseRemoteConfig) override {
        // A missing key is recorded as "<null>", so being told of a fetch without the value looks
        // different from not being told at all.
        heard_->push_back(fireBaseRemoteConfig.GetValue("Key").value_or("<null>"));
    }

  private:
    std::vector<std::string>* heard_;
};

class SDKMgrTest : public sdktest::SdkTest {
  protected:
    // Writes the document that is fetched when no remote address is set, so it has to be in place
    // before the frames that run the fetch.
    void WriteRemoteDocument(const std::string& json) {
        world.dir().Write("assets/StreamingAssets/RemoteConfig.json", json);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
};

TEST_F(SDKMgrTest, FirstRunSendsTheFirstStartEventAndASecondRunDoesNot) {
    // There is no appConfig.json in this world, which is why both runs list the failed config file
    // event.
    SDKMgr::Instance().InitSDK(nullptr, nullptr);
    const std::vector<std::string> first = {
        "InitSDK", "InitSDK_InitSDKFirst", "InitSDK_InitAppConfig",
        "InitSDK_InitAppConfig_Failed_ConfigFile", "InitSDK_InitFirebase"};
    // No frame has been stepped, so every start-up event is still waiting, in the order it was
    // raised.
    EXPECT_EQ(Waiting(), first);
    EXPECT_TRUE(engine::PlayerPrefs::HasKey("InitSDKFirst"));
    // The answer turns false within the first run itself, as soon as InitSDK has stored its key.
    EXPECT_FALSE(SDKMgr::Instance().IsInitSDKFirst());

    // The stored preferences survive the restart. The waiting events are cleared separately so
    // that the second list holds only what the second run raised.
    world.Restart();
    ResetAnalytics();
    // Asked before InitSDK, so the answer can only come from the key saved by the first run.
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
    // Counted after the first call, so any event raised by the second would change the number.
    size_t events = Waiting().size();
    mgr.InitSDK(std::make_unique<RecordingSDK>(&secondHeard), nullptr);
    EXPECT_EQ(Waiting().size(), events);

    engine::LogCapture log;
    Frames(10);
    // One entry means one notification. It goes to the object from the first call, and the one
    // passed to the second call hears nothing.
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
    // Empty, and not "<null>": after a failed fetch the game's method is not called at all.
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(log.Count("Firebase: RemoteSelfGamesConfig:"), 0U);
    EXPECT_EQ(log.Count("Firebase: Fetch failed for unknown reason"), 1U);
}

TEST_F(SDKMgrTest, WithoutAdManagersTheFollowUpActionsRunAtOnce) {
    // Before and after InitSDK alike: there is no ad bootstrap.
    for (bool started : {false, true}) {
        // The first pass leaves the SDK not started and the second starts it, so the same
        // expectations cover both states.
        if (started) SDKMgr::Instance().InitSDK(nullptr, nullptr);
        SCOPED_TRACE(started ? "after InitSDK" : "before InitSDK");
        int rewards = 0, nexts = 0, cancels = 0;
        SDKMgr& mgr = SDKMgr::Instance();
        // Null actions and the banner calls do nothing at all: nothing sent, nothing logged.
        const auto events = Waiting();
        engine::LogCapture log;
        mgr.ShowReward(nullptr, "GetFree", nullptr, "");
        mgr.ShowInterstitial("GameOver", nullptr, true, 0);
        mgr.ShowBanner("Menu");
        mgr.HideBanner();
        mgr.ShowBanner_2("Menu");
        mgr.HideBanner_2();
        // Steps a frame so that work put off until later would show up in the two checks below.
        Frame();
        EXPECT_EQ(Waiting(), events);
        EXPECT_TRUE(log.messages().empty()) << testing::PrintToString(log.messages());

        // With no manager to play an ad the reward is granted directly. The cancel action stays
        // unused, as the zero count at the end confirms.
        mgr.ShowReward([&] { ++rewards; }, "GetFree", [&] { ++cancels; }, "no video");
        EXPECT_EQ(rewards, 1) << "at once, not a frame later";
        mgr.ShowInterstitial(
            "GameOver", [&] { ++nexts; }, true, 0);
        EXPECT_EQ(nexts, 1);
        // One more frame would expose a second, delayed run of either action; both counts have to
        // stay at 1.
        Frame();
        EXPECT_EQ(rewards, 1) << "once";
        EXPECT_EQ(nexts, 1);
        EXPECT_EQ(cancels, 0);
    }
}

// Stands in for the ad bootstrap: records the calls; `hasManagers` answers for every slot.
class RecordingAdMgr : public VelSDK::IAdMgr {
  public:
    std::vector<std::string> calls;
    bool hasManagers = true;
    bool eu = false;
    std::unique_ptr<VelSDK::Config::SDKConfig> config;

    // Takes over the configuration and keeps it, so the test can check that InitSDK handed it on.
    void Init(std::unique_ptr<VelSDK::Config::SDKConfig> sdkConfig) override {
        config = std::move(sdkConfig);
        calls.emplace_back("Init");
    }
    bool ShowBanner(const std::string& adPos) override { return Record("ShowBanner " + adPos); }
    bool HideBanner() override { return Record("HideBanner"); }
    bool ShowBanner_2(const std::string& adPos) override { return Record("ShowBanner_2 " + adPos); }
    bool HideBanner_2() override { return Record("HideBanner_2"); }
    bool ShowInterstitial(const std::string& adPos, const VelSDK::Action&, bool noFillSelfAd,
                          float cd) override {
        // The flag prints as 1 or 0 and the float is cut to an integer, so true and 0 give
        // "ShowInterstitial GameOver 1 0". The action is ignored, so if it runs, SDKMgr ran it.
        return Record("ShowInterstitial " + adPos + " " + std::to_string(noFillSelfAd) + " " +
                      std::to_string(static_cast<int>(cd)));
    }
    bool ShowReward(const VelSDK::Action&, const std::string& adPos, const VelSDK::Action&,
                    const std::string& tips) override {
        return Record("ShowReward " + adPos + " " + tips);
    }
    bool IsEU() const override { return eu; }
    // Answers at once with a refusal, so everything that follows from the choice is recorded
    // before ShowPrivacy returns.
    void ShowGDPRConsentDialog(std::function<void(bool)> onChoice) override {
        calls.emplace_back("ShowGDPRConsentDialog");
        onChoice(false);
    }
    void SetIsEUAccpetPersonalizedAds(bool accept) override {
        calls.push_back("SetIsEUAccpetPersonalizedAds " + std::to_string(accept));
    }
    void SetNpa(bool npa) override { calls.push_back("SetNpa " + std::to_string(npa)); }

  private:
    // Notes the call even when it then answers false. A false tells SDKMgr that no manager took
    // the call, and SDKMgr runs the follow-up action itself.
    bool Record(std::string call) {
        calls.push_back(std::move(call));
        return hasManagers;
    }
};

class SDKMgrSeamsTest : public SDKMgrTest {
  protected:
    // The providers are static and their lambdas refer to a test's local objects. They are emptied
    // here, before the base fixture is torn down, so that no later test reaches an object that is
    // gone.
    ~SDKMgrSeamsTest() override {
        SDKMgr::SetAdMgrProvider({});
        SDKMgr::SetSelfAdsProvider({});
    }
};

TEST_F(SDKMgrSeamsTest, WithAnAdBootstrapTheCallsGoToItsManagersAndConsentToIt) {
    RecordingAdMgr ads;
    // Set before InitSDK, because InitSDK already calls Init() on the bootstrap with the game's
    // configuration.
    SDKMgr::SetAdMgrProvider([&] { return &ads; });
    SDKMgr& mgr = SDKMgr::Instance();
    mgr.InitSDK(nullptr, std::make_unique<VelSDK::Config::SDKConfig>());
    ASSERT_EQ(ads.calls, std::vector<std::string>{"Init"});
    EXPECT_NE(ads.config, nullptr);

    int rewards = 0, nexts = 0;
    mgr.ShowBanner("Menu");
    mgr.ShowInterstitial(
        "GameOver", [&] { ++nexts; }, true, 0);
    mgr.ShowReward([&] { ++rewards; }, "GetFree", nullptr, "no video");
    EXPECT_EQ(rewards + nexts, 0);  // the managers run them once their ad ends
    ads.hasManagers = false;        // a bootstrap that made no rewarded manager
    // The bootstrap records this call too, which is why ShowReward stands twice in the list below,
    // but its false answer makes SDKMgr grant the reward.
    mgr.ShowReward([&] { ++rewards; }, "GetFree", nullptr, "no video");
    EXPECT_EQ(rewards, 1);

    engine::LogCapture log;
    SDKMgr::ShowPrivacy();  // outside the EEA: the privacy page, no dialog
    // The answer is read on each call, so changing it between two calls is enough to switch from
    // the page to the dialog.
    ads.eu = true;
    SDKMgr::ShowPrivacy();  // in the EEA: the dialog, whose choice (false) is applied
    EXPECT_EQ(log.Count("GDPRAccpet Result: False"), 1U);
    // The refusal arrives as 0 for personalized ads and as 1 for npa, so the second value is the
    // inverse of the first.
    const std::vector<std::string> calls = {"Init",
                                            "ShowBanner Menu",
                                            "ShowInterstitial GameOver 1 0",
                                            "ShowReward GetFree no video",
                                            "ShowReward GetFree no video",
                                            "ShowGDPRConsentDialog",
                                            "SetIsEUAccpetPersonalizedAds 0",
                                            "SetNpa 1"};
    EXPECT_EQ(ads.calls, calls);
    const auto& opened = world->app().openedUrls();
    // Only the first ShowPrivacy opens a page; the one that showed the dialog opens none.
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(VelSDK::Config::SDKConfig::Instance().Url_Privacy(), opened[0]);
}

// Stands in for the self-promotion manager: keeps the catalogue texts it is offered.
class RecordingSelfAds : public VelSDK::ISelfAdsMgr {
  public:
    std::vector<std::optional<std::string>> offered;
    // Keeps the optional as it was passed, so a missing text can be told from an empty one.
    void HandleRemoteSelfGamesConfig(const std::optional<std::string>& text) override {
        offered.push_back(text);
    }
    engine::Behaviour* ShowSelfAdIcon(int32_t, engine::Vec2, engine::Transform*, engine::Vec3,
                                      float) override {
        return nullptr;
    }
    void ShowMoreSelfAd(bool, float) override {}
};

TEST_F(SDKMgrSeamsTest, AFreshStartWithoutNetworkOffersTheShippedCatalogue) {
    // The shipped default document, as a start with no remote address set reads it.
    std::filesystem::create_directories(world.assetsDir() / "StreamingAssets");
    std::filesystem::copy_file(
        std::filesystem::path(ARROW_SOURCE_ASSETS_DIR) / "StreamingAssets" / "RemoteConfig.json",
        world.assetsDir() / "StreamingAssets" / "RemoteConfig.json");
    RecordingSelfAds selfAds;
    // The mock has to be in place before start-up, because the catalogue is offered during the
    // frames that follow.
    SDKMgr::SetSelfAdsProvider([&] { return &selfAds; });
    SDKMgr::Instance().InitSDK(nullptr, nullptr);
    Frames(10);
    // These two assertions protect the dereference below: the catalogue must have been offered
    // exactly once, and with a text.
    ASSERT_EQ(selfAds.offered.size(), 1U);
    ASSERT_TRUE(selfAds.offered[0]);

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(selfAds.offered[0]->c_str()));
    // A missing Version element reads as -1 and fails, while a real version of 0 passes.
    EXPECT_GE(doc.child("GamesConfig").child("Version").text().as_int(-1), 0);
    int games = 0;
    for (pugi::xml_node game : doc.child("GamesConfig").child("Games").children()) {
        ++games;
        // The tag is read with exactly this spelling. A different one would give an empty string
        // and fail the prefix check.
        std::string package = game.child("Pacakge").text().as_string();
        EXPECT_TRUE(package.starts_with("com.tallowby.")) << package;
        EXPECT_NE(package, "com.tallowby.arrow.tw");  // never the game itself
        // A missing Weight reads as 0, so this check rejects it along with an explicit zero.
        EXPECT_GT(game.child("Weight").text().as_float(), 0);
        // Each name has a partner tag ending in URL: Icon goes with IconURL, Image with ImageURL.
        for (const char* file : {"Icon", "Image"}) {
            std::string name = game.child(file).text().as_string();
            // Only a bare file name passes: "icon.png" does, while "img/icon.png" and an empty
            // name do not.
            EXPECT_FALSE(name.empty() || name.find('/') != std::string::npos) << name;
            EXPECT_TRUE(
                std::string(game.child((std::string(file) + "URL").c_str()).text().as_string())
                    .starts_with("https://"));
        }
    }
    // Without this count an empty catalogue would pass, since the loop would have checked nothing.
    EXPECT_GE(games, 3);
}

}  // namespace

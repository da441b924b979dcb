// [Inspector] The ad inspector driven headless through its own controls, on the real runtime
// (app::InstallSubsystems: the sandbox network, the ad system, self-promotion, the real
// offscreen renderer) with the manual clock.
#include <algorithm>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "app/Runtime.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/render/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "platform/adnet/Sandbox.h"
#include "sdk/ad/AdMgr.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/config/SDKConfig.h"
#include "sdk/selfads/SelfAdsMgr.h"
#include "tests/support/TestWorld.h"
#include "tools/inspector/AdInspector.h"

namespace {

using inspector::AdInspector;
using inspector::Slot;
using platform::adnet::Sandbox;
using VelSDK::Ad::AdMgr;
using VelSDK::Ad::AdState;

const std::string kItt1 = "sandbox-app~0000000000/interstitial-1";
const std::string kItt2 = "sandbox-app~0000000000/interstitial-2";
const std::string kItt3 = "sandbox-app~0000000000/interstitial-3";

class AdInspectorTest : public ::testing::Test {
  protected:
    AdInspectorTest()
        : world([](engine::EngineConfig& c) {
              c.assetsDir = ARROW_SOURCE_ASSETS_DIR;
              c.screenWidth = 1280;
              c.screenHeight = 720;
          }) {
        VelSDK::Analytics::Analytics::EventList.clear();
        Sandbox::Reset();
        Sandbox::SetSeed(1);
        app::InstallSubsystems(world.engine());
        Sandbox::SetInitDelay(0.2);
        platform::adnet::FillModel quick;
        quick.latencySeconds = 0.2;
        Sandbox::SetDefaultModel(quick);

        VelSDK::Config::SDKConfig::Reset();
        auto& config = VelSDK::Config::SDKConfig::Instance();
        config.SetIsTest(true);
        // Three interstitial units that the sandbox tells apart.
        config.Set_t_InterstitialAdID1(kItt1);
        config.Set_t_InterstitialAdID2(kItt2);
        config.Set_t_InterstitialAdID3(kItt3);

        AdMgr::ConsentPrompts prompts;
        prompts.isGDPRApplicable2 = [](std::function<void(bool)> done) { done(false); };
        prompts.showConsent = [](std::vector<std::string>, std::function<void(bool)> done) {
            done(true);
        };
        prompts.showTerms = [](std::string, std::string, VelSDK::Action closed) { closed(); };
        AdMgr::SetConsentPrompts(prompts);
    }
    ~AdInspectorTest() override {
        AdMgr::SetConsentPrompts(AdMgr::DefaultConsentPrompts());
        Sandbox::Reset();
        VelSDK::Config::SDKConfig::Reset();
        VelSDK::Analytics::Analytics::EventList.clear();
    }

    // Starts the ad system; the interstitial slot is left for the test to request.
    void StartAds() {
        // The bootstrap reads its switches from this one; units read SDKConfig::Instance.
        auto config = std::make_unique<VelSDK::Config::SDKConfig>();
        config->SetIsTest(true);
        config->SetIsLoadInterstitial_AtStartGame(false);
        AdMgr::Instance().Init(std::move(config));
        Run(3);  // initialised, start-up loads done
    }
    void Frame() { world->Step(0.05); }
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / 0.05 + 0.5); ++i)
            Frame();
    }
    AdInspector& overlay() { return *AdInspector::current(); }
    void PressF2() {
        engine::Input::InjectKeyPress(engine::Key::F2);
        Frame();
    }
    // Clicks a control of the overlay through the screen, then runs a frame.
    void Click(const std::string& control) {
        auto rect = overlay().ControlRect(control);
        ASSERT_TRUE(rect) << "no control " << control;
        engine::Input::InjectClick(rect->center());
        Frame();
    }
    const inspector::UnitSnapshot& Unit(Slot slot, int index) {
        return overlay().snapshot()[slot].units.at(static_cast<size_t>(index));
    }
    std::string LineStarting(const std::string& prefix) const {
        for (const std::string& l : AdInspector::current()->Lines())
            if (l.rfind(prefix, 0) == 0) return l;
        return "";
    }
    bool Shows(const std::string& text) const {
        const auto& lines = AdInspector::current()->Lines();
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }

    testsupport::TestWorld world;
    engine::LogCapture log;
};

TEST_F(AdInspectorTest, DrivesTheInterstitialChainThroughForcedAnswers) {
    StartAds();
    ASSERT_NE(AdInspector::current(), nullptr);
    EXPECT_FALSE(overlay().IsOpen());

    PressF2();
    ASSERT_TRUE(overlay().IsOpen());
    Click("tab:Interstitial");
    EXPECT_EQ(overlay().page(), AdInspector::Page::Interstitial);
    EXPECT_EQ(LineStarting("Chain: "),
              "Chain: #0 network  ->  #1 network  ->  #2 network  ->  #3 self-ad");

    // A forced no-fill on the first unit: the request falls through to the second.
    Click("unit:0:nofill");
    EXPECT_EQ(Sandbox::ForcedAnswers(kItt1), std::vector{platform::adnet::ForcedAnswer::NoFill});
    EXPECT_EQ(Unit(Slot::Interstitial, 0).forced, std::vector<std::string>{"NoFill"});
    Click("slot:request");
    Run(1);
    // The manager hides a unit that failed, so its last event is the hide.
    EXPECT_EQ(Unit(Slot::Interstitial, 0).adState, AdState::OnAdHided);
    EXPECT_EQ(Unit(Slot::Interstitial, 0).loadState, AdState::OnAdFailedToLoad);
    EXPECT_EQ(Unit(Slot::Interstitial, 0).lastReport, AdState::OnAdHided);
    EXPECT_TRUE(Unit(Slot::Interstitial, 0).forced.empty());
    EXPECT_EQ(Unit(Slot::Interstitial, 1).loadState, AdState::OnAdLoaded);
    EXPECT_EQ(Unit(Slot::Interstitial, 2).loadState, AdState::None);  // never asked
    EXPECT_TRUE(Unit(Slot::Interstitial, 3).selfAd);
    EXPECT_TRUE(Shows("OnAdFailedToLoad"));
    EXPECT_NE(LineStarting("last report: OnAdHided, "), "");
    EXPECT_TRUE(
        log.Contains("Inspector: force next answer NoFill, Interstitial #0, AdUnitId: " + kItt1));
    EXPECT_TRUE(log.Contains("Inspector: RequestAd Interstitial"));

    // A forced fill waits for the first unit's next load; the show takes the loaded second unit.
    Click("unit:0:fill");
    Click("slot:show");
    ASSERT_TRUE(Sandbox::FullScreenAd());
    EXPECT_EQ(Sandbox::FullScreenAd()->adUnitId, kItt2);
    EXPECT_TRUE(overlay().snapshot()[Slot::Interstitial].showing);
    EXPECT_EQ(overlay().snapshot()[Slot::Interstitial].curShowed, 1);
    EXPECT_TRUE(log.Contains("Inspector: Show Interstitial"));
    EXPECT_TRUE(log.Contains("AD: ShowAd, ADType: Itt"));  // the SDK's own log of the call

    // The overlay stays usable over the full-screen ad; closing it gives the ad its input back.
    Click("close");
    EXPECT_FALSE(overlay().IsOpen());
    auto closeX = Sandbox::ControlRect(Sandbox::Control::Close);
    ASSERT_TRUE(closeX);
    engine::Input::InjectClick(closeX->center());
    Run(1);
    EXPECT_FALSE(Sandbox::FullScreenAd());
    // The close requested the head of the chain again, which took the forced fill.
    PressF2();
    EXPECT_EQ(Unit(Slot::Interstitial, 0).loadState, AdState::OnAdLoaded);
    EXPECT_TRUE(Unit(Slot::Interstitial, 0).forced.empty());
    PressF2();
    EXPECT_FALSE(overlay().IsOpen());
}

TEST_F(AdInspectorTest, TakesOnlyTheInputOnItsPanelAndLeavesNothingWhenClosed) {
    StartAds();
    auto* render = world->subsystem<engine::RenderSystem>();
    ASSERT_TRUE(render && render->ready());
    auto before = render->RenderFrame();

    PressF2();
    ASSERT_TRUE(overlay().IsOpen());
    const engine::Rect panel = overlay().PanelRect();
    EXPECT_LE(panel.xMax(), 1280);
    EXPECT_LE(panel.yMax(), 720);

    // A press on the panel is the overlay's; one beside it is the game's.
    engine::Input::InjectPointerDown(panel.center());
    Frame();
    EXPECT_FALSE(engine::Input::GetMouseButtonDown(0));
    engine::Input::InjectPointerUp(panel.center());
    Frame();
    EXPECT_FALSE(engine::Input::GetMouseButtonUp(0));
    const engine::Vec2 beside{panel.xMax() + 100, 300};
    engine::Input::InjectPointerDown(beside);
    Frame();
    EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
    // The game's drag goes on over the panel, and its release is the game's.
    engine::Input::InjectPointerMove(panel.center());
    Frame();
    EXPECT_EQ(engine::Input::mousePosition(), panel.center());
    engine::Input::InjectPointerUp(panel.center());
    Frame();
    EXPECT_TRUE(engine::Input::GetMouseButtonUp(0));
    // A press on the panel that outlives the overlay still ends there.
    engine::Input::InjectPointerDown(panel.center());
    Frame();
    PressF2();
    engine::Input::InjectPointerUp(panel.center());
    Frame();
    EXPECT_FALSE(engine::Input::GetMouseButtonUp(0));
    PressF2();
    // Other keys are the game's.
    engine::Input::InjectKeyDown(engine::Key::Space);
    Frame();
    EXPECT_TRUE(engine::Input::GetKeyDown(engine::Key::Space));
    engine::Input::InjectKeyUp(engine::Key::Space);

    PressF2();
    EXPECT_FALSE(overlay().IsOpen());
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::Key::F2));
    // Closed, the panel's place is the game's again, and nothing of it is drawn.
    engine::Input::InjectPointerDown(panel.center());
    Frame();
    EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
    engine::Input::InjectPointerUp(panel.center());
    Frame();
    auto after = render->RenderFrame();
    ASSERT_TRUE(before && after);
    // The menu behind may animate; the panel's dark fill would darken its whole corner.
    auto brightness = [](const engine::Texture& t) {
        double sum = 0;
        for (int y = 20; y < 700; y += 20)
            for (int x = 20; x < 780; x += 20)
                sum += t.GetPixel(x, y).r + t.GetPixel(x, y).g + t.GetPixel(x, y).b;
        return sum;
    };
    EXPECT_NEAR(brightness(*after), brightness(*before), brightness(*before) * 0.05);
}

TEST_F(AdInspectorTest, ResetsConsentAndRemoveAds) {
    StartAds();
    AdMgr& ads = AdMgr::Instance();
    ads.GDRPAccpet(false);  // personalised ads refused: every unit asks non-personalised
    ads.SetRemoveAds();
    PressF2();
    Click("tab:Overview");
    EXPECT_TRUE(overlay().snapshot().consent.sureEU);
    EXPECT_FALSE(overlay().snapshot().consent.accepted);
    EXPECT_TRUE(overlay().snapshot()[Slot::Interstitial].removeAds);
    EXPECT_EQ(overlay().snapshot()[Slot::Banner].npa, "True");

    const size_t npaSwitches = log.Count("AD: Set Npa: True");
    Click("reset-consent");
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(AdMgr::SureEU));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(AdMgr::EU_AcceptPersonalizedAds));
    EXPECT_FALSE(overlay().snapshot().consent.sureEU);
    EXPECT_TRUE(overlay().snapshot().consent.accepted);
    EXPECT_FALSE(overlay().snapshot().consent.eeaAnswer);
    // Nothing is personalised until the question is answered again.
    EXPECT_EQ(overlay().snapshot()[Slot::Rewarded].npa, "True");
    EXPECT_TRUE(log.Contains("Inspector: reset consent"));
    EXPECT_EQ(log.Count("AD: Set Npa: True"), npaSwitches + 1);

    Click("reset-removeads");
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(AdMgr::RemoveAdsStr));
    EXPECT_FALSE(ads.IsRemoveAds());
    for (Slot slot : inspector::kSlots)
        EXPECT_FALSE(overlay().snapshot()[slot].removeAds) << inspector::SlotName(slot);
    EXPECT_TRUE(log.Contains("AD: IsRemoveAds:False"));
    // Ads show again: an interstitial of the slot comes on screen.
    Click("tab:Interstitial");
    Click("slot:request");
    Run(1);
    Click("slot:show");
    EXPECT_TRUE(Sandbox::FullScreenAd());
}

TEST_F(AdInspectorTest, CountsDownTheInterstitialCoolDown) {
    StartAds();
    PressF2();
    Click("tab:Interstitial");
    EXPECT_EQ(overlay().snapshot()[Slot::Interstitial].coolDown, "off (test mode)");
    VelSDK::Config::SDKConfig::Instance().SetIsTest(false);  // the cool-down applies
    Click("slot:request");
    Run(1);
    AdMgr::Instance().ShowInterstitial("Level", nullptr, true, 30);
    Run(10);
    EXPECT_EQ(overlay().snapshot()[Slot::Interstitial].coolDown, "20.0 s of 30.0 s");
    EXPECT_EQ(Unit(Slot::Interstitial, 1).coolDown, "20.0 s of 30.0 s");
    Run(20);
    EXPECT_EQ(overlay().snapshot()[Slot::Interstitial].coolDown, "-");
}

TEST_F(AdInspectorTest, ListsTheCatalogueAndTheLastEvents) {
    auto& selfAds = VelSDK::SelfAds::SelfAdsMgr::Instance();
    ASSERT_FALSE(selfAds.SelfAdsList().empty());
    // A remote catalogue whose pictures have not arrived.
    selfAds.ParsingRemoteXMLData(
        "<GamesConfig><Version>7</Version><Games><Game><Name>Remote Run</Name>"
        "<Pacakge>com.example.remote</Pacakge><Icon>remote_icon.png</Icon>"
        "<Image>remote_image.png</Image><Weight>5</Weight></Game></Games></GamesConfig>");
    for (int i = 0; i < 30; ++i)
        VelSDK::Analytics::Analytics::Event("Inspector_Test_" + std::to_string(i));
    PressF2();
    Click("tab:Self-ads");
    const inspector::CatalogueSnapshot& c = overlay().snapshot().catalogue;
    ASSERT_TRUE(c.present);
    EXPECT_EQ(c.localVersion, -1);  // the shipped catalogue carries no version
    EXPECT_EQ(c.remoteVersion, 7);
    ASSERT_EQ(c.games.size(), selfAds.SelfAdsList().size() + 1);
    for (size_t i = 0; i + 1 < c.games.size(); ++i) {
        EXPECT_FALSE(c.games[i].remote);
        EXPECT_TRUE(c.games[i].iconPresent) << c.games[i].name;  // shipped pictures
    }
    const inspector::GameSnapshot& remote = c.games.back();
    EXPECT_TRUE(remote.remote);
    EXPECT_EQ(remote.weight, 5);
    EXPECT_EQ(remote.weightStart, selfAds.SelfAdsList().back()->WeightEnd);
    EXPECT_FALSE(remote.iconPresent);
    EXPECT_FALSE(remote.imagePresent);
    EXPECT_TRUE(Shows("Remote Run"));
    EXPECT_TRUE(Shows("missing"));

    Click("tab:Analytics");
    const auto& events = overlay().snapshot().events;
    ASSERT_EQ(events.size(), inspector::InspectorSnapshot::kEvents);
    EXPECT_EQ(events.back().name, "Inspector_Test_29");
    EXPECT_EQ(events.front().name, "Inspector_Test_10");
    EXPECT_TRUE(Shows("Inspector_Test_29"));
    EXPECT_FALSE(Shows("Inspector_Test_9"));
}

}  // namespace

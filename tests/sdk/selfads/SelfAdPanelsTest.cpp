// [SDK][SelfAds] the panels' timings on the manual clock: the full-screen count-down, the close
// blocker, the confirm window of a rewarded show and the stopped game; the more-games panel's
// exit button; and every shipped layout holding the parts the code requires.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Template.h"
#include "engine/audio/AudioListener.h"
#include "engine/render/Camera.h"
#include "engine/render/Input.h"
#include "engine/render/PictureCache.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/sdk/selfads/SelfAdsWorld.h"

namespace {

using VelSDK::Ad::AdState;
using VelSDK::SelfAds::FullSelfAdsPanel;
using VelSDK::SelfAds::MoreSelfAdsPanel;

// Each test opens a panel through Mgr(), moves the manual clock with Run(), clicks parts by their
// path under the panel with Press(), and then reads the scene back. The states reported to the
// Record() callback gather in `states`, so a test checks what was reported and in which order. The
// helpers here read the full-screen panel's count-down, both as the player sees it and as a fill.
class SelfAdPanelsTest : public selfadstest::SelfAdsWorld {
  protected:
    // Dereferences the search result unchecked, so a full-screen panel must exist before this or
    // the two readers below are called. Passing true is meant to find a panel that has been
    // closed, since closing deactivates it.
    FullSelfAdsPanel& Full() { return *world->FindObjectOfType<FullSelfAdsPanel>(true); }
    std::string CountText() {
        return Full()
            .transform()
            .Find("ImgCountDown/TxtCountDown")
            ->GetComponent<engine::Text>()
            ->text();
    }
    // Two images on this path share the name ImgCountDown; the inner one carries the fill, so the
    // path must be spelled out in full.
    float Fill() {
        return Full()
            .transform()
            .Find("ImgCountDown/ImgCountDownBg/ImgCountDown")
            ->GetComponent<engine::Image>()
            ->fillAmount();
    }
    // Raised by the reward action that a test passes in. GoogleTest builds a new fixture for each
    // test, so it starts at 0.
    int rewards = 0;
};

TEST_F(SelfAdPanelsTest, ARewardedShowClosedEarlyAsksFreezesTheCountDownAndGrantsNothing) {
    // A scale other than the default 1 lets the end of the test tell "put back what it was" from
    // "set to 1".
    engine::Time::SetTimeScale(0.5F);
    Mgr().ShowRewardSelfAds(
        Record(), [this] { ++rewards; }, 10);
    FullSelfAdsPanel& panel = Full();
    float length = panel.maxCountDown();
    // The length is one of three, so the checks below are made relative to it and hold for 15, 20
    // and 30 alike.
    EXPECT_TRUE(length == 15 || length == 20 || length == 30) << length;
    // The game's time stands still from here on, yet the count-down must go on in Run(), so the
    // panel cannot count in scaled time.
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_EQ(states, std::vector<AdState>{AdState::OnAdDidRecordImpression});

    // CloseDisable covers the first moments of a show; it has to be gone before the press on
    // BtnClose below.
    EXPECT_TRUE(Shown(panel, "CloseDisable"));
    Run(0.2);
    EXPECT_FALSE(Shown(panel, "CloseDisable"));
    Run(2.8);  // 3 s in
    Press(panel, "BtnClose");
    EXPECT_TRUE(Shown(panel, "ImgConfirmWindow"));
    float left = panel.countDown();
    // The tolerance leaves room for whole frames: with a length of 15, anything from 11.89 to
    // 12.11 passes.
    EXPECT_NEAR(left, length - 3, 0.11);
    Run(5);
    // Exact equality is intended: not one frame of the 5 seconds may be taken off while the
    // question is open.
    EXPECT_EQ(panel.countDown(), left);  // frozen while the window asks
    Press(panel, "ImgConfirmWindow/ImgBg/BtnResume");
    EXPECT_FALSE(Shown(panel, "ImgConfirmWindow"));
    Run(1);
    // The count resumes from the frozen value, so the 5 seconds spent in the window are not caught
    // up.
    EXPECT_NEAR(panel.countDown(), left - 1, 0.11);

    Press(panel, "BtnClose");
    Press(panel, "ImgConfirmWindow/ImgBg/BtnClose");
    EXPECT_FALSE(panel.gameObject().activeInHierarchy());
    EXPECT_EQ(engine::Time::timeScale(), 0.5F);
    EXPECT_EQ(rewards, 0);
    // No OnAdReward stands between the two, which matches the reward action not having been
    // called.
    EXPECT_EQ(states,
              (std::vector<AdState>{AdState::OnAdDidRecordImpression, AdState::OnAdClosed}));
}

TEST_F(SelfAdPanelsTest, ARewardedShowWatchedToTheEndRewardsBeforeItCloses) {
    Mgr().ShowRewardSelfAds(
        Record(), [this] { ++rewards; }, 10);
    FullSelfAdsPanel& panel = Full();
    // The extra 0.2 s takes the clock past zero whichever of the three lengths was chosen.
    Run(panel.maxCountDown() + 0.2);
    EXPECT_FALSE(Shown(panel, "ImgCountDown"));
    Press(panel, "BtnClose");  // no question once it has run out
    EXPECT_EQ(rewards, 1);
    // The order matters to a listener: the reward is reported before the close, and exactly once.
    EXPECT_EQ(states, (std::vector<AdState>{AdState::OnAdDidRecordImpression, AdState::OnAdReward,
                                            AdState::OnAdClosed}));
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(SelfAdPanelsTest, ARewardedShowWithoutARewardActionStillGivesTheGameItsTimeBack) {
    // The restoring of the time scale must not hang on the reward action, which is null here.
    Mgr().ShowRewardSelfAds(Record(), nullptr, 10);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    Run(1);
    Press(Full(), "BtnClose");  // still a rewarded show: it asks first
    EXPECT_TRUE(Shown(Full(), "ImgConfirmWindow"));
    Press(Full(), "ImgConfirmWindow/ImgBg/BtnClose");
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

// The count-down is 5 s, so 6 s lies beyond it and 2 s within it; the same panel code must report
// a reward in the first case and none in the second.
TEST_F(SelfAdPanelsTest, AFullScreenShowRewardsAfterSixSecondsAndNotAfterTwo) {
    for (double closeAfter : {6.0, 2.0}) {
        SCOPED_TRACE(closeAfter);
        // Both passes share the fixture, so the states of the first show would otherwise be
        // counted in the second.
        states.clear();
        Mgr().ShowFullSelfAds(Record(), 10);
        FullSelfAdsPanel& panel = Full();
        EXPECT_EQ(panel.maxCountDown(), 5);
        // Unlike a rewarded show, a plain full-screen show lets the game's time run on.
        EXPECT_EQ(engine::Time::timeScale(), 1);
        Run(closeAfter);
        Press(panel, "BtnClose");  // not rewarded: no confirm window
        EXPECT_FALSE(Shown(panel, "ImgConfirmWindow"));
        std::vector<AdState> want{AdState::OnAdDidRecordImpression};
        // For 6 the expected list is impression, reward, closed; for 2 it is impression, closed.
        if (closeAfter > 5) want.push_back(AdState::OnAdReward);
        want.push_back(AdState::OnAdClosed);
        EXPECT_EQ(states, want);
    }
}

TEST_F(SelfAdPanelsTest, TheCountDownShowsWholeSecondsAndItsFill) {
    // A null state callback is accepted: the show must still open and count.
    Mgr().ShowFullSelfAds(nullptr, 10);
    EXPECT_EQ(CountText(), "5");
    EXPECT_FLOAT_EQ(Fill(), 1);
    Run(0.5);
    // The text drops the fraction while the fill keeps it: 4.5 s left reads "4", and the fill is
    // 4.5 / 5 = 0.9.
    EXPECT_EQ(CountText(), "4");  // 4.5 s left
    EXPECT_NEAR(Fill(), 4.5 / 5, 1e-4);
    EXPECT_TRUE(Shown(Full(), "ImgCountDown"));
}

TEST_F(SelfAdPanelsTest, TheRewardedCountDownIsFifteenTwentyOrThirtySeconds) {
    // The pairs sit on both sides of each bound: 14 still gives 15 s and 15 gives 20 s, 29 still
    // gives 20 s and 30 gives 30 s.
    const std::vector<std::pair<int, float>> cases = {{0, 15},  {14, 15}, {15, 20},
                                                      {29, 20}, {30, 30}, {99, 30}};
    for (auto [r, want] : cases)
        EXPECT_EQ(FullSelfAdsPanel::RewardCountDown(r), want) << r;
}

TEST_F(SelfAdPanelsTest, TheMoreGamesExitButtonSilencesTheGameAndQuitsTwoSecondsLater) {
    engine::GameObject& cam = engine::GameObject::Create("Main Camera");
    cam.AddComponent<engine::Camera>();
    // The exit button silences the game by disabling the listener, so the scene needs one for the
    // test to observe.
    auto& listener = cam.AddComponent<engine::AudioListener>();
    Mgr().ShowMoreSelfAd(false, 10);
    auto& panel = *world->FindObjectOfType<MoreSelfAdsPanel>();
    EXPECT_FALSE(Shown(panel, "ImgBg/BtnExit"));
    EXPECT_TRUE(panel.imageSelfAd1() && panel.imageSelfAd2() && panel.iconSelfAd());
    Press(panel, "BtnClose");
    // Closing deactivates the panel without destroying it, which is why the same reference serves
    // for the second show.
    EXPECT_FALSE(panel.gameObject().activeInHierarchy());

    Mgr().ShowMoreSelfAd(true, 10);
    EXPECT_TRUE(Shown(panel, "ImgBg/BtnExit"));
    Press(panel, "ImgBg/BtnExit");
    EXPECT_FALSE(listener.enabled());
    // 1.9 s is just short of the two-second delay and the next 0.2 s brings the total to 2.1 s, so
    // the quit is caught between the two.
    Run(1.9);
    EXPECT_FALSE(world->quitRequested());
    Run(0.2);
    EXPECT_TRUE(world->quitRequested());
}

TEST_F(SelfAdPanelsTest, TheMoreGamesIconIsPickedAgainEachPeriodAndTheLargePicturesStay) {
    Mgr().ShowMoreSelfAd(false, 10);
    auto& panel = *world->FindObjectOfType<MoreSelfAdsPanel>();
    // The manager's show picks with its own rule; it is closed so that the panel can be opened
    // again with the counting picker below.
    Press(panel, "BtnClose");
    int picks = 0;
    // The picker asks for positions 0, 20, 40 and so on along the weight ranges, so successive
    // picks land on different games and `picks` tells how often the panel asked.
    panel.ShowMoreSelfAd(
        Record(),
        [&](const VelSDK::SelfAds::SelfAdPtr&) { return Mgr().GetSelfAdAt(picks++ * 20); }, 10,
        false);
    EXPECT_EQ(picks, 3);  // the two large pictures, then the icon at once
    VelSDK::SelfAds::SelfAdPtr first = panel.imageSelfAd1(), second = panel.imageSelfAd2();
    EXPECT_NE(first, second);
    // The period is 10 s: at 9.9 s nothing has been picked again, and at 10.2 s one more pick has
    // been made, for the icon alone.
    Run(9.9);
    EXPECT_EQ(picks, 3);
    Run(0.3);
    EXPECT_EQ(picks, 4);
    EXPECT_EQ(panel.imageSelfAd1(), first);
    EXPECT_EQ(panel.imageSelfAd2(), second);
    auto* icon = panel.transform().Find("BtnSelfAd/ImgIcon")->GetComponent<engine::Image>();
    // A sprite from the resources is named by its resource path, so the name proves that the
    // picture on screen belongs to the game picked last.
    EXPECT_EQ(icon->sprite()->name(),
              "SelfAds/Image/" + VelSDK::SelfAds::SelfAd::Str(panel.iconSelfAd()->Icon));
    EXPECT_TRUE(states.empty());  // the more-games panel reports no impression
    Press(panel, "ImgBg/BtnGame2");
    EXPECT_EQ(states, std::vector<AdState>{AdState::OnAdClick});
}

TEST_F(SelfAdPanelsTest, ARemoteGamesPictureIsDecodedOnceAtItsDrawnSizeUntilItsFileChanges) {
    using VelSDK::SelfAds::SelfAd;
    // Saved as the game saves pictures: beside, then renamed over.
    auto save = [&](engine::Color32 c) {
        // One plain colour makes a pixel check reliable after scaling, and 2560 pixels a side is
        // far more than the panel draws.
        const auto bytes = engine::Texture(2560, 2560, c).EncodeToPNG();
        const auto temp = world.dataDir() / "big.png.tmp";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the rename puts the file in place.
        std::ofstream(temp, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        std::filesystem::rename(temp, world.dataDir() / "big.png");
    };
    save({30, 160, 90, 255});
    auto game = std::make_shared<SelfAd>();
    game->IsRemote = true;
    game->Name = std::string("Big");
    game->Pacakge = std::string("com.big");
    game->Image = std::string("big.png");
    game->Icon = std::string("big.png");
    // The picture cache is shared by the whole process; it is emptied so that pictures from
    // earlier tests cannot be reused here. The decode counter is read as a difference for the same
    // reason.
    SelfAd::Pictures().Clear();
    const int before = SelfAd::Pictures().decodes();

    Mgr().ShowMoreSelfAd(false, 10);
    auto& panel = *world->FindObjectOfType<MoreSelfAdsPanel>();
    Press(panel, "BtnClose");
    // Opens the panel with the same remote game for every pick, then runs one frame before the
    // pictures are examined.
    auto show = [&] {
        panel.ShowMoreSelfAd(
            Record(), [&](const VelSDK::SelfAds::SelfAdPtr&) { return game; }, 10, false);
        world->Step(1.0 / 60);
    };
    auto* image = panel.transform().Find("ImgBg/BtnGame1/Img")->GetComponent<engine::Image>();
    auto* icon = panel.transform().Find("BtnSelfAd/ImgIcon")->GetComponent<engine::Image>();
    show();
    ASSERT_TRUE(image->sprite());
    const auto picture = image->sprite()->texture();
    const engine::Vec2 drawn = image->ScreenSize();
    ASSERT_GT(drawn.x, 1);
    // A drawn size may be fractional, so it is rounded up: a width of 300.4 allows a texture 301
    // pixels wide.
    EXPECT_LE(picture->width(), static_cast<int>(std::ceil(drawn.x)));
    EXPECT_LE(picture->height(), static_cast<int>(std::ceil(drawn.y)));
    EXPECT_EQ(picture->GetPixel(2, 2), (engine::Color32{30, 160, 90, 255}));
    ASSERT_TRUE(icon->sprite());
    EXPECT_LE(icon->sprite()->texture()->width(),
              static_cast<int>(std::ceil(icon->ScreenSize().x)));
    const int decoded = SelfAd::Pictures().decodes() - before;
    // Both large buttons and the icon show one game, so three images are served by at most two
    // decodes.
    EXPECT_LE(decoded, 2) << "the large picture and the icon, once each";

    // Shown again, and refreshed: the pictures made before.
    Press(panel, "BtnClose");
    show();
    // 10.5 s passes the 10 s icon period, so this covers a refresh as well as a second show.
    Run(10.5);
    // The same texture object is expected, not merely an equal picture.
    EXPECT_EQ(image->sprite()->texture(), picture);
    EXPECT_EQ(SelfAd::Pictures().decodes() - before, decoded);

    // The file saved again: the next show decodes it.
    save({240, 200, 10, 255});
    Press(panel, "BtnClose");
    show();
    EXPECT_NE(image->sprite()->texture(), picture);
    EXPECT_EQ(image->sprite()->texture()->GetPixel(2, 2), (engine::Color32{240, 200, 10, 255}));
    EXPECT_GT(SelfAd::Pictures().decodes() - before, decoded);
}

TEST_F(SelfAdPanelsTest, TheBackKeyClosesAPanelAsItsCloseButtonWouldAndTheGameNeverSeesIt) {
    // Key injection needs an input system in this world, so it is made sure of before the first
    // key.
    engine::InputSystem::Ensure(world.engine());
    Mgr().ShowMoreSelfAd(true, 10);
    auto& more = *world->FindObjectOfType<MoreSelfAdsPanel>();
    engine::Input::InjectKeyPress(engine::Key::Escape);
    Frame();
    // The panel has used up the key press by the end of the frame, so game code asking for it sees
    // nothing.
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::Key::Escape));
    EXPECT_FALSE(more.gameObject().activeInHierarchy());
    // The exit button is on show here, yet the key must act as BtnClose and not start the quit.
    EXPECT_FALSE(world->quitRequested());

    // A rewarded show asks first, and the key then resumes it.
    Mgr().ShowRewardSelfAds(Record(), nullptr, 10);
    // One second takes the show past the close blocker before the key is tried.
    Run(1);
    engine::Input::InjectKeyPress(engine::Key::Escape);
    Frame();
    EXPECT_TRUE(Shown(Full(), "ImgConfirmWindow"));
    engine::Input::InjectKeyPress(engine::Key::Escape);
    Frame();
    EXPECT_FALSE(Shown(Full(), "ImgConfirmWindow"));
    EXPECT_TRUE(Full().gameObject().activeInHierarchy());

    // Once no panel is up, the key is the game's again.
    Press(Full(), "BtnClose");
    Press(Full(), "ImgConfirmWindow/ImgBg/BtnClose");
    engine::Input::InjectKeyDown(engine::Key::Escape);
    world->Step(0.1);
    EXPECT_TRUE(engine::Input::GetKeyDown(engine::Key::Escape));
}

// --- layouts

TEST_F(SelfAdPanelsTest, EveryLayoutHoldsThePartsItsCodeLooksFor) {
    // A path relative to the panel, with flags for the components the code fetches there. With no
    // flag set, the object need only exist, as for ImgConfirmWindow.
    struct Part {
        const char* path;
        bool image, text, button;
    };
    // The order is relied on: the full-screen list below takes the first six entries, so new parts
    // belong after them.
    const std::vector<Part> more = {
        {"BtnSelfAd", false, false, true},      {"BtnSelfAd/ImgIcon", true, false, false},
        {"ImgBg/BtnGame1", false, false, true}, {"ImgBg/BtnGame1/Img", true, false, false},
        {"ImgBg/BtnGame2", false, false, true}, {"ImgBg/BtnGame2/Img", true, false, false},
        {"ImgBg/BtnExit", false, false, true},  {"BtnClose", false, false, true}};
    std::vector<Part> full = {{"ImgConfirmWindow", false, false, false},
                              {"ImgCountDown", true, false, false},
                              {"ImgCountDown/ImgCountDownBg/ImgCountDown", true, false, false},
                              {"CloseDisable", true, false, false},
                              {"ImgCountDown/TxtCountDown", false, true, false},
                              {"ImgConfirmWindow/ImgBg/BtnResume", false, false, true},
                              {"ImgConfirmWindow/ImgBg/BtnClose", false, false, true},
                              {"BtnClose", false, false, true}};
    // Stops before BtnExit, which the full-screen panel lacks, and before BtnClose, which its list
    // already holds.
    full.insert(full.end(), more.begin(), more.begin() + 6);  // the icon and the two games
    const std::vector<Part> center = {{"BtnGame1", false, false, true},
                                      {"BtnGame1/Img", true, false, false},
                                      {"BtnGame1/ImgIcon", true, false, false},
                                      {"BtnGame1/TxtName", false, true, false},
                                      {"BtnGame1/BtnClose", false, false, true}};
    const std::vector<Part> button = {{"", false, false, true}, {"ImgIcon", true, false, false}};
    // A panel paired with a null list must exist but has no parts to check, as for the banners.
    struct Layout {
        std::string path;
        std::vector<std::pair<std::string, const std::vector<Part>*>> panels;  // "" : the root
    };
    const std::vector<Layout> layouts = {
        {"SelfAds/MoreAdsCanvasH", {{"MoreSelfAdsPanelHorizontal", &more}}},
        {"SelfAds/MoreAdsCanvasV", {{"MoreSelfAdsPanelVertical", &more}}},
        {"SelfAds/FullAdsCanvasH",
         {{"FullSelfAdsPanelHorizontal", &full}, {"FullCenterSelfAdsPanelHorizontal", &center}}},
        {"SelfAds/FullAdsCanvasV",
         {{"FullSelfAdsPanelVertical", &full}, {"FullCenterSelfAdsPanelVertical", &center}}},
        {"SelfAds/BannerSelfAdsCanvasH", {{"Panel", nullptr}}},
        {"SelfAds/BannerSelfAdsCanvasV", {{"Panel", nullptr}}},
        {"SelfAds/BtnIconSelfAds", {{"", &button}}},
        {"SelfAds/BtnBannerSelfAds1", {{"", &button}}},
        {"SelfAds/BtnBannerSelfAds2", {{"", &button}}},
    };
    engine::LogCapture log;
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.path);
        auto t = world->resources().Load<engine::Template>(layout.path);
        ASSERT_NE(t, nullptr);
        const engine::GameObject& root = t->root();
        // A layout whose first panel has no name is a bare button: the root itself is checked, and
        // it must carry no canvas.
        bool canvas = !layout.panels[0].first.empty();
        EXPECT_EQ(root.GetComponent<engine::Canvas>() != nullptr, canvas);
        for (const auto& [name, parts] : layout.panels) {
            SCOPED_TRACE(name);
            engine::Transform* panel =
                name.empty() ? &root.transform() : root.transform().Find(name);
            ASSERT_NE(panel, nullptr);
            // Each of these expectations has the form "not A, or B", so it passes without looking
            // further where A does not apply.
            EXPECT_TRUE(!canvas || panel->gameObject().parentObject() == &root);
            // Panels show only when opened; the confirm window only when asked.
            EXPECT_TRUE(!(parts && canvas) || !panel->gameObject().activeSelf());
            if (!parts) continue;
            for (const Part& part : *parts) {
                SCOPED_TRACE(part.path);
                engine::Transform* found = *part.path ? panel->Find(part.path) : panel;
                // A missing part ends the whole test here, because the lines below would go
                // through a null pointer.
                ASSERT_NE(found, nullptr);
                EXPECT_TRUE(!part.image || found->GetComponent<engine::Image>());
                EXPECT_TRUE(!part.text || found->GetComponent<engine::Text>());
                EXPECT_TRUE(!part.button || found->GetComponent<engine::Button>());
            }
            // The list's address tells which panel this is. The part loop has already found
            // ImgConfirmWindow by now, so the pointer can be followed.
            EXPECT_TRUE(parts != &full ||
                        !panel->Find("ImgConfirmWindow")->gameObject().activeSelf());
        }
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0U);
}

}  // namespace

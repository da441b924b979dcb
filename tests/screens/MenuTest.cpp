// [Screens][GameMenu][Ani] the menu's intro and buttons.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LinkRow.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/Achievements.h"
#include "game/GameContext.h"
#include "game/GameMgr.h"
#include "game/Records.h"
#include "legacy/HostCall.h"
#include "platform/adnet/AdNetwork.h"
#include "platform/adnet/Sandbox.h"
#include "screens/Ani.h"
#include "screens/GameMenu.h"
#include "sdk/ad/AdMgr.h"
#include "sdk/consent/SdkGDPRConsentDialog.h"
#include "sdk/consent/TermsOfServiceDialog.h"
#include "sdk/core/SDKMgr.h"
#include "sdk/selfads/MoreSelfAdsPanel.h"
#include "sdk/selfads/SdkSelfAds.h"
#include "tests/game/GameTestWorld.h"

namespace {

using engine::Vec3;
using gametest::GameTestWorld;

// The checks follow one timeline counted from the load: 0.25 s is halfway through the logo's fade,
// at 0.6 s the apple is dropping, and at 0.75 s it has landed.
TEST(MenuIntro, LogoFadesAppleDropsAndTheIntroLeavesOnceTheArrowIsPastTheApple) {
    GameTestWorld w;
    ASSERT_TRUE(w.engine().LoadSceneImmediate(0));
    Ani& ani = *w.Get("Intro").GetComponent<Ani>();
    engine::Image& logo = *ani.logo;
    engine::RectTransform& apple = *ani.apple;
    // The apple's place and the logo's alpha are read before time advances, because the intro
    // changes both as it plays and the checks need the designed values.
    const Vec3 rest = apple.localPosition();
    const float designedAlpha = logo.color().a;
    w.Advance(0.25);
    EXPECT_NEAR(logo.color().a, designedAlpha * 0.5F, 0.1F);
    // Red climbs together with alpha. A fade of the alpha alone would already show the full red
    // here.
    EXPECT_NEAR(logo.color().r, 0.5F, 0.1F) << "from transparent black";
    EXPECT_TRUE(logo.gameObject().activeSelf());
    EXPECT_FALSE(apple.gameObject().activeSelf()) << "the apple waits 0.5 s";
    // 0.25 + 0.35 = 0.6 s, which is 0.1 s after the apple's wait ends.
    w.Advance(0.35);
    EXPECT_TRUE(apple.gameObject().activeSelf());
    EXPECT_GT(apple.localPosition().y, rest.y + 10) << "still dropping from above";
    EXPECT_EQ(ani.app->localPosition().y, apple.localPosition().y) << "app drops with it";
    w.Advance(0.15);
    EXPECT_EQ(apple.localPosition(), rest);
    EXPECT_EQ(ani.app->localPosition(), rest);
    // The arrow flies from the end of the fade until it passes the apple, then 0.5 s more.
    bool flew = false;
    // The frame limit ends the loop if the intro never leaves; the check after it then fails
    // instead of the test hanging.
    int frames = 0;
    while (w.engine().Find("Intro") && frames < 240) {
        // The flag is sampled before every frame and kept once seen, since the flight may be over
        // by the time the loop ends.
        flew = flew || ani.arrowMove;
        w.Frames(1);
        ++frames;
    }
    EXPECT_TRUE(flew);
    EXPECT_EQ(w.engine().Find("Intro"), nullptr);
    EXPECT_GT(ani.arrow->position().x, apple.position().x);
}

TEST(MenuIntro, AnArrowAlreadyPastTheAppleEndsTheIntroHalfASecondAfterTheFade) {
    GameTestWorld w;
    ASSERT_TRUE(w.engine().LoadSceneImmediate(0));
    Ani& ani = *w.Get("Intro").GetComponent<Ani>();
    Vec3 p = ani.apple->localPosition();
    // With the arrow 300 units to the right of the apple there is no flight to wait for. The 0.5 s
    // fade and the 0.5 s pause end the intro at about 1.0 s, so it is looked for at 0.95 s and
    // again at 1.1 s.
    ani.arrow->SetLocalPosition({p.x + 300, p.y, p.z});
    w.Advance(0.95);
    EXPECT_NE(w.engine().Find("Intro"), nullptr);
    w.Advance(0.15);
    EXPECT_EQ(w.engine().Find("Intro"), nullptr);
}

TEST(MenuIntro, OnAFirstStartTheIntroPlaysFromItsBeginningOnceTheConsentDialogCloses) {
    // The question may be up before the intro's first frame, or come while it plays.
    for (double comesAfter : {0.0, 0.3}) {
        SCOPED_TRACE(comesAfter);
        GameTestWorld w;
        // For 0.0 the question is already up when the scene loads. For 0.3 the intro first plays
        // that long, and the question comes in the middle of the fade.
        w.ads().askingConsent = comesAfter == 0;
        ASSERT_TRUE(w.engine().LoadSceneImmediate(0));
        Ani& ani = *w.Get("Intro").GetComponent<Ani>();
        engine::Image& logo = *ani.logo;
        const Vec3 arrowAt = ani.arrow->localPosition();
        w.Advance(comesAfter);
        w.ads().askingConsent = true;
        // Six seconds is far longer than the fade and the apple's drop, so an intro that kept
        // running under the dialog would show in the checks below.
        w.Advance(6);  // the player reads the dialog
        ASSERT_NE(w.engine().Find("Intro"), nullptr) << "not played unseen";
        EXPECT_FALSE(ani.arrowMove);
        EXPECT_EQ(ani.arrow->localPosition(), arrowAt);
        // In the 0.3 s case the logo was already partly visible, so a zero alpha means the intro
        // went back to its start and did not just pause.
        EXPECT_EQ(logo.color().a, 0);
        w.ads().askingConsent = false;  // answered
        // One frame lets the intro notice the answer before the quarter second of fade is
        // measured.
        w.Frames(1);
        w.Advance(0.25);
        EXPECT_NEAR(logo.color().a, ani.logoToColor.a * 0.5F, 0.1F) << "the fade begins now";
        EXPECT_EQ(ani.arrow->localPosition(), arrowAt);
        w.SkipIntro();
        EXPECT_EQ(w.engine().Find("Intro"), nullptr);
    }
}

// A first start with no network, so possibly in the EEA: the consent dialog comes up over the
// menu; the intro and the personalised ads wait for the player's answer.
TEST(MenuIntro, OnAFirstStartWithTheRealAdsTheIntroAndPersonalisedAdsWaitForTheAnswer) {
    GameTestWorld w;
    using platform::adnet::Sandbox;
    // The sandbox's state is static and outlives a test, so it is reset here and again at the end.
    Sandbox::Reset();
    Sandbox::SetInitDelay(0.1);
    // The provider has to be in place before the scene loads, because loading the menu starts the
    // SDK. It hands out the real ad manager, so the dialog comes from the SDK's own start.
    VelSDK::SDKMgr::SetAdMgrProvider(
        []() -> VelSDK::IAdMgr* { return &VelSDK::Ad::AdMgr::Instance(); });
    w.LoadScene(0);  // the menu's Ads behaviour starts the SDK
    Ani& ani = *w.Get("Intro").GetComponent<Ani>();
    const engine::Vec3 arrowAt = ani.arrow->localPosition();
    SdkGDPRConsentDialog* dialog = nullptr;
    // The dialog appears some frames after the load, once the question has failed. The loop stops
    // at the first frame that has it and gives up after 600.
    for (int i = 0; i < 600 && !dialog; ++i) {  // the EEA question fails on loopback
        w.Frames(1);
        dialog = w.engine().FindObjectOfType<SdkGDPRConsentDialog>();
    }
    ASSERT_NE(dialog, nullptr);
    w.Advance(10);  // past the 7 s fallback: the network starts and loads
    EXPECT_NE(w.engine().Find("Intro"), nullptr);
    EXPECT_EQ(ani.arrow->localPosition(), arrowAt) << "the intro waits under the dialog";
    const auto before = Sandbox::Requests();
    // Without this check the loop over the requests would pass on an empty list and prove nothing.
    EXPECT_FALSE(before.empty());
    for (const auto& r : before)
        EXPECT_EQ(r.extras.count("npa"), 1U) << r.format << " before the answer";

    // The toggle is set before the close button is invoked, so the choice is already made when the
    // dialog closes.
    dialog->slidingToggle()->SetIsOn(true);  // personalised ads allowed
    dialog->closeButton()->onClick.Invoke();
    w.Frames(1);
    w.Advance(0.25);
    EXPECT_GT(ani.logo->color().a, 0) << "the intro begins";
    EXPECT_EQ(ani.arrow->localPosition(), arrowAt);
    w.SkipIntro();
    EXPECT_EQ(w.engine().Find("Intro"), nullptr);
    // The provider is static too; left in place, it would give the real ad manager to the tests
    // that run after this one.
    VelSDK::SDKMgr::SetAdMgrProvider({});
    Sandbox::Reset();
}

TEST(MenuIntro, ComingBackFromPlayShowsTheMenuAtOnceWithTheSameGameState) {
    GameTestWorld w;
    w.LoadScene(0);
    // The pointer is kept to compare after two scene changes: the game state has to be the same
    // object, not a new one with equal values.
    GameMgr* state = GameMgr::Instance();
    w.SkipIntro();
    w.engine().LoadScene(1);
    w.Frames(2);
    ASSERT_EQ(w.engine().activeSceneIndex(), 1);
    ASSERT_TRUE(w.Click("btnBack1"));
    w.Frames(2);
    ASSERT_EQ(w.engine().activeSceneIndex(), 0);
    EXPECT_EQ(w.engine().Find("Intro"), nullptr);
    EXPECT_EQ(GameMgr::Instance(), state) << "the launch runs once";
    EXPECT_EQ(w.engine().FindObjectsOfType<GameContext>().size(), 1u);
    // The state outlives the scenes but the menu belongs to scene 0, which has been loaded again,
    // so the state's reference must lead to the menu there now.
    EXPECT_EQ(state->gameMenu.get(), w.Get("GameMenu").GetComponent<GameMenu>());
}

TEST(MenuButtons, SoundPrivacyAndRateReachTheirTargets) {
    GameTestWorld w;
    w.LoadScene(0);
    w.SkipIntro();
    GameMenu& menu = *w.Get("GameMenu").GetComponent<GameMenu>();
    ASSERT_EQ(menu.image("imgState").sprite(), menu.on);
    ASSERT_TRUE(w.Click("btnSound"));
    w.Frames(1);
    EXPECT_TRUE(GameMgr::Instance()->mute);
    EXPECT_EQ(menu.image("imgState").sprite(), menu.off);

    // This is a reference to the application's own list, so it grows with each click; only the
    // count in the next line is a snapshot.
    const auto& urls = w.engine().app().openedUrls();
    size_t before = urls.size();
    ASSERT_TRUE(w.Click("btnPrivate"));
    w.Frames(1);
    ASSERT_EQ(urls.size(), before + 1) << "outside the EEA the privacy page opens";
    EXPECT_NE(urls.back().find("privacy"), std::string::npos);
    ASSERT_TRUE(w.Click("btnRate"));
    w.Frames(1);
    ASSERT_EQ(urls.size(), before + 2);
    EXPECT_NE(urls.back().find("com.tallowby.arrow.tw"), std::string::npos) << urls.back();
}

TEST(MenuButtons, BestAndRankShowTheStoredRecordAndShareAndRateSayWhatHappened) {
    GameTestWorld w;
    w.LoadScene(0);
    w.SkipIntro();
    GameMenu& menu = *w.Get("GameMenu").GetComponent<GameMenu>();
    // Levels are stored from 0 and shown from 1, so a stored 7 appears as "Best level: 8" below.
    GameMgr::Instance()->SetLevelMax(7);
    {
        engine::PrefStore& store = w.engine().filePrefs();
        Records& r = GameMgr::Instance()->records;
        // Three shots are recorded, two of them wins. The three-star win alone earns both FirstWin
        // and FirstPerfect, and the later two-star win adds no achievement, which gives the "2 /
        // 12" further down.
        r.OnResult(store, {.kind = ShotKind::Win, .stars = 3}, 0);
        r.OnResult(store, {.kind = ShotKind::Miss}, 1);
        r.OnResult(store, {.kind = ShotKind::Win, .stars = 2}, 1);
        // This is 11107 seconds, shown as "3 h 05 min": the 7 seconds are dropped and the minutes
        // padded to two digits.
        r.AddPlayTime(3 * 3600 + 5 * 60 + 7);
    }
    auto shown = [&](const char* name) { return menu.image(name).gameObject().activeSelf(); };
    ASSERT_TRUE(w.Click("btnLevel"));
    w.Frames(1);
    ASSERT_TRUE(shown("imgRecord"));
    EXPECT_FALSE(shown("imgAchievements"));
    EXPECT_EQ(menu.text("txtRecordTitle").text(), "RECORDS");
    EXPECT_EQ(menu.text("txtRecord").text(), "Best level: 8") << "as the player counts";
    const char* values[] = {"1", "3", "2", "1", "3 h 05 min"};
    // The value and label objects are numbered from 1, hence k + 1. The label is printed on
    // failure to tell which row is wrong.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(menu.text("txtRecValue" + std::to_string(k + 1)).text(), values[k])
            << menu.text("txtRecLabel" + std::to_string(k + 1)).text();
    ASSERT_TRUE(w.Click("btnRecordClose"));
    w.Frames(1);
    EXPECT_FALSE(shown("imgRecord"));

    ASSERT_TRUE(w.Click("btnRank"));
    w.Frames(1);
    ASSERT_TRUE(shown("imgAchievements"));
    EXPECT_EQ(menu.text("txtAchCount").text(), "2 / 12");
    auto& resources = w.engine().resources();
    for (int k = 0; k < kAchievementCount; ++k) {
        const AchievementInfo& info = AllAchievements()[static_cast<size_t>(k)];
        SCOPED_TRACE(info.title);
        const std::string n = std::to_string(k + 1);
        EXPECT_EQ(menu.text("txtAchName" + n).text(), info.title);
        const bool got = info.id == Achievement::FirstWin || info.id == Achievement::FirstPerfect;
        // An earned achievement shows its own icon, and the others share the locked one.
        EXPECT_EQ(menu.image("imgAch" + n).sprite(),
                  resources.Load<engine::Sprite>(got ? info.icon : "UI/ach_locked"));
    }
    // With a panel open the back key belongs to the panel. The same key on the bare menu quits the
    // game, so both the panel and the quit request are checked.
    engine::Input::InjectKeyDown(engine::Key::Escape);
    w.Frames(1);
    EXPECT_FALSE(shown("imgAchievements")) << "the back key closes it, not the game";
    EXPECT_FALSE(w.engine().quitRequested());
    // Below a minute the time is in seconds, and below an hour in minutes only: 600 s gives "10
    // min" with no hours in front.
    EXPECT_EQ(GameMenu::FormatPlayTime(59), "59 s");
    EXPECT_EQ(GameMenu::FormatPlayTime(600), "10 min");

    engine::Application& app = w.engine().app();
    struct Case {
        const char* button;
        bool works;
        const char* notice;
    };
    const Case cases[] = {{"btnShare", true, "Link copied"},
                          {"btnShare", false, "Could not copy the link"},
                          {"btnRate", false, "Could not open the browser"},
                          {"btnPrivate", false, "Could not open the browser"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.works ? " working" : " failing"));
        // A local copy is captured by value because both handlers stay in the application after
        // this pass of the loop ends.
        bool works = c.works;
        app.clipboardWriter = [works](const std::string&) { return works; };
        app.urlOpener = [works](const std::string&) { return works; };
        // The capture is made anew for each case, so a warning from an earlier case cannot satisfy
        // the count.
        engine::LogCapture log;
        ASSERT_TRUE(w.Click(c.button));
        w.Frames(1);
        ASSERT_TRUE(shown("imgNotice"));
        EXPECT_EQ(menu.text("txtNotice").text(), c.notice);
        if (!c.works) {
            EXPECT_GE(log.Count(engine::LogLevel::Warning, "GameMenu: "), 1U) << "with the reason";
        }
        // Waiting just past the notice's time checks that it goes away by itself, and leaves the
        // next case to start with none on the screen.
        w.Advance(GameMenu::kNoticeSeconds + 0.1);
        EXPECT_FALSE(shown("imgNotice"));
    }
}

TEST(MenuButtons, TheBackKeyLeavesFromTheMenuAndGoesBackToItFromPlay) {
    GameTestWorld w;
    w.StartSdk();
    // Play is loaded directly, without passing through the menu, so the back key has to load scene
    // 0 and not merely uncover it.
    w.LoadScene(1);
    engine::Input::InjectKeyPress(engine::Key::Escape);
    w.Frames(2);
    EXPECT_EQ(w.engine().activeSceneIndex(), 0) << "as the menu button of the play screen";
    // Going back to the menu shows the banner exactly once.
    EXPECT_EQ(w.ads().bannersShown, 1);
    EXPECT_FALSE(w.engine().quitRequested());
    w.SkipIntro();
    // The same key now quits, because the active scene is the menu and nothing is open over it.
    engine::Input::InjectKeyPress(engine::Key::Escape);
    w.Frames(1);
    EXPECT_TRUE(w.engine().quitRequested());
}

TEST(MenuButtons, TheSelfAdIconSitsTopRightAndExitOpensTheMoreGamesPanel) {
    GameTestWorld w;
    w.LoadScene(0);
    w.SkipIntro();
    GameMenu& menu = *w.Get("GameMenu").GetComponent<GameMenu>();
    auto* icon = menu.gameObject().GetComponentInChildren<VelSDK::SelfAds::SdkSelfAds>();
    ASSERT_NE(icon, nullptr);
    auto& rect = dynamic_cast<engine::RectTransform&>(icon->transform());
    // Both numbers are taken from the top right corner: the anchor is at (1, 1) and the negative
    // offsets move the icon left and down from there.
    EXPECT_EQ(rect.anchorMin(), engine::Vec2(1, 1));
    EXPECT_EQ(rect.anchoredPosition(), engine::Vec2(-46, -49));
    // The scale changes from frame to frame, so only its upper limit is checked, with a little
    // room for float rounding.
    EXPECT_LE(icon->transform().localScale().x, 0.9F + 1e-5F);  // pulsing below 0.9
    EXPECT_NE(icon->selfAd(), nullptr);

    ASSERT_TRUE(w.Click("btnExit"));
    w.Frames(1);
    auto* more = w.engine().FindObjectOfType<VelSDK::SelfAds::MoreSelfAdsPanel>();
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(more->transform().Find("ImgBg/BtnExit")->gameObject().activeInHierarchy());
    // Closing hides the panel without destroying it: it is no longer found, yet the same pointer
    // is used below when the host opens it again.
    more->BtnClick("BtnClose");
    EXPECT_EQ(w.engine().FindObjectOfType<VelSDK::SelfAds::MoreSelfAdsPanel>(), nullptr);

    HostCall::ShowMoreGames();  // the host's more games: no exit button
    EXPECT_TRUE(more->gameObject().activeInHierarchy());
    // The exit button was visible when the panel came from btnExit, so opening it from the host
    // has to hide it again on the same panel.
    EXPECT_FALSE(more->transform().Find("ImgBg/BtnExit")->gameObject().activeInHierarchy());
}

using gametest::ScreenRect;

TEST(MenuButtons, TheRecordPanelAndTheLoadingScreenCoverTheSelfAdIconAndHideTheBanner) {
    using namespace platform::adnet;
    Sandbox::Reset();
    GameTestWorld w;
    w.LoadScene(0);
    w.SkipIntro();
    // The test creates its own banner, and the second that follows gives the load time to finish.
    // The list of banners then tells whether it is on the screen.
    auto banner = BannerView::Create("menu-banner", AdSize::Banner(), AdPosition::Bottom);
    banner->LoadAd(AdRequest::Builder().Build());
    w.Advance(1);
    ASSERT_EQ(Sandbox::Banners().size(), 1U);
    GameMenu& menu = *w.Get("GameMenu").GetComponent<GameMenu>();
    auto* icon = menu.gameObject().GetComponentInChildren<VelSDK::SelfAds::SdkSelfAds>();
    ASSERT_NE(icon, nullptr);
    // The point is taken once, while the icon is uncovered, and clicked three times: under the
    // record panel, in the open, and under the loading screen.
    const engine::Vec2 iconAt = ScreenRect(icon->gameObject()).center();
    engine::LogCapture log;
    // A click that reaches the icon is recognised by its log line. The count runs through the
    // whole test, so later checks compare with the total so far.
    auto storeOpens = [&] { return log.Count("Download: "); };

    ASSERT_TRUE(w.Click("btnLevel"));
    w.Frames(1);
    ASSERT_TRUE(menu.image("imgRecord").gameObject().activeSelf());
    EXPECT_TRUE(Sandbox::Banners().empty()) << "no banner over the record panel";
    engine::Input::InjectClick(iconAt);
    w.Frames(2);
    EXPECT_EQ(storeOpens(), 0U) << "the icon is under the record panel";
    EXPECT_TRUE(menu.image("imgRecord").gameObject().activeSelf());

    ASSERT_TRUE(w.Click("btnRecordClose"));
    w.Frames(1);
    EXPECT_EQ(Sandbox::Banners().size(), 1U) << "back when the panel closes";
    engine::Input::InjectClick(iconAt);
    w.Frames(2);
    // This click shows that the point really hits the icon, which gives meaning to the checks
    // where nothing opened.
    EXPECT_EQ(storeOpens(), 1U);

    // Play: the loading screen covers the icon and the banner at once.
    ASSERT_TRUE(w.Click("btnPlay"));
    // Only one frame is run, so the loading screen has to cover the menu in the first frame after
    // the click.
    w.Frames(1);
    EXPECT_TRUE(Sandbox::Banners().empty());
    // Siblings are drawn in index order, so the lower index lies underneath.
    EXPECT_LT(icon->transform().GetSiblingIndex(),
              w.Get("GameMenu/Load").transform().GetSiblingIndex())
        << "drawn under the loading screen";
    engine::Input::InjectClick(iconAt);
    w.Frames(1);
    // The total is still the one click from the open menu.
    EXPECT_EQ(storeOpens(), 1U);
    // The banner is destroyed, and a frame run, before the sandbox it is listed in is reset.
    banner->Destroy();
    w.Frames(1);
    Sandbox::Reset();
}

TEST(MenuButtons, TheBrowserNoticeIsDrawnOverTheMoreGamesPanel) {
    GameTestWorld w;
    w.LoadScene(0);
    w.SkipIntro();
    // An opener that always fails makes the store tile raise the notice while the panel is still
    // open.
    w.engine().app().urlOpener = [](const std::string&) { return false; };
    ASSERT_TRUE(w.Click("btnExit"));
    w.Frames(1);
    ASSERT_NE(w.engine().FindObjectOfType<VelSDK::SelfAds::MoreSelfAdsPanel>(), nullptr);
    ASSERT_TRUE(w.Click("BtnGame1"));  // a store tile: no browser opens
    w.Frames(1);
    GameMenu& menu = *w.Get("GameMenu").GetComponent<GameMenu>();
    ASSERT_TRUE(menu.image("imgNotice").gameObject().activeInHierarchy());
    EXPECT_EQ(menu.text("txtNotice").text(), "Could not open the browser");

    auto* render = engine::RenderSystem::current();
    ASSERT_NE(render, nullptr);
    // Being active does not tell which of the two is on top, so a real frame is drawn and one
    // pixel of it read.
    auto frame = render->RenderFrame();
    ASSERT_TRUE(frame);
    // The notice's dark plate, left of its text, where the panel's light parchment is below it.
    const engine::Rect notice = ScreenRect(w.Get("Notices/imgNotice"));
    const engine::Color32 px =
        frame->GetPixel(static_cast<int>(notice.x + 4), static_cast<int>(notice.center().y));
    // A dark pixel means the plate was drawn last. With the light panel over it, red and green
    // would be well above 90.
    EXPECT_LT(px.r, 90);
    EXPECT_LT(px.g, 90);
}

TEST(MenuButtons, TheBackKeyIsTheOpenConsentOrTermsDialogsAndDoesNothingThere) {
    // Opening and finding the dialog are held as functions, so both dialogs go through the same
    // steps, each in a new world.
    struct Case {
        const char* dialog;
        std::function<void()> open;
        std::function<bool(engine::Engine&)> shown;
    };
    const Case cases[] = {
        {"consent", [] { SdkGDPRConsentDialog::Show({"https://a.example/privacy"}, {}); },
         [](engine::Engine& e) { return !e.FindObjectsOfType<SdkGDPRConsentDialog>().empty(); }},
        {"terms",
         [] { TermsOfServiceDialog::Show("https://t.example/terms", "https://t.example/p", {}); },
         [](engine::Engine& e) { return !e.FindObjectsOfType<TermsOfServiceDialog>().empty(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        GameTestWorld w;
        w.StartSdk();
        w.LoadScene(0);
        w.SkipIntro();
        // The default of 1 makes a missing preference count as personalised. The value is read
        // before the dialog opens and compared after the key presses, so a press that stored a
        // choice would show.
        const bool personalised = w.engine().prefs().GetInt("IsAdsPersonalization", 1) == 1;
        c.open();
        w.Frames(1);
        ASSERT_TRUE(c.shown(w.engine()));
        // The key is pressed three times, with frames in between, so that a press which only takes
        // effect later, or on a repeat, is caught as well.
        for (int i = 0; i < 3; ++i) {
            engine::Input::InjectKeyPress(engine::Key::Escape);
            w.Frames(2);
        }
        EXPECT_FALSE(w.engine().quitRequested());
        EXPECT_EQ(w.engine().activeSceneIndex(), 0);
        EXPECT_FALSE(TermsOfServiceDialog::IsTermsOfServiceAccepted()) << "no choice made";
        EXPECT_EQ(w.engine().prefs().GetInt("IsAdsPersonalization", 1) == 1, personalised);
        ASSERT_TRUE(c.shown(w.engine())) << "still open";
        ASSERT_TRUE(w.Click("BtnClose"));
        w.Frames(2);
        ASSERT_FALSE(c.shown(w.engine()));
        // This is the counterpart of the presses above: with the dialog gone, the first press
        // quits, so they were ignored because of the dialog and not because the key did not work.
        engine::Input::InjectKeyPress(engine::Key::Escape);
        w.Frames(1);
        EXPECT_TRUE(w.engine().quitRequested()) << "the menu has the back key again";
    }
}

TEST(MenuLayout, EveryButtonItsLabelAndTheNoticeStayAboveAStandardBannerAtEveryShape) {
    using namespace platform::adnet;
    Sandbox::Reset();
    GameTestWorld w;
    w.LoadScene(0);
    w.SkipIntro();
    auto banner = BannerView::Create("menu-banner", AdSize::Banner(), AdPosition::Bottom);
    banner->LoadAd(AdRequest::Builder().Build());
    w.Advance(1);
    for (auto [width, height] :
         {std::pair{1280, 720}, std::pair{2400, 1080}, std::pair{720, 1280}, std::pair{800, 600}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        // The same world is resized instead of being built again, so the layout and the banner
        // have to follow a change of size while the menu is open.
        w.engine().app().SetScreenSize(width, height);
        w.Frames(1);
        auto shown = Sandbox::Banners();
        ASSERT_EQ(shown.size(), 1U);
        const engine::Rect ad = shown[0].rect;
        EXPECT_NEAR(ad.yMax(), static_cast<float>(height), 1) << "the banner is at the bottom";
        const engine::Rect screen(0, 0, static_cast<float>(width), static_cast<float>(height));
        // Screen y grows downwards, so staying above the banner means ending at or before its top
        // edge: with a banner from 670 to 720, a button may reach 670 at most.
        auto clear = [&](engine::GameObject& go) {
            const engine::Rect r = ScreenRect(go);
            EXPECT_GE(r.x, screen.x) << go.name();
            EXPECT_LE(r.xMax(), screen.xMax()) << go.name();
            EXPECT_GE(r.y, screen.y) << go.name();
            EXPECT_LE(r.yMax(), ad.y) << go.name() << " is under the banner";
        };
        const engine::Rect play = ScreenRect(w.Get("GameMenu/btnPlay"));
        clear(w.Get("GameMenu/btnPlay"));
        clear(w.Get("Notices/imgNotice"));
        // The order from top to bottom is the notice, then Play, then the round buttons, and it is
        // the same at all four shapes.
        EXPECT_LE(ScreenRect(w.Get("Notices/imgNotice")).yMax(), play.y) << "the notice on Play";
        int buttons = 0;
        const engine::Transform& row = w.Get("GameMenu/Buttons").transform();
        for (int i = 0; i < row.childCount(); ++i) {
            engine::GameObject& b = row.GetChild(i)->gameObject();
            clear(b);
            EXPECT_GE(ScreenRect(b).y, play.yMax()) << b.name();
            // Each child is checked by its full rectangle, whether it holds text or not, so a
            // label hanging below its button must clear the banner too.
            for (int k = 0; k < b.transform().childCount(); ++k)
                clear(b.transform().GetChild(k)->gameObject());
            ++buttons;
        }
        // The count keeps the loop honest: an empty row, or one with a button missing, would
        // otherwise pass without a complaint.
        EXPECT_EQ(buttons, 7);
    }
    banner->Destroy();
    w.Frames(1);
    Sandbox::Reset();
}

}  // namespace

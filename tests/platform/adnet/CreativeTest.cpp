// [platform][adnet] the test creatives: drawn above everything, full-screen ads taking every
// pointer event and the back key, banners taking presses only where drawn, the rewarded
// count-down on real time with its early-close question, and how each creative looks.
#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/Time.h"
#include "engine/render/Painter.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/ModalPanel.h"
#include "engine/ui/RectTransform.h"
#include "platform/adnet/CreativeLayer.h"
#include "tests/platform/adnet/SandboxWorld.h"

namespace {

using namespace adnettest;
using Names = std::vector<std::string>;

// A game canvas with a full-screen button under the ads, counting its clicks.
struct GameButton {
    int clicks = 0;
    // The listener captures this, so the object must stay at its address and outlive the last
    // click. Tests that need the game low in the stack pass 10, and one passes 32767.
    explicit GameButton(int order = 32500) {
        auto& rt = engine::RectTransform::Create("GameCanvas");
        rt.gameObject().AddComponent<engine::Canvas>().SetSortingOrder(order);
        rt.gameObject().AddComponent<engine::CanvasScaler>();
        auto& b = engine::RectTransform::Create("GameButton", &rt);
        // Anchors at opposite corners with no extra size stretch the button over the whole canvas,
        // so a click that no ad or dialog takes lands on it wherever it falls.
        b.SetAnchorMin({0, 0});
        b.SetAnchorMax({1, 1});
        b.SetSizeDelta({0, 0});
        b.gameObject().AddComponent<engine::Image>().SetColor(engine::Color(0.2F, 0.5F, 0.2F, 1));
        b.gameObject().AddComponent<engine::Button>().onClick.AddListener([this] { ++clicks; });
    }
};

// GoogleTest builds a new fixture for each test, so the world, its ads and the recorded calls do
// not carry over from one test to the next.
class CreativeTest : public ::testing::Test {
  protected:
    // Requests an ad and runs the world for one second so the load can finish. The record is
    // cleared afterwards, which is why tests using this helper expect lists that begin with
    // "opened" and not "loaded".
    template <class Ad>
    std::shared_ptr<Ad> Loaded(const std::string& unit) {
        auto ad = Request<Ad>(unit, calls);
        w.Run(1);
        calls.Clear();
        return ad;
    }
    // Saves what the screen shows now; with ARROW_ADNET_SHOTS set, also into that folder.
    std::shared_ptr<engine::Texture> Shot(const std::string& name) {
        // Renders without advancing the world, so call Frame or Run first when a change has to
        // show up. A failed render is reported here and the null returned, so callers that read
        // pixels still need their own check.
        auto frame = w.render->RenderFrame();
        EXPECT_TRUE(frame);
        if (const char* dir = std::getenv("ARROW_ADNET_SHOTS"); frame && dir)
            frame->SavePNG(std::filesystem::path(dir) / (name + ".png"));
        return frame;
    }

    SandboxWorld w;
    Calls calls;
};

TEST_F(CreativeTest, AFullScreenAdTakesEveryPointerEventAndTheBackKeyUntilClosed) {
    GameButton game;
    auto ad = Loaded<InterstitialAd>("inter-1");
    ad->Show();
    w.Frame();
    ASSERT_TRUE(Sandbox::FullScreenAd());
    EXPECT_EQ(Sandbox::FullScreenAd()->adUnitId, "inter-1");

    // This click is compared with the one at the same point after the ad has gone: the count stays
    // 0 here and becomes 1 there, so the button was reachable and only the ad stood in the way.
    w.Click({300, 500});
    engine::Input::InjectKeyDown(engine::Key::Space);
    w.Frame();
    EXPECT_EQ(game.clicks, 0);
    EXPECT_TRUE(engine::Input::GetKey(engine::Key::Space));  // other keys are the game's
    engine::Input::InjectKeyUp(engine::Key::Space);

    // Esc is the back key: it closes the interstitial and the game never sees it.
    engine::Input::InjectKeyDown(engine::Key::Escape);
    w.Frame();
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::Key::Escape));
    // The first frame proves that the press is hidden from the game, and this second one gives the
    // close time to take effect before it is checked.
    w.Frame();
    EXPECT_FALSE(Sandbox::FullScreenAd());
    EXPECT_EQ(calls.names(), (Names{"opened", "impression", "paid", "closed"}));
    engine::Input::InjectKeyUp(engine::Key::Escape);

    w.Click({300, 500});
    EXPECT_EQ(game.clicks, 1);
}

TEST_F(CreativeTest, TheInterstitialClosesWithItsCloseButtonOnly) {
    auto ad = Loaded<InterstitialAd>("inter-2");
    ad->Show();
    w.Frame();
    auto close = Sandbox::ControlRect(Sandbox::Control::Close);
    ASSERT_TRUE(close);
    // Screen pixels with y growing downwards: the left edge must lie beyond 1024 and the top edge
    // above 144.
    EXPECT_GT(close->x, 1280 * 0.8F);  // top right
    EXPECT_LT(close->y, 720 * 0.2F);
    // A click in the middle of the ad must neither close it nor add an event. The check after the
    // split press covers both attempts, and the final list shows that nothing extra was reported.
    w.Click({640, 360});
    // Pressed on the button, released elsewhere: no close.
    engine::Input::InjectPointerDown(close->center());
    engine::Input::InjectPointerUp({640, 360});
    w.Frame();
    EXPECT_TRUE(Sandbox::FullScreenAd());
    w.ClickControl(Sandbox::Control::Close);
    EXPECT_FALSE(Sandbox::FullScreenAd());
    EXPECT_EQ(calls.names(), (Names{"opened", "impression", "paid", "closed"}));
}

TEST_F(CreativeTest, ARewardedAdCountsDownOnRealTimeAndRewardsOnlyAtTheEnd) {
    // With 5 seconds set, the 4.5 run below leave 0.5, and another 0.6 pass the end by 0.1. The
    // tolerance of 0.05 leaves room for the frame step.
    Sandbox::SetRewardSeconds(5);
    auto ad = Loaded<RewardedAd>("rew-1");
    // A count-down on scaled time would stand at 5 from here on and fail the checks below.
    engine::Time::SetTimeScale(0);  // the game pauses; the video does not
    ad->Show();
    w.Run(4.5);
    ASSERT_TRUE(Sandbox::FullScreenAd());
    EXPECT_FALSE(Sandbox::FullScreenAd()->rewardEarned);
    EXPECT_NEAR(Sandbox::FullScreenAd()->secondsLeft, 0.5, 0.05);
    EXPECT_EQ(calls.names(), (Names{"opened", "impression", "paid"}));
    w.Run(0.6);
    EXPECT_TRUE(Sandbox::FullScreenAd()->rewardEarned);
    EXPECT_EQ(calls.names().back(), "reward");
    // Once earned, the close button closes at once.
    w.ClickControl(Sandbox::Control::Close);
    EXPECT_FALSE(Sandbox::FullScreenAd());
    EXPECT_EQ(calls.names(), (Names{"opened", "impression", "paid", "reward", "closed"}));
}

TEST_F(CreativeTest, AnEarlyCloseAsksFirstAndForfeitsTheReward) {
    Sandbox::SetRewardSeconds(5);
    auto ad = Loaded<RewardedAd>("rew-2");
    ad->Show();
    w.Run(2);
    // About 3 seconds are left, so this press raises the question instead of closing the ad.
    w.ClickControl(Sandbox::Control::Close);
    ASSERT_TRUE(Sandbox::FullScreenAd());
    EXPECT_TRUE(Sandbox::FullScreenAd()->confirming);
    // While the question is up its own two controls replace the close button, so code that looks
    // for Close must be ready for an empty result.
    EXPECT_FALSE(Sandbox::ControlRect(Sandbox::Control::Close));
    // The video waits while the question is up.
    const double left = Sandbox::FullScreenAd()->secondsLeft;
    // Ten seconds is longer than the rest of the video, so a count-down that kept running would
    // reach its end here. The comparison is exact because the value must not move at all.
    w.Run(10);
    EXPECT_DOUBLE_EQ(Sandbox::FullScreenAd()->secondsLeft, left);

    w.ClickControl(Sandbox::Control::Resume);
    EXPECT_FALSE(Sandbox::FullScreenAd()->confirming);
    // Roughly 2 seconds remain after this, so the back key still meets an unearned reward.
    w.Run(1);
    // The back key asks too; then "Close" gives up the reward.
    engine::Input::InjectKeyPress(engine::Key::Escape);
    w.Frame();
    EXPECT_TRUE(Sandbox::FullScreenAd()->confirming);
    w.ClickControl(Sandbox::Control::ConfirmClose);
    EXPECT_FALSE(Sandbox::FullScreenAd());
    // The list would hold "reward" before "closed" if the early close had paid out.
    EXPECT_EQ(calls.names(), (Names{"opened", "impression", "paid", "closed"}));
}

TEST_F(CreativeTest, ABannerTakesPressesOnlyWhereItIsDrawn) {
    GameButton game(10);
    auto banner = BannerView::Create("ban-1", AdSize::Banner(), AdPosition::Bottom);
    // The record is not cleared after this load, so "loaded" stays at the head of the lists in
    // this test.
    Listen(*banner, calls);
    banner->LoadAd(AdRequest::Builder().Build());
    w.Run(1);
    auto shown = Sandbox::Banners();
    ASSERT_EQ(shown.size(), 1U);
    // 320 x 50 dp at two pixels a dp on 1280 x 720, at the bottom centre.
    EXPECT_NEAR(shown[0].rect.width, 640, 1);
    EXPECT_NEAR(shown[0].rect.height, 100, 1);
    EXPECT_NEAR(shown[0].rect.yMax(), 720, 1);
    EXPECT_NEAR(shown[0].rect.center().x, 640, 1);
    EXPECT_EQ(calls.names(), (Names{"loaded", "paid"}));

    // The banner covers x 320 to 960 and y 620 to 720. Its centre goes to the ad alone, while the
    // later click at y 200 is well above it and reaches the game.
    w.Click(shown[0].rect.center());
    EXPECT_EQ(game.clicks, 0);
    EXPECT_EQ(calls.names(), (Names{"loaded", "paid", "opened", "closed"}));
    w.Click({640, 200});
    EXPECT_EQ(game.clicks, 1);

    banner->Hide();
    w.Frame();
    EXPECT_TRUE(Sandbox::Banners().empty());
    // The spot that the banner took before now belongs to the game, so a hidden banner must give
    // up its presses as well as its picture.
    w.Click(shown[0].rect.center());
    EXPECT_EQ(game.clicks, 2);
    // Hide keeps the loaded ad: Show brings it back with no second LoadAd, whereas Destroy removes
    // it for good.
    banner->Show();
    w.Frame();
    EXPECT_EQ(Sandbox::Banners().size(), 1U);
    banner->Destroy();
    w.Frame();
    EXPECT_TRUE(Sandbox::Banners().empty());
}

// A dialog that asks the player something: a modal canvas on the Dialog layer whose button
// covers the bottom of the screen, where a standard banner sits.
struct BottomDialog {
    int clicks = 0;
    // The struct only refers to the canvas and has no destructor, so letting it go out of scope
    // does not take the dialog off the screen. Close does that by deactivating the object.
    engine::RectTransform& canvas;
    BottomDialog() : canvas(engine::RectTransform::Create("DialogCanvas")) {
        auto& c = canvas.gameObject().AddComponent<engine::Canvas>();
        c.SetLayer(engine::Layer::Dialog);
        canvas.gameObject().AddComponent<engine::CanvasScaler>();
        auto& b = engine::RectTransform::Create("Confirm", &canvas);
        b.SetAnchorMin({0, 0});
        // Anchors count from the bottom, screen pixels from the top: at 1280 x 720 the button
        // fills y 360 to 720, which includes the points at 600 and 680 that the tests press and
        // sample.
        b.SetAnchorMax({1, 0.5F});
        b.SetSizeDelta({0, 0});
        // Opaque white lets a test recognise the dialog by a red channel of 255.
        b.gameObject().AddComponent<engine::Image>().SetColor(engine::Color(1, 1, 1, 1));
        b.gameObject().AddComponent<engine::Button>().onClick.AddListener([this] { ++clicks; });
        canvas.gameObject().AddComponent<engine::ModalPanel>();
    }
    void Close() { canvas.gameObject().SetActive(false); }
};

// The dialog is up before the banner loads, so the load finishes unseen. Payment must wait for the
// first moment the banner is really shown, not for the load.
TEST_F(CreativeTest, ABannerUnderADialogIsHiddenAndUnpaidKeepsItsLoadAndComesBackAfter) {
    GameButton game(10);
    BottomDialog dialog;
    auto banner = BannerView::Create("ban-1", AdSize::Banner(), AdPosition::Bottom);
    Listen(*banner, calls);
    banner->LoadAd(AdRequest::Builder().Build());
    w.Run(1);
    EXPECT_EQ(calls.names(), (Names{"loaded"})) << "not seen, so not paid";
    EXPECT_TRUE(Sandbox::Banners().empty());
    auto frame = Shot("banner-under-dialog");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetPixel(640, 680).r, 255) << "the dialog is drawn where the banner sits";

    w.Click({640, 680});  // the middle of the banner's strip
    EXPECT_EQ(dialog.clicks, 1);
    EXPECT_EQ(calls.names(), (Names{"loaded"}));
    // The press goes to the dialog alone; it must not fall through to the game button, which also
    // covers this point.
    EXPECT_EQ(game.clicks, 0);

    dialog.Close();
    w.Run(1);
    auto shown = Sandbox::Banners();
    ASSERT_EQ(shown.size(), 1U) << "back, without a new load";
    // The banner is 100 pixels high and ends at 720, so its centre is 670.
    EXPECT_NEAR(shown[0].rect.center().y, 670, 1);
    EXPECT_EQ(calls.names(), (Names{"loaded", "paid"}));
    w.Click(shown[0].rect.center());
    EXPECT_EQ(calls.names(), (Names{"loaded", "paid", "opened", "closed"}));
    EXPECT_EQ(dialog.clicks, 1);
}

TEST_F(CreativeTest, ADialogIsDrawnAndPressedOverAFullScreenAd) {
    auto ad = Loaded<InterstitialAd>("inter-1");
    ad->Show();
    w.Frame();
    ASSERT_TRUE(Sandbox::FullScreenAd());
    // Created after the ad is already showing, so the dialog has to rise above an ad that was
    // there first.
    BottomDialog dialog;
    w.Frame();
    auto frame = Shot("dialog-over-interstitial");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetPixel(640, 600).r, 255);
    w.Click({640, 600});
    EXPECT_EQ(dialog.clicks, 1);
    // Esc belongs to the dialog on top, not to the ad below it.
    engine::Input::InjectKeyPress(engine::Key::Escape);
    w.Frame();
    // Two frames are the same wait that closes the ad further down, so a close that merely came
    // late would be caught here too.
    w.Frame();
    EXPECT_TRUE(Sandbox::FullScreenAd());
    dialog.Close();
    engine::Input::InjectKeyPress(engine::Key::Escape);
    w.Frame();
    w.Frame();
    EXPECT_FALSE(Sandbox::FullScreenAd());
}

TEST_F(CreativeTest, BannersSitAtTheirPositions) {
    struct Case {
        AdPosition position;
        float cx, cy;  // expected centre, screen pixels
    };
    // Half sizes are the distance from a screen edge to the centre of a banner touching it: h is
    // 250 and wd is 300, so BottomRight expects 980, 470.
    const float h = 500 / 2.0F, wd = 600 / 2.0F;  // 300 x 250 dp at 2 px/dp, halved
    for (const Case& c :
         {Case{AdPosition::Top, 640, h}, Case{AdPosition::TopLeft, wd, h},
          Case{AdPosition::BottomRight, 1280 - wd, 720 - h}, Case{AdPosition::Center, 640, 360}}) {
        auto view = BannerView::Create("mrec", AdSize::MediumRectangle(), c.position);
        view->LoadAd(AdRequest::Builder().Build());
        w.Run(1);
        auto shown = Sandbox::Banners();
        ASSERT_EQ(shown.size(), 1U);
        EXPECT_NEAR(shown[0].rect.center().x, c.cx, 1);
        EXPECT_NEAR(shown[0].rect.center().y, c.cy, 1);
        // Each pass must remove its banner and run a frame, or the next pass would find two and
        // fail the count.
        view->Destroy();
        w.Frame();
    }
}

TEST_F(CreativeTest, CreativesAreDrawnAboveEveryCanvas) {
    GameButton game(32767);  // a game canvas at the highest order there is
    // Taken before any ad exists, this is the reference for the pixel comparisons below.
    auto before = Shot("game");
    auto banner =
        BannerView::Create("sandbox-app~0000000000/banner", AdSize::Banner(), AdPosition::Bottom);
    banner->LoadAd(AdRequest::Builder().Build());
    w.Run(1);
    auto withBanner = Shot("banner");
    ASSERT_TRUE(before && withBanner);
    // Inside the banner the picture changed; far above it, it did not.
    EXPECT_NE(withBanner->GetPixel(640, 680), before->GetPixel(640, 680));
    EXPECT_EQ(withBanner->GetPixel(640, 100), before->GetPixel(640, 100));
    banner->Destroy();
    auto mrec = BannerView::Create("sandbox-app~0000000000/banner", AdSize::MediumRectangle(),
                                   AdPosition::Center);
    mrec->LoadAd(AdRequest::Builder().Build());
    w.Run(1);
    // Apart from the check that a frame was rendered, this shot and the two rewarded ones below
    // are there to be looked at.
    Shot("medium-rectangle");
    mrec->Destroy();

    auto inter = Loaded<InterstitialAd>("sandbox-app~0000000000/interstitial");
    inter->Show();
    w.Frame();
    auto full = Shot("interstitial");
    // The banner left this same point unchanged; the full-screen ad must cover it.
    EXPECT_NE(full->GetPixel(640, 100), before->GetPixel(640, 100));
    w.ClickControl(Sandbox::Control::Close);

    Sandbox::SetRewardSeconds(5);
    auto rewarded = Loaded<RewardedAd>("sandbox-app~0000000000/rewarded");
    rewarded->Show();
    // 3.5 of the 5 seconds remain, so the Close press below brings up the question for the last
    // shot.
    w.Run(1.5);
    Shot("rewarded");
    w.ClickControl(Sandbox::Control::Close);
    Shot("rewarded-confirm");
}

TEST(CreativeSizes, ControlsStayOnScreenAtEveryWindowSize) {
    for (auto [wd, ht] : {std::pair{800, 600}, std::pair{720, 1280}, std::pair{2400, 1080}}) {
        // The screen size is fixed when the world is built, so each size gets a world of its own
        // instead of the fixture's.
        SandboxWorld w(wd, ht);
        auto ad = RewardedAd::Create("sandbox-app~0000000000/rewarded");
        ad->LoadAd(AdRequest::Builder().Build());
        w.Run(1);
        ad->Show();
        w.Run(1);
        auto close = Sandbox::ControlRect(Sandbox::Control::Close);
        ASSERT_TRUE(close);
        EXPECT_GE(close->x, 0);
        EXPECT_LE(close->xMax(), static_cast<float>(wd));
        EXPECT_GE(close->y, 0);
        const std::string size = std::to_string(wd) + "x" + std::to_string(ht);
        auto frame = w.render->RenderFrame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->width(), wd);
        if (const char* dir = std::getenv("ARROW_ADNET_SHOTS"))
            frame->SavePNG(std::filesystem::path(dir) / ("rewarded-" + size + ".png"));
        // The reward length is left at its default here. The test needs it to be longer than the
        // second just run, otherwise Close would end the ad and the two question controls would
        // not be found.
        w.ClickControl(Sandbox::Control::Close);
        auto resume = Sandbox::ControlRect(Sandbox::Control::Resume);
        auto quit = Sandbox::ControlRect(Sandbox::Control::ConfirmClose);
        ASSERT_TRUE(resume && quit);
        EXPECT_GE(resume->x, 0);
        EXPECT_LE(quit->xMax(), static_cast<float>(wd));
        if (const char* dir = std::getenv("ARROW_ADNET_SHOTS"))
            w.render->RenderFrame()->SavePNG(std::filesystem::path(dir) /
                                             ("confirm-" + size + ".png"));
        w.ClickControl(Sandbox::Control::ConfirmClose);
        EXPECT_FALSE(Sandbox::FullScreenAd());
    }
}

// The largest difference of one channel between two frames of the same size.
int MaxDifference(const engine::Texture& a, const engine::Texture& b) {
    // 256 is one more than two 8-bit channels can differ by, so frames of unequal size fail
    // whatever limit the caller sets.
    if (a.width() != b.width() || a.height() != b.height()) return 256;
    int most = 0;
    for (size_t i = 0; i < a.pixels().size(); ++i)
        most = std::max(most, std::abs(a.pixels()[i] - b.pixels()[i]));
    return most;
}

TEST(CreativeBanner, AShownBannerIsOnePictureThatLooksLikeItsTreeAndFollowsTheScreen) {
    for (AdSize size : {AdSize::Banner(), AdSize::MediumRectangle()}) {
        SCOPED_TRACE(size.width);
        SandboxWorld w;
        GameButton game(10);  // under the banner's see-through corners
        // The layer belongs to the current world, so it is fetched again in each pass, after that
        // pass has built its world.
        CreativeLayer& layer = *CreativeLayer::current();
        auto banner = BannerView::Create("sandbox-app~0000000000/banner", size, AdPosition::Bottom);
        banner->LoadAd(AdRequest::Builder().Build());
        w.Run(1);
        ASSERT_EQ(Sandbox::Banners().size(), 1U);
        // Reads the painter's count for the latest render, so call it straight after the
        // RenderFrame that is to be measured.
        auto drawCalls = [&] { return w.render->painter()->drawCalls(); };

        banner->Hide();
        w.Frame();
        w.render->RenderFrame();
        // The cost of the scene with the banner hidden. It is measured once at 1280 x 720 and
        // compared at the other size as well, so the rest of the scene must cost the same number
        // of draws at both.
        const int without = drawCalls();
        banner->Show();
        w.Frame();
        // The screen the game sees changes shape and back: the banner moves and scales with it.
        for (auto [wd, ht] : {std::pair{1280, 720}, std::pair{900, 700}, std::pair{1280, 720}}) {
            SCOPED_TRACE(std::to_string(wd) + "x" + std::to_string(ht));
            w.world->app().SetScreenSize(wd, ht);
            w.Frame();
            // With pictures off, the banner's tree is drawn directly and gives the reference
            // image. Switching them on again makes the next render build the picture and the one
            // after it reuse it, which is the render whose draw calls are counted.
            layer.SetBannerPictures(false);
            auto tree = w.render->RenderFrame();
            layer.SetBannerPictures(true);
            auto first = w.render->RenderFrame();  // pictured now
            auto picture = w.render->RenderFrame();
            EXPECT_EQ(drawCalls(), without + 1) << "one quad a frame";
            ASSERT_TRUE(tree && first && picture);
            // A difference of up to 2 in a channel passes, so small rounding differences between
            // the two ways of drawing do not fail the test.
            EXPECT_LE(MaxDifference(*tree, *first), 2);
            EXPECT_LE(MaxDifference(*tree, *picture), 2);
        }
        banner->Destroy();
        w.Frame();
    }
}

}  // namespace

// White pixels of the close button's glyph, mirrored left to right: an X is its own mirror
// image, a door with an arrow leaving it (read as "quit the game") is not.
TEST_F(CreativeTest, TheCloseButtonOfAFullScreenAdShowsAnX) {
    for (const char* unit :
         {"sandbox-app~0000000000/interstitial", "sandbox-app~0000000000/rewarded"}) {
        SCOPED_TRACE(unit);
        // Keeps either type of ad alive after its branch ends. A shared_ptr to void still destroys
        // the object as its real type.
        std::shared_ptr<void> ad;
        if (std::string(unit).ends_with("interstitial")) {
            auto inter = Loaded<InterstitialAd>(unit);
            inter->Show();
            ad = inter;
        } else {
            auto rewarded = Loaded<RewardedAd>(unit);
            rewarded->Show();
            ad = rewarded;
        }
        w.Frame();
        auto close = Sandbox::ControlRect(Sandbox::Control::Close);
        ASSERT_TRUE(close);
        auto frame = w.render->RenderFrame();
        ASSERT_TRUE(frame);
        // The middle half of the button: the glyph, not the gloss on the button's rim. Pixel x
        // mirrors to 2 * centre - 1 - x.
        float cx = close->center().x;
        int cy = static_cast<int>(close->center().y);
        // A quarter of the width on each side makes the middle half: a button 80 wide gives 20, so
        // 20 column pairs over 41 rows are compared.
        int half = static_cast<int>(close->width / 4);
        auto white = [&](int x, int y) {
            engine::Color32 c = frame->GetPixel(x, y);
            return c.r > 225 && c.g > 225 && c.b > 225;
        };
        int glyph = 0, unmatched = 0;
        for (int y = cy - half; y <= cy + half; ++y)
            for (int x = static_cast<int>(cx) - half; x < static_cast<int>(cx); ++x) {
                bool left = white(x, y);
                bool right = white(static_cast<int>(std::lround(2 * cx - 1 - x)), y);
                // A pair adds 0, 1 or 2 white pixels to glyph but at most 1 to unmatched.
                glyph += left + right;
                unmatched += left != right;
            }
        // Without this floor, a button with no glyph would have nothing to mismatch, and the
        // symmetry check alone would say little about it.
        EXPECT_GT(glyph, half * 4) << "no glyph on the close button";
        // Fewer than one mismatch for every five white pixels: with 200 white, 39 unmatched pairs
        // pass and 40 fail. An X with slightly uneven edges stays below that.
        EXPECT_LT(unmatched * 5, glyph) << unmatched << " of " << glyph << " glyph pixels";
        w.ClickControl(Sandbox::Control::Close);
        // The interstitial is gone after Close, but the rewarded ad has barely started and asks
        // first, so only that one needs the second click.
        if (Sandbox::FullScreenAd()) w.ClickControl(Sandbox::Control::ConfirmClose);
        EXPECT_FALSE(Sandbox::FullScreenAd());
    }
}

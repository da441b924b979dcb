// [Game][TargetView] the apple stays readable at every window shape and level: drawn at least
// 12 pixels across, in the main view or in the close-up of the target, which keeps clear of the
// play screen's buttons and of the target itself.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/GameMgr.h"
#include "game/TargetView.h"
#include "tests/game/GameTestWorld.h"

namespace {

using engine::Rect;
using engine::Vec3;
using gametest::GameTestWorld;

using gametest::ScreenRect;

// The comparisons are strict, so rectangles that merely share an edge don't count: with one ending
// at x = 10 and the other starting there, 10 < 10 fails.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

// Width in pixels of the apple-red run of pixels found around `at` (within `reach` pixels) in
// `clip`: what the player actually sees of the apple there.
int RedWidth(const engine::Texture& frame, engine::Vec2 at, float reach, const Rect& clip) {
    // The search window is cut to the clip, whose far edge is exclusive. With a clip 320 wide, a
    // centre at x = 315 and a reach of 12, columns 303 to 319 are scanned.
    const int x0 = static_cast<int>(std::max(clip.x, at.x - reach));
    const int x1 = static_cast<int>(std::min(clip.xMax() - 1, at.x + reach));
    const int y0 = static_cast<int>(std::max(clip.y, at.y - reach));
    const int y1 = static_cast<int>(std::min(clip.yMax() - 1, at.y + reach));
    // Inverted start values mark "nothing found": without a red pixel hi stays below lo and the
    // width is 0.
    int lo = 1 << 30, hi = -1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const engine::Color32 c = frame.GetPixel(x, y);
            // Tracks the leftmost and rightmost red columns over all scanned rows, gaps included,
            // so other red things inside the window would widen the result. Columns 100 to 111
            // give 12.
            if (c.r > 170 && c.g < 90 && c.b < 90) lo = std::min(lo, x), hi = std::max(hi, x);
        }
    return hi < lo ? 0 : hi - lo + 1;
}

TEST(TargetView, TheAppleIsDrawnAtLeastTwelvePixelsAcrossAtEveryShapeAndLevel) {
    struct Shape {
        int width, height;
    };
    for (Shape shape : {Shape{1280, 720}, Shape{2400, 1080}, Shape{720, 1280}, Shape{800, 600}}) {
        // Each shape gets its own world, destroyed before the next is built, while the three
        // levels share one and run in rising order.
        GameTestWorld w(shape.width, shape.height);
        // Only the frames looked at are drawn.
        engine::RenderSystem::current()->SetDrawOnDemand(true);
        w.LoadScene(1);
        for (int level : {1, 10, 30}) {
            SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height) +
                         " level " + std::to_string(level));
            GameMgr& mgr = *GameMgr::Instance();
            if (level > 1) {
                // Stores 8 for level 10 and 28 for level 30, then lets NextLevel make the change,
                // so the game's own level switch runs. Level 1 is taken as the scene loads it.
                mgr.currentLevel = level - 2;
                mgr.NextLevel();
            }
            // Steps 42 frames (0.7 * 60), so the view is measured some time after the level starts
            // and not on its first frame.
            w.Advance(0.7);
            auto* view = w.Get("TargetCamera").GetComponent<TargetView>();
            ASSERT_NE(view, nullptr);
            engine::Camera* main = engine::Camera::main();
            ASSERT_EQ(main->gameObject().name(), "MainCamera") << "the close-up is not the main";
            // No frame is stepped between this drawing and the projections below, so the computed
            // apple positions match the pixels.
            auto frame = engine::RenderSystem::current()->RenderFrame();
            ASSERT_NE(frame, nullptr);
            const Vec3 apple = w.Get("People/Torso/Head/apple").transform().position();
            const Rect screen(0, 0, static_cast<float>(shape.width),
                              static_cast<float>(shape.height));
            const Vec3 inMain = main->WorldToScreenPoint(apple);
            // The reach is at least 6 pixels, so a tiny apple is still searched for across about
            // 13 columns around its projected centre.
            const int mainWidth = RedWidth(*frame, {inMain.x, inMain.y},
                                           std::max(6.0F, view->mainAppleSize()), screen);
            int best = mainWidth;
            if (view->shown()) {
                const Rect inset = view->inset();
                const Vec3 inInset =
                    w.Get("TargetCamera").GetComponent<engine::Camera>()->WorldToScreenPoint(apple);
                // Checked before measuring, because the scan is clipped to the inset and centred
                // on this point.
                ASSERT_TRUE(inset.Contains({inInset.x, inInset.y})) << "the apple is in it";
                best = std::max(
                    best, RedWidth(*frame, {inInset.x, inInset.y}, TargetView::kShownApple, inset));
                // The inset must not cover the apple's place in the main view, even though it
                // shows the apple itself.
                EXPECT_FALSE(inset.Contains({inMain.x, inMain.y})) << "it hides the apple";
                EXPECT_GE(inset.x, 0);
                EXPECT_LE(inset.xMax(), screen.xMax());
                EXPECT_LE(inset.yMax(), screen.yMax());
                for (const char* hud : {"GamePlay/LevelBox", "GamePlay/DistanceBox",
                                        "GamePlay/btnSound", "GamePlay/txtSound",
                                        "GamePlay/btnBack1", "GamePlay/btnBack1/btnBack1Caption"})
                    EXPECT_FALSE(Overlap(inset, ScreenRect(w.Get(hud)))) << hud;
            } else {
                // Without a close-up the main view has to do alone. The 4 pixels are slack between
                // the measured red run and the nominal size.
                EXPECT_GE(mainWidth, TargetView::kReadableApple - 4) << "large enough alone";
            }
            // Holds for the better of the two views, so a small apple in the main view passes if
            // the close-up makes up for it.
            EXPECT_GE(best, 12);
            // Makes sure the close-up checks above really run at least once for each shape.
            if (level == 30) {
                EXPECT_TRUE(view->shown()) << "far away it always needs one";
            }
        }
    }
}

}  // namespace

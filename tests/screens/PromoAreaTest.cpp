// [Screens][PromoArea] in play the cross-promotion buttons stand behind the archer: never over
// the HUD, the target's close-up or the archer, and never where a press would aim (right of
// the bow, or below the ground).
#include <algorithm>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/GameMgr.h"
#include "game/TargetView.h"
#include "legacy/WLTAds.h"
#include "screens/MenuLayout.h"
#include "tests/game/GameTestWorld.h"

namespace {

using engine::Rect;
using gametest::GameTestWorld;

using gametest::ScreenRect;

// Lays out the play scene at four window sizes and two levels, then checks where the promotion
// buttons landed, all in screen rectangles. Each size starts from a reset WLTAds and a fresh world
// whose ad list is written to disk before the scenes load; one frame is then drawn and
// buttonsDrawn is compared with the bow, the ground, the archer and the HUD. OverlapArea returns 0
// for rectangles that only touch, and tests both sides before multiplying: gaps of -2 and -3 would
// otherwise give an area of 6.
float OverlapArea(const Rect& a, const Rect& b) {
    const float w = std::min(a.xMax(), b.xMax()) - std::max(a.x, b.x);
    const float h = std::min(a.yMax(), b.yMax()) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

TEST(PromoArea, InPlayThePromotionButtonsStayBehindTheArcherClearOfTheHudAndTheAim) {
    for (auto [width, height] :
         {std::pair{1280, 720}, std::pair{2400, 1080}, std::pair{720, 1280}, std::pair{800, 600}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        WLTAds::ResetForTests();
        GameTestWorld w(width, height);
        // Only the frames looked at are drawn.
        engine::RenderSystem::current()->SetDrawOnDemand(true);
        // The folder has to exist first: an ofstream does not create directories and would fail
        // without a word.
        std::filesystem::create_directories(w.world().dataDir());
        std::string ads;
        for (const char* p : {"com.a", "com.b", "com.c"})
            ads += std::string("<ad><adtype>0</adtype><name>") + p + "</name><package>" + p +
                   "</package><img></img><filename>" + p + ".png</filename></ad>";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the scenes load.
        std::ofstream(w.world().dataDir() / "WL.wat")
            << "<game><id>7</id><MenuShowPos>25,25</MenuShowPos><ads>" << ads << "</ads></game>";
        w.LoadScene(0);
        w.SkipIntro();
        w.LoadScene(1);
        for (int level : {1, 30}) {
            SCOPED_TRACE("level " + std::to_string(level));
            if (level > 1) {
                // currentLevel counts from 0 and NextLevel adds one, so for level 30 it is set to
                // 28, shown as 29, and the step leads to shown 30.
                GameMgr::Instance()->currentLevel = level - 2;
                GameMgr::Instance()->NextLevel();
            }
            w.Advance(0.7);
            // With drawing on demand the frames of Advance leave no picture, so this one is drawn
            // before the button rectangles are read.
            engine::RenderSystem::current()->RenderFrame();
            ASSERT_TRUE(WLTAds::wltAds);
            const auto& drawn = WLTAds::wltAds->buttonsDrawn();
            EXPECT_EQ(drawn.size(), 3U) << "all three find a place";
            const engine::Camera& cam = *engine::Camera::main();
            const float bowX = cam.WorldToScreenPoint(w.Get("Archer/Bow").transform().position()).x;
            const float groundY = cam.WorldToScreenPoint({0, -2.5F, 0}).y;
            const Rect archer = MenuLayout::ScreenBoundsOf(w.Get("Archer").transform());
            auto* view = w.Get("TargetCamera").GetComponent<TargetView>();
            for (const Rect& b : drawn) {
                // Either half is enough: a button may reach past the bow only if it starts at or
                // beyond the ground line.
                EXPECT_TRUE(b.xMax() <= bowX || b.y >= groundY)
                    << "right of the bow and above the ground is where one aims";
                EXPECT_GE(b.x, 0);
                EXPECT_GE(b.y, 0);
                // The archer's bounds are a plain rectangle, so a tenth of the button may cross
                // them: 1000 square pixels for a button of 100 by 100.
                EXPECT_LE(OverlapArea(b, archer), 0.1F * b.width * b.height) << "on the archer";
                if (view->shown()) {
                    EXPECT_EQ(OverlapArea(b, view->inset()), 0);
                }
                for (const char* hud : {"GamePlay/LevelBox", "GamePlay/DistanceBox",
                                        "GamePlay/btnSound", "GamePlay/txtSound",
                                        "GamePlay/btnBack1", "GamePlay/btnBack1/btnBack1Caption"})
                    EXPECT_EQ(OverlapArea(b, ScreenRect(w.Get(hud))), 0) << hud;
            }
        }
        WLTAds::ResetForTests();
    }
}

}  // namespace

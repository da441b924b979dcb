// [Screens][MenuLayout] at every window shape nothing on the menu overlaps: the round buttons,
// their captions as drawn (the longest, "SOUND OFF", included), the play button, the logo and
// the hero in the world behind the menu; in portrait the buttons form a grid above the hero.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/Painter.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "screens/MenuLayout.h"
#include "tests/game/GameTestWorld.h"

namespace {

using engine::Rect;
using gametest::GameTestWorld;

using gametest::ScreenRect;

// The part of a caption's rectangle its text covers (centred, on one line).
Rect DrawnText(engine::GameObject& go) {
    // The text is taken to sit in the middle of this box, so its size is measured on its own and
    // laid around the box's centre. The result can be smaller than the box, and also larger where
    // the text spills out of it.
    const Rect box = ScreenRect(go);
    auto* text = go.GetComponent<engine::Text>();
    // Font size and outline are in canvas units while the screen rectangles are in pixels, so both
    // are multiplied by the root canvas's scale. A size of 30 at a scale of 1.5 is measured at 45
    // pixels.
    const float scale = go.GetComponentInParent<engine::Canvas>()->rootCanvas().scaleFactor();
    engine::TextStyle style;
    style.pixelSize = static_cast<int>(std::lround(static_cast<float>(text->fontSize()) * scale));
    style.bold = text->bold();
    style.outlinePixels = static_cast<int>(std::lround(text->outlineWidth() * scale));
    const engine::Vec2 size =
        engine::RenderSystem::current()->painter()->MeasureText(text->text(), style, 0);
    return {box.center().x - size.x / 2, box.center().y - size.y / 2, size.x, size.y};
}

// The comparisons are strict, so rectangles that only touch do not overlap: with one spanning 0 to
// 10 and the other 10 to 20, the test 10 < 10 fails.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

TEST(MenuLayout, NothingOnTheMenuOverlapsAtEveryShape) {
    for (auto [width, height] :
         {std::pair{1280, 720}, std::pair{2400, 1080}, std::pair{720, 1280}, std::pair{800, 600}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        GameTestWorld w(width, height);
        w.LoadScene(0);
        w.SkipIntro();
        // The longest caption is put in before the frame runs, so the rectangles below are read
        // with it in place.
        w.Get("GameMenu/Buttons/btnSound/txtSound")
            .GetComponent<engine::Text>()
            ->SetText("SOUND OFF");
        w.Frames(1);
        // The name goes with each rectangle for the failure messages, and to single out the hero
        // below.
        std::vector<std::pair<std::string, Rect>> parts;
        const engine::Transform& row = w.Get("GameMenu/Buttons").transform();
        for (int i = 0; i < row.childCount(); ++i) {
            engine::GameObject& b = row.GetChild(i)->gameObject();
            parts.emplace_back(b.name(), ScreenRect(b));
            for (int k = 0; k < b.transform().childCount(); ++k) {
                engine::GameObject& c = b.transform().GetChild(k)->gameObject();
                // Only children with text are added, measured as drawn. A button and its own
                // caption are separate entries, so they may not overlap each other either.
                if (c.GetComponent<engine::Text>()) parts.emplace_back(c.name(), DrawnText(c));
            }
        }
        parts.emplace_back("btnPlay", ScreenRect(w.Get("GameMenu/btnPlay")));
        parts.emplace_back("Logo", ScreenRect(w.Get("GameMenu/Logo")));
        const Rect hero = w.Get("GameMenu").GetComponent<MenuLayout>()->HeroScreenRect();
        // An empty rectangle at the origin would pass every overlap check below, because no part
        // that starts at 0 or further right lies left of its edge.
        ASSERT_GT(hero.width, 0);
        parts.emplace_back("the hero", hero);
        const Rect screen(0, 0, static_cast<float>(width), static_cast<float>(height));
        for (size_t i = 0; i < parts.size(); ++i) {
            const Rect& r = parts[i].second;
            // The hero belongs to the world behind the menu and may reach past the sides of the
            // screen; the other parts may not. The top edge holds for the hero too.
            if (parts[i].first != "the hero") {
                EXPECT_GE(r.x, screen.x) << parts[i].first;
                EXPECT_LE(r.xMax(), screen.xMax()) << parts[i].first;
            }
            EXPECT_GE(r.y, screen.y) << parts[i].first << " is on the screen";
            // Starting at i + 1 compares each pair once and no part with itself.
            for (size_t k = i + 1; k < parts.size(); ++k)
                EXPECT_FALSE(Overlap(r, parts[k].second))
                    << parts[i].first << " overlaps " << parts[k].first;
        }
        if (height > width) {
            // Two rows of round buttons.
            std::vector<float> rows;
            for (int i = 0; i < row.childCount(); ++i) {
                const float y = ScreenRect(row.GetChild(i)->gameObject()).center().y;
                // Centres less than one pixel apart count as the same row, so rounding does not
                // split one: 900, 900.4 and 1010 give two rows.
                if (std::none_of(rows.begin(), rows.end(),
                                 [y](float r) { return std::fabs(r - y) < 1; }))
                    rows.push_back(y);
            }
            EXPECT_EQ(rows.size(), 2U);
        }
    }
}

}  // namespace

// In play the HUD's boxes and round buttons keep clear of each other at every shape, a phone
// upright (412x915 at 2.625 pixels a point) and on its side included.
TEST(HudLayout, TheBoxesAndButtonsOfPlayNeverOverlap) {
    // The last two shapes are the phone of the comment above: 412 x 2.625 = 1081.5 and 915 x 2.625
    // = 2401.9, cut to whole pixels.
    for (auto [width, height] :
         {std::pair{1280, 720}, std::pair{2400, 1080}, std::pair{720, 1280}, std::pair{800, 600},
          std::pair{1081, 2401}, std::pair{2401, 1081}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        GameTestWorld w(width, height);
        w.LoadScene(1);
        w.Frames(2);
        std::vector<std::pair<std::string, Rect>> parts;
        // Here the whole rectangle of txtSound counts, not just its drawn text as in the menu
        // test, which is why the caption's wording does not matter.
        for (const char* name : {"LevelBox", "DistanceBox", "btnSound", "txtSound", "btnBack1"})
            parts.emplace_back(name, ScreenRect(w.Get(std::string("GamePlay/") + name)));
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_GE(parts[i].second.x, 0) << parts[i].first;
            EXPECT_LE(parts[i].second.xMax(), static_cast<float>(width)) << parts[i].first;
            for (size_t k = i + 1; k < parts.size(); ++k)
                EXPECT_FALSE(Overlap(parts[i].second, parts[k].second))
                    << parts[i].first << " overlaps " << parts[k].first;
        }
    }
}

// [Render][Text] font lookup, alignment and wrapping in a rectangle, and the text cache.
#include <filesystem>
#include <vector>

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "engine/render/FontLibrary.h"
#include "tests/engine/render/RenderTestWorld.h"

namespace {

using namespace rendertest;
using engine::Rect;
using engine::TextAnchor;
using engine::TextStyle;

// Columns of `t` inside `box` holding a lit (non-black) pixel: first and last, or -1.
std::pair<int, int> LitColumns(const engine::Texture& t, const Rect& box) {
    // Both stay -1 when nothing is lit. Columns are scanned from left to right, so the first lit
    // one sets first and each later one moves last; the tolerance of 40 keeps faint glyph edges
    // from counting as lit.
    int first = -1, last = -1;
    for (int x = static_cast<int>(box.x); x < static_cast<int>(box.xMax()); ++x)
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.yMax()); ++y)
            if (!Near(t.GetPixel(x, y), kBlack, 40)) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

class TextTest : public ::testing::Test {
  protected:
    TextTest() : w(400, 200) {}
    RenderTestWorld w;
};

TEST_F(TextTest, TextSitsInItsRectangleAsAlignedAndWraps) {
    TextStyle style;
    style.pixelSize = 20;
    const Rect box(50, 20, 300, 60);
    TextAnchor align = TextAnchor::UpperLeft;
    // The pass runs in each frame and holds references to locals, so changing align takes effect
    // in the next frame, and no frame may be drawn once the test body has returned.
    w.render().AddPass(0, [&](engine::Painter& p) {
        style.alignment = align;
        p.DrawText("Hello", style, box);
    });
    auto f = w.Frame();
    auto [l0, l1] = LitColumns(*f, box);
    // Also fails on -1, so it proves that some text was drawn.
    ASSERT_GE(l0, 50);
    EXPECT_LT(l0, 55);
    EXPECT_LT(l1, 150);
    EXPECT_EQ(LitColumns(*f, Rect(0, 0, 50, 200)).first, -1) << "nothing left of the box";

    align = TextAnchor::MiddleRight;
    f = w.Frame();
    auto [r0, r1] = LitColumns(*f, box);
    // The box ends at x = 50 + 300 = 350, so right-aligned text must finish within its last 10
    // pixels.
    EXPECT_GT(r0, 250);
    EXPECT_LE(r1, 350);
    EXPECT_GT(r1, 340);

    // Wrapping: the same words take more lines in a narrow box.
    engine::Painter& p = *w.render().painter();
    // A width of 0 means no wrapping, which makes wide.y the height of a single line.
    engine::Vec2 wide = p.MeasureText("one two three four five", style, 0);
    engine::Vec2 narrow = p.MeasureText("one two three four five", style, 80);
    EXPECT_LE(narrow.x, 80);
    EXPECT_GE(narrow.y, 3 * wide.y - 1);
}

TEST_F(TextTest, UnchangedTextIsNotRasterisedAgain) {
    TextStyle style;
    std::string label = "Level 3";
    w.render().AddPass(0, [&](engine::Painter& p) {
        // Ten draws of the same text and style at different heights share one rasterised picture,
        // so position isn't part of what makes a text new.
        for (int i = 0; i < 10; ++i)
            p.DrawText(label, style, Rect(0, static_cast<float>(i * 18), 200, 18));
    });
    w.Frame();
    EXPECT_EQ(w.render().painter()->textRasterised(), 1);
    w.Frame();
    // The counter covers the last frame only, so a frame served from the cache reads 0.
    EXPECT_EQ(w.render().painter()->textRasterised(), 0);
    label = "Level 4";
    w.Frame();
    EXPECT_EQ(w.render().painter()->textRasterised(), 1);
}

TEST_F(TextTest, TheFontsAreReadFromTheAssetsOnly) {
    auto paths = engine::FontLibrary::SearchPath(w->config().assetsDir, false);
    EXPECT_EQ(paths, std::vector<std::filesystem::path>{w->config().assetsDir /
                                                        "Resources/Fonts/DejaVuSans.ttf"});
    auto bold = engine::FontLibrary::SearchPath(w->config().assetsDir, true);
    ASSERT_EQ(bold.size(), 1U);

    engine::FontLibrary shipped(w->config().assetsDir);
    auto regular = shipped.Rasterize("Wide words", 24, false, 0, TextAnchor::UpperLeft);
    ASSERT_TRUE(regular);
    // A bold face put where the regular one is looked for is the one used.
    std::filesystem::remove(paths[0]);
    std::filesystem::copy_file(bold[0], paths[0]);
    engine::FontLibrary assets(w->config().assetsDir);
    auto fromAssets = assets.Rasterize("Wide words", 24, false, 0, TextAnchor::UpperLeft);
    ASSERT_TRUE(fromAssets);
    EXPECT_GT(fromAssets->width(), regular->width());
}

// The shipped fonts are cut down to what the game can show; texts from outside (promotion
// catalogues, remote configuration) may hold any Western European letter or common sign.
TEST_F(TextTest, TheShippedFontsHoldLatin1AndCommonPunctuation) {
    std::vector<char32_t> wanted;
    for (char32_t c = 0x20; c <= 0x7E; ++c)
        wanted.push_back(c);
    for (char32_t c = 0xA0; c <= 0xFF; ++c)
        wanted.push_back(c);
    for (char32_t c : {U'\u0152', U'\u0153', U'\u0160', U'\u017D', U'\u2013', U'\u2014', U'\u2018',
                       U'\u2019', U'\u201C', U'\u201D', U'\u2022', U'\u2026', U'\u20AC', U'\u2122',
                       U'\u2192', U'\u00D7', U'\u2605'})
        wanted.push_back(c);
    ASSERT_EQ(TTF_Init(), 0);  // counted: the TTF_Quit below leaves others' use alone
    for (bool bold : {false, true}) {
        auto path = engine::FontLibrary::SearchPath(w->config().assetsDir, bold);
        ASSERT_EQ(path.size(), 1U);
        TTF_Font* font = TTF_OpenFont(path[0].string().c_str(), 16);
        ASSERT_TRUE(font) << path[0];
        for (char32_t c : wanted)
            EXPECT_TRUE(TTF_GlyphIsProvided32(font, static_cast<Uint32>(c)))
                << path[0].filename() << " lacks U+" << std::hex << static_cast<uint32_t>(c);
        TTF_CloseFont(font);
    }
    TTF_Quit();
}

}  // namespace

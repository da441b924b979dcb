// [UI][Render] canvases drawn offscreen, checked pixel by pixel.
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/ui/Text.h"
#include "tests/engine/render/RenderTestWorld.h"
#include "tests/engine/ui/UiTestWorld.h"

namespace {

using namespace uitest;
using rendertest::kBlack;
using rendertest::kGreen;
using rendertest::kRed;
using rendertest::Near;

// Draws small canvases offscreen and compares single pixels, within a tolerance, with colours
// worked out by hand. The tests build elements through UiTestWorld, then call Frame, which steps
// the engine and returns the captured picture; a change made afterwards shows up in the picture of
// the next Frame call. One test sets up its engine by hand to reverse the order of the subsystems.
// Element positions are canvas units with y up, while GetPixel counts from the top left with y
// down, so the probes flip the sign of y. Keep saves a picture when ARROW_KEEP_SHOTS names a
// folder and otherwise does nothing.
void Keep(const engine::Texture& t, const char* name) {
    if (const char* dir = std::getenv("ARROW_KEEP_SHOTS"))
        t.SavePNG(std::filesystem::path(dir) / name);
}

// The self-ad icon's placement: anchored at the top right, offset (-46, -49) in canvas units.
TEST(UiRenderTest, ATopRightAnchoredImageKeepsItsOffsetAtEveryResolution) {
    struct Res {
        int w, h;
    };
    // At 800 x 480 the scale is 1. At 1280 x 720 the ratios are 1.6 and 1.5, so the scale is
    // sqrt(2.4), about 1.549, and the icon's centre lands near (1208.7, 75.9).
    for (Res res : {Res{800, 480}, Res{1280, 720}}) {
        SCOPED_TRACE(res.w);
        UiTestWorld w(res.w, res.h, true);
        RectTransform& canvas = w.MakeCanvas({800, 480}, 0.5F);
        RectTransform& icon = UiTestWorld::Element("Icon", canvas, {1, 1}, {-46, -49}, {60, 60});
        UiTestWorld::ImageOn(icon, {1, 0, 0, 1});
        auto f = w.Frame();
        ASSERT_TRUE(f);
        // Matching width and height half each: the geometric mean of the two ratios.
        const float s =
            std::sqrt(static_cast<float>(res.w) / 800 * static_cast<float>(res.h) / 480);
        // The anchor is the top right corner, so the x offset is taken from the screen width, and
        // the offset of -49 (down) becomes +49 in rows counted from the top.
        const float cx = static_cast<float>(res.w) - 46 * s, cy = 49 * s;
        auto px = [&](float x, float y) {
            return f->GetPixel(static_cast<int>(x), static_cast<int>(y));
        };
        // The icon reaches 30 units from its centre. Probes at 28 units must hit it and those at
        // 32 must miss, which leaves about 3 pixels of slack either way at the larger scale.
        EXPECT_TRUE(Near(px(cx, cy), kRed));
        EXPECT_TRUE(Near(px(cx - 28 * s, cy - 28 * s), kRed)) << "inside the top left corner";
        EXPECT_TRUE(Near(px(cx + 28 * s, cy + 28 * s), kRed));
        EXPECT_TRUE(Near(px(cx - 32 * s, cy), kBlack)) << "left of it";
        EXPECT_TRUE(Near(px(cx, cy + 32 * s), kBlack)) << "below it";
        EXPECT_TRUE(Near(px(cx, cy - 32 * s), kBlack)) << "above it";
        if (res.w == 1280) Keep(*f, "ui-topright.png");
    }
}

TEST(UiRenderTest, AnImageWhosePictureFailsToDecodeShowsNothingAndTheErrorNamesThePicture) {
    UiTestWorld w(400, 300, true);
    // The 18 bytes are the 8-byte PNG signature and 10 bytes of plain text. The file starts like a
    // PNG but holds no image data, so decoding has to fail.
    w.world().WriteResource("UI/broken.png", std::string("\x89PNG\r\n\x1a\n cut short", 18));
    // The sprite argument is pasted into the JSON as it is, so the caller passes either a string
    // with its own quotes or the bare word null.
    auto image = [](const char* name, float x, const char* sprite) {
        return std::string(R"({"name": ")") + name +
               R"(", "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [100, 100],
               "anchoredPosition": [)" +
               std::to_string(x) + R"(, 0]},
               "components": [{"type": "Image", "sprite": )" +
               sprite + "}]}";
    };
    w.world().WriteResource(
        "Layouts/Pictures.json",
        R"({"root": {"name": "Pictures", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
                                "children": [)" +
            image("Broken", -100, R"("UI/broken")") + ", " + image("Plain", 100, "null") + "]}}");
    RectTransform& canvas = w.MakeCanvas({400, 300});
    // Starts before the load, so errors logged while loading the layout or while instantiating it
    // are both captured.
    engine::LogCapture log;
    auto layout = w->resources().Load<engine::Template>("Layouts/Pictures");
    ASSERT_TRUE(layout);
    w->Instantiate(*layout, &canvas);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "can't load 'UI/broken' from "), 1U)
        << testing::PrintToString(log.messages());
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "UI/broken.png: "), 2U) << "both lines name it";

    auto f = w.Frame();
    ASSERT_TRUE(f);
    // The reference equals the screen size, so a unit is a pixel: the elements at x -100 and 100
    // are centred on columns 100 and 300 of row 150.
    EXPECT_TRUE(Near(f->GetPixel(100, 150), kBlack)) << "no white box for the broken picture";
    EXPECT_TRUE(Near(f->GetPixel(300, 150), rendertest::kWhite)) << "a plain image still draws";
}

TEST(UiRenderTest, FilledImagesShowTheirFraction) {
    UiTestWorld w(400, 300, true);
    RectTransform& canvas = w.MakeCanvas({400, 300});
    // Covers x 50..150 and y 100..200 on screen.
    RectTransform& dial = UiTestWorld::Element("Dial", canvas, {0.5F, 0.5F}, {-100, 0}, {100, 100});
    auto& radial = UiTestWorld::ImageOn(dial, {0, 1, 0, 1});
    radial.SetType(engine::ImageType::Filled);
    radial.SetFillMethod(engine::FillMethod::Radial360);
    radial.SetFillOrigin(static_cast<int>(engine::Origin360::Top));
    radial.SetFillAmount(0.5F);
    // Centred at x 300 and 100 wide, so its left end is at screen x 250.
    RectTransform& barRt = UiTestWorld::Element("Bar", canvas, {0.5F, 0.5F}, {100, 0}, {100, 20});
    auto& bar = UiTestWorld::ImageOn(barRt, {1, 0, 0, 1});
    bar.SetType(engine::ImageType::Filled);
    bar.SetFillMethod(engine::FillMethod::Horizontal);
    bar.SetFillAmount(0.25F);
    auto& label = RectTransform::Create("Txt", &canvas);
    label.gameObject().AddComponent<engine::Text>();

    auto f = w.Frame();
    ASSERT_TRUE(f);
    Keep(*f, "ui-fill.png");
    // Dial centre on screen: (100, 150). From the top, clockwise, half way: the right half.
    EXPECT_TRUE(Near(f->GetPixel(100 + 25, 150 - 25), kGreen));
    EXPECT_TRUE(Near(f->GetPixel(100 + 25, 150 + 25), kGreen));
    // This point is about 64 pixels from the centre, beyond the 50 of an inscribed circle. The
    // radial fill therefore cuts a wedge out of the whole rectangle, corners included.
    EXPECT_TRUE(Near(f->GetPixel(100 + 45, 150 + 45), kGreen));
    EXPECT_TRUE(Near(f->GetPixel(100 - 25, 150 - 25), kBlack));
    EXPECT_TRUE(Near(f->GetPixel(100 - 25, 150 + 25), kBlack));
    // Counter-clockwise: the left half.
    radial.SetFillClockwise(false);
    // A quarter of the bar from the left: 25 of its 100 units.
    f = w.Frame();
    EXPECT_TRUE(Near(f->GetPixel(100 - 25, 150 - 25), kGreen));
    EXPECT_TRUE(Near(f->GetPixel(100 + 25, 150 - 25), kBlack));
    // The filled quarter runs from x 250 to 275, so 260 is red and 280 stays empty.
    EXPECT_TRUE(Near(f->GetPixel(300 - 50 + 10, 150), kRed));
    EXPECT_TRUE(Near(f->GetPixel(300 - 50 + 30, 150), kBlack));
    // A zero amount has to draw nothing at all. The probe below was green in the frame before, so
    // black shows that the change took effect.
    radial.SetFillAmount(0);
    f = w.Frame();
    EXPECT_TRUE(Near(f->GetPixel(100 - 25, 150 - 25), kBlack));
}

TEST(UiRenderTest, PreserveAspectFitsTheSpriteInsideItsRectangle) {
    UiTestWorld w(400, 300, true);
    RectTransform& canvas = w.MakeCanvas({400, 300});
    RectTransform& rt = UiTestWorld::Element("Logo", canvas, {0.5F, 0.5F}, {0, 0}, {100, 100});
    auto& img = UiTestWorld::ImageOn(rt, Color::White());
    // The sprite is 40 x 20. The largest scale that fits a 100 x 100 rectangle is the smaller of
    // 100 / 40 and 100 / 20, so 2.5, which gives 100 x 50.
    img.SetSprite(engine::Sprite::Create(rendertest::Solid(rendertest::kRed, 40, 20), 100));
    img.SetPreserveAspect(true);
    auto f = w.Frame();
    ASSERT_TRUE(f);
    // 100 x 50 in the middle of the 100 x 100 rectangle (screen 150..250, 100..200).
    EXPECT_TRUE(Near(f->GetPixel(200, 150), kRed));
    // Just inside the top left corner of the fitted picture, which spans x 150..250 and y
    // 125..175.
    EXPECT_TRUE(Near(f->GetPixel(155, 130), kRed));
    // Rows 115 and 185 lie inside the element's rectangle but above and below the fitted picture,
    // so the background must show there.
    EXPECT_TRUE(Near(f->GetPixel(200, 115), kBlack));
    EXPECT_TRUE(Near(f->GetPixel(200, 185), kBlack));
    img.SetPreserveAspect(false);
    f = w.Frame();
    // Without the aspect kept, the picture fills all 100 rows, and row 115 is covered too.
    EXPECT_TRUE(Near(f->GetPixel(200, 115), kRed));
}

TEST(UiRenderTest, SlicedImagesKeepTheirEdgesAndStretchTheMiddle) {
    UiTestWorld w(400, 300, true);
    RectTransform& canvas = w.MakeCanvas({400, 300});
    // 30 x 30 pixels: a 10-pixel red frame around a green middle.
    auto tex = std::make_shared<engine::Texture>(30, 30, rendertest::kRed);
    // The middle needs a colour of its own: it is what lets the probes tell a stretched centre
    // from a stretched edge.
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            tex->SetPixel(x, y, rendertest::kGreen);
    auto sprite = engine::Sprite::Create(tex, 100);
    // The borders match the painted frame, so the cuts between the cells fall exactly where red
    // meets green.
    sprite->SetBorder({10, 10, 10, 10});
    RectTransform& rt = UiTestWorld::Element("Panel", canvas, {0.5F, 0.5F}, {0, 0}, {200, 100});
    auto& img = UiTestWorld::ImageOn(rt, Color::White());
    img.SetSprite(sprite);
    img.SetType(engine::ImageType::Sliced);
    auto f = w.Frame();
    ASSERT_TRUE(f);
    // The panel spans x 100..300, y 100..200 on screen.
    EXPECT_TRUE(Near(f->GetPixel(104, 150), kRed));
    // The left edge takes x 100..110, so x 125 is already in the stretched middle.
    EXPECT_TRUE(Near(f->GetPixel(125, 150), kGreen)) << "the edge keeps its 10 units";
    EXPECT_TRUE(Near(f->GetPixel(200, 104), kRed));
    EXPECT_TRUE(Near(f->GetPixel(200, 150), kGreen));
    // A point in the bottom right corner cell, 4 pixels in from both sides.
    EXPECT_TRUE(Near(f->GetPixel(296, 196), kRed));
    img.SetType(engine::ImageType::Simple);
    f = w.Frame();
    // Drawn whole, 30 source pixels cover 200 units, about 6.7 each. The 10-pixel frame grows to x
    // 100..167, so the same point at 125 turns from green to red.
    EXPECT_TRUE(Near(f->GetPixel(125, 150), kRed)) << "stretched whole, the edge grows";
}

TEST(UiRenderTest, ASlicedImageAtAFractionalScaleLeavesNoGapsBetweenItsCells) {
    // 1000 x 600 against a 1280 x 720 reference: every cell edge lands between pixels.
    UiTestWorld w(1000, 600, true);
    // The match stays at its default of 0, so the width alone sets the scale: 1000 / 1280 =
    // 0.78125.
    RectTransform& canvas = w.MakeCanvas({1280, 720});
    // One solid colour for every cell: a pixel inside the label that is not red can't come from
    // the sprite, so it must be the background showing through a seam.
    auto sprite = engine::Sprite::Create(rendertest::Solid(rendertest::kRed, 30, 30), 100);
    // Four different borders give four different fractional widths on screen: 11, 7, 13 and 9
    // units become about 8.6, 5.5, 10.2 and 7.0 pixels.
    sprite->SetBorder({11, 7, 13, 9});
    RectTransform& rt =
        UiTestWorld::Element("Label", canvas, {0.5F, 0.5F}, {3.3F, -1.7F}, {357.7F, 111.3F});
    auto& img = UiTestWorld::ImageOn(rt, Color::White());
    img.SetSprite(sprite);
    img.SetType(engine::ImageType::Sliced);
    auto f = w.Frame();
    ASSERT_TRUE(f);
    Keep(*f, "ui-sliced-fractional.png");
    // Inside the label (about 140 x 43 screen pixels around the centre), every pixel is red.
    int gaps = 0;
    // The scan stays well inside the label, so its own soft or fractional outer edge can't be
    // counted as a gap.
    for (int y = 300 - 18; y <= 300 + 18; ++y)
        for (int x = 500 - 130; x <= 500 + 130; ++x)
            if (!Near(f->GetPixel(x, y), kRed)) ++gaps;
    EXPECT_EQ(gaps, 0);
}

TEST(UiRenderTest, AUiAddedBeforeTheRenderSystemStillDraws) {
    // UiTestWorld adds the render system before the UI, so the opposite order has to be set up by
    // hand here.
    testsupport::TestWorld world([](engine::EngineConfig& c) {
        c.screenWidth = 100;
        c.screenHeight = 100;
    });
    world->AddSubsystem(std::make_unique<engine::UISystem>(world.engine()));
    auto& render = world->AddSubsystem(std::make_unique<engine::RenderSystem>(world.engine()));
    // Unlike MakeCanvas, this adds no CanvasScaler and does not call UpdateRootRect. The probe is
    // at the centre of the screen, where a centred element is found whatever the scale.
    RectTransform& canvas = RectTransform::Create("Canvas");
    canvas.gameObject().AddComponent<engine::Canvas>();
    UiTestWorld::ImageOn(UiTestWorld::Element("R", canvas, {0.5F, 0.5F}, {0, 0}, {50, 50}),
                         {1, 0, 0, 1});
    world->Step(1.0 / 60);
    // Asks the render system for a picture directly instead of requesting a capture before the
    // step, as Frame does.
    auto f = render.RenderFrame();
    ASSERT_TRUE(f);
    EXPECT_TRUE(Near(f->GetPixel(50, 50), kRed));
}

TEST(UiRenderTest, CanvasesDrawInSortOrderOverTheWorld) {
    UiTestWorld w(200, 200, true);
    // The canvas with the higher order is created first, so drawing in creation order would put
    // the red square on top and fail the test.
    RectTransform& high = w.MakeCanvas({200, 200}, 0, 2, "High");
    RectTransform& low = w.MakeCanvas({200, 200}, 0, 1, "Low");
    UiTestWorld::ImageOn(UiTestWorld::Element("G", high, {0.5F, 0.5F}, {0, 0}, {50, 50}),
                         {0, 1, 0, 1});
    UiTestWorld::ImageOn(UiTestWorld::Element("R", low, {0.5F, 0.5F}, {0, 0}, {100, 100}),
                         {1, 0, 0, 1});
    auto& label = RectTransform::Create("Label", &low);
    label.SetSizeDelta({200, 40});
    // 80 units above the centre is screen row 100 - 80 = 20, the row scanned below.
    label.SetAnchoredPosition({0, 80});
    auto& text = label.gameObject().AddComponent<engine::Text>();
    text.SetText("Level 12");
    text.SetFontSize(24);
    text.SetAlignment(engine::TextAnchor::MiddleCenter);
    text.SetOutlineWidth(2);
    auto f = w.Frame();
    ASSERT_TRUE(f);
    Keep(*f, "ui-order.png");
    EXPECT_TRUE(Near(f->GetPixel(100, 100), kGreen));
    // The red square spans 50..150 and the green one 75..125, so x 60 is red that green does not
    // cover.
    EXPECT_TRUE(Near(f->GetPixel(60, 100), kRed));
    // Counts the pixels of the row that differ clearly from black. A lower bound is used because
    // the exact number depends on the shapes of the glyphs.
    int lit = 0;
    for (int x = 0; x < 200; ++x)
        lit += !Near(f->GetPixel(x, 20), kBlack, 40);
    EXPECT_GT(lit, 20) << "the label is drawn near the top";
    // Two images and one text.
    EXPECT_EQ(w.ui().graphicsDrawn(), 3);
}

// The UI keeps its lists from enabling and disabling: what changes between frames shows at once.
TEST(UiRenderTest, EnabledDisabledAndReorderedGraphicsAndCanvasesShowInTheNextFrame) {
    UiTestWorld w(200, 200, true);
    RectTransform& canvas = w.MakeCanvas({200, 200});
    // Red and green share the same rectangle, so the colour at the centre depends on nothing but
    // which are drawn and in what order.
    auto& red = UiTestWorld::ImageOn(
        UiTestWorld::Element("R", canvas, {0.5F, 0.5F}, {0, 0}, {100, 100}), {1, 0, 0, 1});
    auto& green = UiTestWorld::ImageOn(
        UiTestWorld::Element("G", canvas, {0.5F, 0.5F}, {0, 0}, {100, 100}), {0, 1, 0, 1});
    EXPECT_TRUE(Near(w.Frame()->GetPixel(100, 100), kGreen)) << "later siblings on top";

    red.transform().SetAsLastSibling();
    EXPECT_TRUE(Near(w.Frame()->GetPixel(100, 100), kRed));
    // Red is the last sibling at this point, so green can only show if red is really left out.
    red.SetEnabled(false);
    EXPECT_TRUE(Near(w.Frame()->GetPixel(100, 100), kGreen));
    // The count proves that the disabled graphic is skipped, not merely painted over.
    EXPECT_EQ(w.ui().graphicsDrawn(), 1);
    // Here the whole object goes inactive, not just its component as with red. Nothing is left to
    // draw, so the centre is black.
    green.gameObject().SetActive(false);
    EXPECT_TRUE(Near(w.Frame()->GetPixel(100, 100), kBlack));
    red.SetEnabled(true);
    EXPECT_TRUE(Near(w.Frame()->GetPixel(100, 100), kRed));

    // A canvas added later, one disabled, and a sort order changed without any enabling.
    RectTransform& top = w.MakeCanvas({200, 200}, 0, 5, "Top");
    UiTestWorld::ImageOn(UiTestWorld::Element("B", top, {0.5F, 0.5F}, {0, 0}, {40, 40}),
                         {0, 0, 1, 1});
    EXPECT_TRUE(Near(w.Frame()->GetPixel(100, 100), rendertest::kBlue));
    // -1 sorts below the first canvas, which has order 0, so red covers blue. No component is
    // enabled or disabled here, so the order has to be picked up from the setter alone.
    top.gameObject().GetComponent<engine::Canvas>()->SetSortingOrder(-1);
    EXPECT_TRUE(Near(w.Frame()->GetPixel(100, 100), kRed));
    // Red itself stays enabled, but its canvas does not, so it must be neither drawn nor counted.
    // Blue is the one graphic left.
    canvas.gameObject().GetComponent<engine::Canvas>()->SetEnabled(false);
    EXPECT_TRUE(Near(w.Frame()->GetPixel(100, 100), rendertest::kBlue));
    EXPECT_EQ(w.ui().graphicsDrawn(), 1);
}

}  // namespace

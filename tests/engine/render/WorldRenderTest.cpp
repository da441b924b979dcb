// [Render][World] sprites, shapes and lines drawn through the camera on the offscreen target.
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/engine/render/RenderTestWorld.h"

namespace {

using engine::Color32;
using engine::Vec3;
using namespace rendertest;

// Sets up a 320 by 240 offscreen world for each test, with a camera ten units in front of the
// plane z = 0, looking at the origin. The origin therefore lands on pixel (160, 120), which the
// tests probe as a plain number. The black background lets a test read black as "nothing drawn
// here".
class WorldRenderTest : public ::testing::Test {
  protected:
    WorldRenderTest() : w(320, 240) {
        auto& go = engine::GameObject::Create("MainCamera");
        cam = &go.AddComponent<engine::Camera>();
        cam->transform().SetPosition({0, 0, -10});
        cam->SetBackgroundColor(engine::Color::Black());
    }

    // The picture is 4 pixels wide, so 4 / `units` pixels per unit makes the sprite `units` wide:
    // for 3 units, 4 / (4/3) = 3. The returned reference belongs to a component of the new object
    // and is dangling once that object is destroyed.
    engine::SpriteRenderer& SpriteAt(Vec3 p, Color32 c, float units = 1, int order = 0) {
        auto& go = engine::GameObject::Create("Sprite");
        go.transform().SetPosition(p);
        auto& r = go.AddComponent<engine::SpriteRenderer>();
        r.SetSprite(engine::Sprite::Create(Solid(c), 4.0F / units));
        r.SetSortingOrder(order);
        return r;
    }
    // Screen x of a world x on the plane z = 0.
    int ScreenX(float x) { return static_cast<int>(cam->WorldToScreenPoint({x, 0, 0}).x); }

    // Constructed before the fixture's body runs, so the engine exists by the time the camera's
    // object is created.
    RenderTestWorld w;
    // Not owned: the camera is a component of the MainCamera object.
    engine::Camera* cam = nullptr;
};

// Creation order is set against the expected order in both pairs, so drawing in the order of
// creation would fail the test.
TEST_F(WorldRenderTest, FartherSpritesDrawFirstThenLowerSortingOrders) {
    SpriteAt({0, 0, 0}, kRed);         // near, made first
    SpriteAt({0, 0, 5}, kGreen, 3);    // far and larger, made second: drawn under the red
    SpriteAt({3, 0, 0}, kBlue, 1, 1);  // same depth as the yellow one, higher order: on top
    SpriteAt({3, 0, 0}, kYellow, 1, 0);
    auto f = w.Frame();
    ASSERT_TRUE(f);
    EXPECT_TRUE(Near(f->GetPixel(160, 120), kRed));
    // The green sprite is 15 units from the camera, where 3 units look as wide as 3 * 10 / 15 = 2
    // units at the red one's distance. It reaches past the red sprite's edge, and 16 pixels from
    // the centre falls in that green margin.
    EXPECT_TRUE(Near(f->GetPixel(160 + 16, 120), kGreen));
    EXPECT_TRUE(Near(f->GetPixel(ScreenX(3), 120), kBlue));
    EXPECT_TRUE(Near(f->GetPixel(5, 5), kBlack));
    // Covered sprites count too: the yellow one is drawn although the blue one hides it.
    EXPECT_EQ(w.render().renderersDrawn(), 4);
}

// The two sprites stand in opposite halves of the screen, so each can be measured by counting red
// pixels in its own half of the middle row.
TEST_F(WorldRenderTest, SpritesScaleWithDistanceAndTakeTintAlphaAndFlip) {
    auto& near = SpriteAt({-3, 0, 0}, kRed);
    auto& far = SpriteAt({3, 0, 10}, kRed);
    // Scale at the near sprite's distance, from z = -10 to z = 0. The far sprite at z = 10 is 20
    // units away, twice as far, so half this width is expected of it.
    float ppu = cam->PixelsPerUnitAt(10);
    auto f = w.Frame();
    int nearWidth = 0, farWidth = 0;
    for (int x = 0; x < 160; ++x)
        nearWidth += Near(f->GetPixel(x, 120), kRed);
    for (int x = 160; x < 320; ++x)
        farWidth += Near(f->GetPixel(x, 120), kRed);
    // The slack of 1.5 pixels allows for edge pixels that are blended with the background and so
    // not counted as red.
    EXPECT_NEAR(nearWidth, ppu, 1.5);
    EXPECT_NEAR(farWidth, ppu / 2, 1.5);

    // Half-transparent white over black; a left-red right-blue picture mirrored.
    auto two = std::make_shared<engine::Texture>(2, 1, kRed);
    two->SetPixel(1, 0, kBlue);
    near.SetSprite(engine::Sprite::Create(two, 2.0F));  // one unit wide
    near.SetFlipX(true);
    far.SetColor({1, 1, 1, 0.5F});
    far.SetSprite(engine::Sprite::Create(Solid(kWhite), 4.0F));
    f = w.Frame();
    int cx = ScreenX(-3);
    // Eight pixels either side of the centre stays clear of the seam, where the filter may mix the
    // two colours.
    EXPECT_TRUE(Near(f->GetPixel(cx - 8, 120), kBlue));
    EXPECT_TRUE(Near(f->GetPixel(cx + 8, 120), kRed));
    // `ScreenX` would give the wrong column here, since it projects on z = 0 and this sprite is at
    // z = 10, where x = 3 appears closer to the middle.
    int fx = static_cast<int>(cam->WorldToScreenPoint({3, 0, 10}).x);
    // Half of 255 over black gives about 128 in each channel.
    EXPECT_TRUE(Near(f->GetPixel(fx, 120), Color32{128, 128, 128, 255}, 12));
}

TEST_F(WorldRenderTest, ShapesAndLinesFillWhatTheyCover) {
    auto& circleGo = engine::GameObject::Create("Circle");
    circleGo.transform().SetPosition({-3, 0, 0});
    auto& circle = circleGo.AddComponent<engine::ShapeRenderer>();
    circle.SetShape(engine::ShapeKind::Circle);
    circle.SetRadius(1);
    circle.SetColor(engine::Color(0, 1, 0));

    // An L: the notch at its upper right stays empty (ear clipping, not a fan).
    auto& lGo = engine::GameObject::Create("L");
    lGo.transform().SetPosition({2, 0, 0});
    auto& l = lGo.AddComponent<engine::ShapeRenderer>();
    l.SetShape(engine::ShapeKind::Polygon);
    l.SetPoints({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    l.SetColor(engine::Color(1, 1, 0));

    // A line in its object's local space follows the object.
    auto& lineGo = engine::GameObject::Create("Line");
    lineGo.transform().SetPosition({0, -3, 0});
    auto& line = lineGo.AddComponent<engine::LineRenderer>();
    line.SetUseWorldSpace(false);
    line.SetPositions({{-2, 0, 0}, {0, 0.5F, 0}, {2, 0, 0}});
    line.SetStartWidth(0.3F);
    line.SetEndWidth(0.3F);
    line.SetStartColor(engine::Color(1, 0, 0));
    line.SetEndColor(engine::Color(1, 0, 0));

    // The probes below are given in world units and projected through the camera, so they do not
    // depend on its scale.
    auto at = [&](Vec3 p) {
        Vec3 s = cam->WorldToScreenPoint(p);
        return std::make_pair(static_cast<int>(s.x), static_cast<int>(s.y));
    };
    auto f = w.Frame();
    // Captures `f` by reference, so after `f` is assigned a new frame the same helper reads that
    // one.
    auto px = [&](Vec3 p) {
        auto [x, y] = at(p);
        return f->GetPixel(x, y);
    };
    EXPECT_TRUE(Near(px({-3, 0, 0}), kGreen));
    // The probe is 0.9 off the centre on both axes, about 1.27 away, which is beyond the radius of
    // 1.
    EXPECT_TRUE(Near(px({-3.9F, 0.9F, 0}), kBlack)) << "outside the circle, inside its box";
    EXPECT_TRUE(Near(px({2.5F, 1.5F, 0}), kYellow));
    EXPECT_TRUE(Near(px({3.5F, 0.5F, 0}), kYellow));
    EXPECT_TRUE(Near(px({3.5F, 1.5F, 0}), kBlack)) << "the notch";
    // Halfway along the first segment the line is at local y 0.25. The next probe lies 0.55 below
    // that, well outside the half width of 0.15.
    EXPECT_TRUE(Near(px({-1, -3 + 0.25F, 0}), kRed));
    EXPECT_TRUE(Near(px({-1, -3 - 0.3F, 0}), kBlack));

    lineGo.transform().SetPosition({0, -2, 0});
    f = w.Frame();
    EXPECT_TRUE(Near(px({-1, -2 + 0.25F, 0}), kRed));
    // The line has moved up by one unit, so the place where it was must be empty again.
    EXPECT_TRUE(Near(px({-1, -3 + 0.25F, 0}), kBlack));
}

TEST_F(WorldRenderTest, ScreenshotsWriteThePresentedFrameAsAPng) {
    SpriteAt({0, 0, 0}, kRed, 2);
    EXPECT_EQ(w->app().screenWidth(), 320);
    EXPECT_EQ(w->app().screenHeight(), 240);
    auto dir = w.world().dir().path();
    // Only asks for the picture; the step that follows produces it. `RenderFrameToPNG` reports its
    // own success directly, and both files must show the same scene.
    w.render().RequestScreenshot(dir / "next.png");
    w->Step(1.0 / 60);
    ASSERT_TRUE(w.render().RenderFrameToPNG(dir / "now.png"));
    EXPECT_TRUE(w.render().screenshotsOk());
    for (const char* name : {"next.png", "now.png"}) {
        auto shot = engine::Texture::FromFile(dir / name);
        ASSERT_TRUE(shot) << name;
        EXPECT_EQ(shot->width(), 320);
        EXPECT_EQ(shot->height(), 240);
        EXPECT_TRUE(Near(shot->GetPixel(160, 120), kRed));
        EXPECT_TRUE(Near(shot->GetPixel(2, 2), kBlack));
    }
    // Optional: when the variable names a folder, the picture is kept there for a person to look
    // at. The folder must exist, or `copy_file` throws.
    if (const char* keep = std::getenv("ARROW_KEEP_SHOTS"))
        std::filesystem::copy_file(dir / "now.png", std::filesystem::path(keep) / "world.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

TEST_F(WorldRenderTest, EnablingDisablingAndMovingRenderersShowsInTheNextFrame) {
    auto& red = SpriteAt({0, 0, 0}, kRed);
    auto& green = SpriteAt({0, 0, 0}, kGreen);  // same depth and order: later on top
    // Each call runs a whole new frame, so the `renderersDrawn` checks below refer to the frame of
    // the last `centre()` before them.
    auto centre = [&] { return w.Frame()->GetPixel(160, 120); };
    EXPECT_TRUE(Near(centre(), kGreen));
    auto& holder = engine::GameObject::Create("Holder");
    green.transform().SetParent(&holder.transform());  // now after the red one's object still
    red.transform().SetParent(&holder.transform());    // and now the red one is last
    EXPECT_TRUE(Near(centre(), kRed));
    red.SetEnabled(false);
    EXPECT_TRUE(Near(centre(), kGreen));
    EXPECT_EQ(w.render().renderersDrawn(), 1);
    // Green is still enabled itself; switching off the parent is what takes it out of the frame.
    holder.SetActive(false);
    EXPECT_TRUE(Near(centre(), kBlack));
    EXPECT_EQ(w.render().renderersDrawn(), 0);
    holder.SetActive(true);
    red.SetEnabled(true);
    engine::Destroy(&green.gameObject());
    w->Step(1.0 / 60);
    EXPECT_TRUE(Near(centre(), kRed));
    EXPECT_EQ(w.render().renderersDrawn(), 1);
    // The depth changes every frame without any enabling: the order follows it.
    auto& blue = SpriteAt({0, 0, -1}, kBlue);  // nearer: on top
    EXPECT_TRUE(Near(centre(), kBlue));
    // Now 12 units from the camera against red's 10, so blue goes underneath.
    blue.transform().SetPosition({0, 0, 2});
    EXPECT_TRUE(Near(centre(), kRed));
}

}  // namespace

namespace {

TEST_F(WorldRenderTest, AZoomedCameraInAViewportDrawsExactlyItsPartOfTheMagnifiedPicture) {
    // Sixteen blocks of distinct colours, each about 80 pixels wide once magnified.
    auto checker = std::make_shared<engine::Texture>(4, 4, kRed);
    // Red grows with the column, green with the row, and blue alternates: block (1, 2) is (80,
    // 160, 255). Neighbouring blocks thus differ strongly in blue.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            checker->SetPixel(x, y,
                              {static_cast<uint8_t>(x * 80), static_cast<uint8_t>(y * 80),
                               static_cast<uint8_t>((x + y) % 2 * 255), 255});
    auto& sprite = engine::GameObject::Create("Checker").AddComponent<engine::SpriteRenderer>();
    sprite.SetSprite(engine::Sprite::Create(checker, 4.0F));  // four units wide
    const auto plain = w.Frame();

    auto& zoomGo = engine::GameObject::Create("Zoom");
    auto& zoom = zoomGo.AddComponent<engine::Camera>();
    zoom.transform().SetPosition({0, 0, -10});
    // Places this camera's picture over the main camera's when both are on.
    zoom.SetDepth(1);
    zoom.SetBackgroundColor(engine::Color::Black());
    // The picture's centre (the screen's) magnified four times, at (240, 60).
    zoom.SetViewTransform({4, {240 - 160 * 4, 60 - 120 * 4}});
    // With the main camera off, the frame holds the zoomed picture alone, as the reference for the
    // inside of the viewport. It must be taken before the viewport is set, which would clip it.
    cam->SetEnabled(false);
    const auto magnified = w.Frame();  // the whole magnified picture, unclipped
    cam->SetEnabled(true);
    // Spans 200 to 280 across and 20 to 100 down, centred on (240, 60), where the magnified centre
    // lands.
    const engine::Rect box(200, 20, 80, 80);
    zoom.SetViewport(box);
    const auto both = w.Frame();
    ASSERT_TRUE(plain && magnified && both);
    // The filter smooths the few big blocks into gradients of a few levels a pixel, so a
    // picture shifted or stretched by a pixel or more shows.
    int inside = 0, outside = 0;
    for (int y = 0; y < both->height(); ++y)
        for (int x = 0; x < both->width(); ++x) {
            // Inside the box the combined frame must match the magnified reference, elsewhere the
            // plain one. Counting the two kinds of mismatch apart tells a wrong zoom from drawing
            // that spills out of the viewport.
            const bool in = box.Contains({static_cast<float>(x), static_cast<float>(y)});
            const Color32 want = in ? magnified->GetPixel(x, y) : plain->GetPixel(x, y);
            if (!Near(both->GetPixel(x, y), want, 6)) ++(in ? inside : outside);
        }
    EXPECT_EQ(inside, 0) << "pixels of the viewport unlike the magnified picture";
    EXPECT_EQ(outside, 0) << "pixels outside the viewport changed";
    // The view transform scales by 4 and then shifts by (-400, -420): 160 * 4 - 400 = 240 and 120
    // * 4 - 420 = 60. The viewport does not move the result.
    const engine::Vec3 centre = zoom.WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, 240, 1e-3);
    EXPECT_NEAR(centre.y, 60, 1e-3);
    EXPECT_NEAR(zoom.PixelsPerUnitAt(10), 4 * cam->PixelsPerUnitAt(10), 1e-3);
    // The way back: (240 + 400) / 4 = 160, the middle column, so the ray has no sideways part.
    const engine::Ray ray = zoom.ScreenPointToRay({240, 60});
    EXPECT_NEAR(ray.direction.x, 0, 1e-5) << "the screen point maps back through the zoom";
}

}  // namespace

// [UI][GUI] immediate-mode buttons and pictures drawn from OnGUI.
#include <functional>

#include <gtest/gtest.h>

#include "engine/render/Painter.h"
#include "engine/ui/GUI.h"
#include "tests/engine/render/RenderTestWorld.h"
#include "tests/engine/ui/UiTestWorld.h"

namespace {

using namespace uitest;
using engine::Rect;

// Hands OnGUI over to a function set by the test, so each test can write its GUI calls inline and
// count the results in its own locals.
class UiGuiProbe : public engine::Behaviour {
  public:
    std::function<void()> draw;
    void OnGUI() override {
        // Calling an empty std::function throws, and the component exists before the test has set
        // one.
        if (draw) draw();
    }
};

TEST(GuiTest, AButtonReportsEachClickOnceAndTheFirstUnderThePressTakesIt) {
    UiTestWorld w(800, 600, false);
    auto& probe = engine::GameObject::Create("Gui").AddComponent<UiGuiProbe>();
    int close = 0, picture = 0, frames = 0;
    probe.draw = [&] {
        ++frames;
        // A picture with its close button in the top right corner, tested first.
        if (engine::GUI::Button({500, 100, 45, 46}, "")) ++close;
        // The close button covers x 500 to 545 and y 100 to 146, which lies wholly inside this
        // picture. At (520, 120) both match, and the button called first takes the press, so
        // swapping the two calls would make the close button unreachable.
        if (engine::GUI::Button({300, 100, 245, 200}, "")) ++picture;
    };
    w.Step();
    w.Click({400, 200});
    EXPECT_EQ(picture, 1);
    // A further frame without input must not report the same click again.
    w.Step();
    EXPECT_EQ(picture, 1) << "once per click";
    w.Click({520, 120});
    EXPECT_EQ(close, 1);
    EXPECT_EQ(picture, 1) << "the overlapped picture does not see the press";

    // Held over frames, released inside: one click at the release.
    engine::Input::InjectPointerDown({400, 200});
    w.Step();
    w.Step();
    EXPECT_EQ(picture, 1);
    // The release is at another point than the press but in the same rectangle, which still counts
    // as a click.
    engine::Input::InjectPointerUp({410, 210});
    w.Step();
    EXPECT_EQ(picture, 2);
    // Pressed outside and released inside, or pressed inside and released outside: no click.
    engine::Input::InjectPointerDown({50, 50});
    // Press and release arrive before the same step, so both positions have to be kept. Looking
    // only at the last pointer position would report a click here.
    engine::Input::InjectPointerUp({400, 200});
    w.Step();
    engine::Input::InjectPointerDown({400, 200});
    engine::Input::InjectPointerUp({50, 50});
    w.Step();
    EXPECT_EQ(picture, 2);
    EXPECT_GT(frames, 0);
}

TEST(GuiTest, PicturesAreDrawnOverTheCanvasesInScreenPixels) {
    UiTestWorld w(400, 300, true);
    RectTransform& canvas = w.MakeCanvas({400, 300});
    RectTransform& bg = RectTransform::Create("Bg", &canvas);
    // Anchors at opposite corners with a zero size delta make the blue image fill the whole
    // canvas, so blue marks every spot the GUI left alone.
    bg.SetAnchorMin({0, 0});
    bg.SetAnchorMax({1, 1});
    bg.SetSizeDelta({0, 0});
    UiTestWorld::ImageOn(bg, {0, 0, 1, 1});

    // A placeholder scaled for a 400-pixel-wide screen from an 800-pixel reference.
    auto placeholder = std::make_shared<engine::Texture>(60, 60, rendertest::kRed);
    float scale = 400.0F / 800.0F;
    // The scale is 0.5, so the picture shrinks from 60 x 60 to 30 x 30 pixels. Drawn from (10, 5),
    // it ends at x = 40 and y = 35.
    ASSERT_TRUE(placeholder->Resize(static_cast<int>(60 * scale), static_cast<int>(60 * scale)));
    auto& probe = engine::GameObject::Create("Gui").AddComponent<UiGuiProbe>();
    probe.draw = [&] {
        Rect r{20 * scale, 10 * scale, static_cast<float>(placeholder->width()),
               static_cast<float>(placeholder->height())};
        engine::GUI::Button(r, "");
        // The picture is drawn after the button on the same rectangle, so it covers whatever look
        // the button has.
        engine::GUI::DrawTexture(r, placeholder);
    };
    auto f = w.Frame();
    ASSERT_TRUE(f);
    EXPECT_TRUE(rendertest::Near(f->GetPixel(10 + 15, 5 + 15), rendertest::kRed));
    // x = 41 is just past the right edge at 40, and (9, 4) below is one pixel outside the top left
    // corner. Together they pin both the position and the size.
    EXPECT_TRUE(rendertest::Near(f->GetPixel(10 + 31, 5 + 15), rendertest::kBlue));
    EXPECT_TRUE(rendertest::Near(f->GetPixel(9, 4), rendertest::kBlue));
}

TEST(GuiTest, PassesAfterTheGuiDrawOverWhatOnGuiDrew) {
    UiTestWorld w(400, 300, true);
    auto& probe = engine::GameObject::Create("Gui").AddComponent<UiGuiProbe>();
    auto red = std::make_shared<engine::Texture>(4, 4, rendertest::kRed);
    // A plain pointer is passed here, so the local `red` has to keep the texture alive while
    // frames are drawn.
    probe.draw = [&] { engine::GUI::DrawTexture({0, 0, 400, 300}, red.get()); };
    // The pass fills only the left half. One frame then shows both that it covers the GUI, at x =
    // 100, and that the GUI was drawn, at x = 300.
    w.render().AddPass(engine::RenderSystem::kAfterGuiOrder, [](engine::Painter& p) {
        p.FillRect({0, 0, 200, 300}, {0, 1, 0, 1});
    });
    auto f = w.Frame();
    ASSERT_TRUE(f);
    EXPECT_TRUE(rendertest::Near(f->GetPixel(100, 150), rendertest::kGreen));
    EXPECT_TRUE(rendertest::Near(f->GetPixel(300, 150), rendertest::kRed));
}

}  // namespace

namespace {

TEST(GuiTest, PressesOnTheGuiDoNotReachTheCanvasesBelow) {
    UiTestWorld w(800, 600, false);
    auto& canvas = w.MakeCanvas();
    int under = 0, gui = 0;
    w.ButtonOn(UiTestWorld::Element("Under", canvas, {0.5F, 0.5F}, {0, 0}, {300, 300}), &under);
    auto& probe = engine::GameObject::Create("Gui").AddComponent<UiGuiProbe>();
    bool blocking = false;
    probe.draw = [&] {
        // The button has no look of its own but still takes presses within x 380 to 420 and y 280
        // to 320. The click at (400, 300) hits it, while (300, 200) misses it and goes to the
        // canvas.
        if (engine::GUI::Button({380, 280, 40, 40}, "", engine::ButtonLook::None)) ++gui;
        if (blocking) engine::GUI::BlockInput({0, 0, 800, 600});
    };
    w.Step();
    w.Click({400, 300});
    EXPECT_EQ(gui, 1);
    EXPECT_EQ(under, 0) << "the GUI is drawn over the canvas and takes the press";
    w.Click({300, 200});
    EXPECT_EQ(under, 1);
    blocking = true;
    // The flag acts only through OnGUI, so a step has to run after each change before the next
    // click can show it.
    w.Step();
    w.Click({300, 200});
    EXPECT_EQ(under, 1) << "a blocked rectangle takes every press";
    blocking = false;
    w.Step();
    w.Click({300, 200});
    // The block is not lasting: once OnGUI stops asking for it, presses reach the canvas again.
    EXPECT_EQ(under, 2);
}

}  // namespace

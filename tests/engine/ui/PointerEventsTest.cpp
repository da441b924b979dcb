// [UI][Events] pointer routing to the topmost raycast target, clicks, the touch widget, keys.
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestWorld.h"

namespace {

using namespace uitest;

// A full-screen widget under the buttons that turns presses into flags (the game's touch widget).
class UiEventsTouchArea : public engine::Behaviour,
                          public engine::IPointerDownHandler,
                          public engine::IPointerUpHandler {
  public:
    bool down = false, up = false;
    int downs = 0;
    Vec2 lastPosition;
    void OnPointerDown(engine::PointerEventData& e) override {
        down = true;
        up = false;
        ++downs;
        lastPosition = e.position;
    }
    void OnPointerUp(engine::PointerEventData& e) override {
        down = false;
        up = true;
        lastPosition = e.position;
    }
};

class UiEventsThrower : public engine::Behaviour, public engine::IPointerClickHandler {
  public:
    void OnPointerClick(engine::PointerEventData&) override { throw std::runtime_error("bad"); }
};

class PointerEventsTest : public ::testing::Test {
  protected:
    PointerEventsTest() : w(800, 600, false), canvas(w.MakeCanvas({800, 600})) {}
    // Screen point (top left origin) of a canvas point (centre origin, y up).
    static Vec2 Screen(float x, float y) { return {400 + x, 300 - y}; }

    UiTestWorld w;
    RectTransform& canvas;
};

TEST_F(PointerEventsTest, AClickGoesToTheTopmostInteractableButtonOnly) {
    int below = 0, above = 0, other = 0;
    auto& a = UiTestWorld::ButtonOn(
        UiTestWorld::Element("A", canvas, {0.5F, 0.5F}, {0, 0}, {200, 100}), &below);
    auto& b = UiTestWorld::ButtonOn(
        UiTestWorld::Element("B", canvas, {0.5F, 0.5F}, {50, 0}, {200, 100}), &above);
    w.Click(Screen(20, 0));  // where they overlap: B is later, so on top
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    w.Click(Screen(-80, 0));  // only A there
    EXPECT_EQ(below, 1);

    // Passed through: an inactive button, a graphic that is not a raycast target.
    b.gameObject().SetActive(false);
    w.Click(Screen(20, 0));
    EXPECT_EQ(below, 2);
    b.gameObject().SetActive(true);
    b.gameObject().GetComponent<engine::Image>()->SetRaycastTarget(false);
    w.Click(Screen(20, 0));
    EXPECT_EQ(below, 3);
    EXPECT_EQ(above, 1);

    // A button that is not interactable still covers what is under it.
    b.gameObject().GetComponent<engine::Image>()->SetRaycastTarget(true);
    b.SetInteractable(false);
    w.Click(Screen(20, 0));
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 3);

    // A canvas with a higher sorting order is above, wherever it is in the hierarchy.
    RectTransform& top = w.MakeCanvas({800, 600}, 0, 5, "Top");
    top.SetAsFirstSibling();
    UiTestWorld::ButtonOn(UiTestWorld::Element("C", top, {0.5F, 0.5F}, {0, 0}, {50, 50}), &other);
    w.Click(Screen(0, 0));
    EXPECT_EQ(other, 1);
    EXPECT_EQ(below, 3);
    (void)a;
}

TEST_F(PointerEventsTest, AClickNeedsThePressAndReleaseOnTheSameButton) {
    int aClicks = 0, bClicks = 0;
    auto& a = UiTestWorld::ButtonOn(
        UiTestWorld::Element("A", canvas, {0.5F, 0.5F}, {-150, 0}, {100, 100}), &aClicks);
    UiTestWorld::ButtonOn(UiTestWorld::Element("B", canvas, {0.5F, 0.5F}, {150, 0}, {100, 100}),
                          &bClicks);
    // A label on the button is the raycast target; the press climbs to the button.
    auto& label = RectTransform::Create("Label", &a.transform());
    label.gameObject().AddComponent<engine::Text>().SetText("A");

    engine::Input::InjectPointerDown(Screen(-150, 0));
    w.Step();
    EXPECT_TRUE(a.pressed());
    EXPECT_EQ(a.targetGraphic()->tint(), a.pressedColor());
    engine::Input::InjectPointerMove(Screen(0, 0));
    engine::Input::InjectPointerUp(Screen(150, 0));
    w.Step();
    EXPECT_FALSE(a.pressed()) << "the release goes to the pressed button";
    EXPECT_EQ(a.targetGraphic()->tint(), a.normalColor());
    EXPECT_EQ(aClicks + bClicks, 0);

    // Press and release within one frame still make a click.
    w.Click(Screen(-150, 0));
    EXPECT_EQ(aClicks, 1);
}

TEST_F(PointerEventsTest, ATouchWidgetUnderTheButtonsGetsPressesThatMissThem) {
    RectTransform& area = RectTransform::Create("Touch", &canvas);
    area.SetAnchorMin({0, 0});
    area.SetAnchorMax({1, 1});
    area.SetSizeDelta({0, 0});
    UiTestWorld::ImageOn(area, {1, 1, 1, 0});  // transparent, still a raycast target
    auto& touch = area.gameObject().AddComponent<UiEventsTouchArea>();
    int clicks = 0;
    UiTestWorld::ButtonOn(UiTestWorld::Element("BtnBack", canvas, {0, 1}, {60, -60}, {80, 80}),
                          &clicks);

    engine::Input::InjectPointerDown({600, 400});
    w.Step();
    EXPECT_TRUE(touch.down);
    EXPECT_FALSE(touch.up);
    EXPECT_EQ(touch.lastPosition, (Vec2{600, 400}));
    // Dragged over the button and released there: the release still goes to the widget.
    engine::Input::InjectPointerMove({60, 60});
    engine::Input::InjectPointerUp({60, 60});
    w.Step();
    EXPECT_FALSE(touch.down);
    EXPECT_TRUE(touch.up);
    EXPECT_EQ(clicks, 0);
    // A press on the button does not reach the widget; its flags stay as they were.
    w.Click({60, 60});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(touch.downs, 1);
    EXPECT_TRUE(touch.up);
}

TEST_F(PointerEventsTest, PressesOffTheUiStayAvailableToGameCode) {
    int clicks = 0;
    UiTestWorld::ButtonOn(UiTestWorld::Element("Btn", canvas, {0.5F, 0.5F}, {0, 0}, {100, 100}),
                          &clicks);
    engine::Input::InjectPointerDown({700, 500});
    w.Step();
    EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
    EXPECT_TRUE(engine::Input::GetMouseButton(0));
    EXPECT_EQ(engine::Input::mousePosition(), (Vec2{700, 500}));
    EXPECT_FALSE(engine::EventSystem::current()->IsPointerOverGameObject());
    w.Step();
    EXPECT_FALSE(engine::Input::GetMouseButtonDown(0)) << "down only in the frame it happened";
    EXPECT_TRUE(engine::Input::GetMouseButton(0));
    engine::Input::InjectPointerMove({400, 300});
    engine::Input::InjectPointerUp({400, 300});
    w.Step();
    EXPECT_TRUE(engine::Input::GetMouseButtonUp(0));
    EXPECT_FALSE(engine::Input::GetMouseButton(0));
    EXPECT_TRUE(engine::EventSystem::current()->IsPointerOverGameObject());
    EXPECT_EQ(clicks, 0);

    // Esc is the back key.
    engine::Input::InjectKeyPress(engine::Key::Escape);
    w.Step();
    EXPECT_TRUE(engine::Input::GetKeyDown(engine::Key::Escape));
    w.Step();
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::Key::Escape));
}

TEST_F(PointerEventsTest, AThrowingHandlerOrListenerIsLoggedAndTheFrameGoesOn) {
    int later = 0;
    auto& btn = UiTestWorld::ButtonOn(
        UiTestWorld::Element("Btn", canvas, {0.5F, 0.5F}, {0, 0}, {100, 100}), nullptr);
    btn.onClick.AddListener([] { throw std::runtime_error("listener failed"); });
    btn.onClick.AddListener([&] { ++later; });
    auto& other = UiTestWorld::Element("Bad", canvas, {0.5F, 0.5F}, {200, 0}, {100, 100});
    UiTestWorld::ImageOn(other, Color::White());
    other.gameObject().AddComponent<UiEventsThrower>();

    engine::LogCapture log;
    w.Click({400, 300});
    EXPECT_EQ(later, 1);
    EXPECT_TRUE(log.Contains("listener failed"));
    w.Click({600, 300});
    EXPECT_TRUE(log.Contains("OnPointerClick"));
    EXPECT_EQ(w->time().frameCount, 2U);
}

// An overlay that takes what lands in its rectangle (and Esc), as a platform overlay does.
class TakeInRect : public engine::InputInterceptor {
  public:
    engine::Rect rect;
    int taken = 0;
    engine::Layer inputLayer() const override { return engine::Layer::Banner; }
    bool InterceptPointer(const engine::PointerInput& e) override {
        if (!rect.Contains(e.position)) return false;
        ++taken;
        return true;
    }
    bool InterceptKey(engine::Key key, bool) override { return key == engine::Key::Escape; }
};

TEST_F(PointerEventsTest, AnInterceptorTakesEventsBeforeTheGameButNeverAHeldRelease) {
    int clicks = 0;
    UiTestWorld::ButtonOn(UiTestWorld::Element("B", canvas, {0.5F, 0.5F}, {0, 0}, {800, 600}),
                          &clicks);
    TakeInRect overlay;
    overlay.rect = {0, 0, 100, 100};
    auto& input = *engine::InputSystem::current();
    input.AddInterceptor(overlay);
    w.Click({50, 50});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(overlay.taken, 2);
    EXPECT_FALSE(engine::Input::GetMouseButtonDown(0));
    w.Click({400, 300});
    EXPECT_EQ(clicks, 1);

    // A press the game holds ends for the game even when released over the overlay.
    engine::Input::InjectPointerDown({400, 300});
    w.Step();
    engine::Input::InjectPointerUp({50, 50});
    w.Step();
    EXPECT_TRUE(engine::Input::GetMouseButtonUp(0));
    EXPECT_FALSE(engine::Input::GetMouseButton(0));

    engine::Input::InjectKeyPress(engine::Key::Escape);
    w.Step();
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::Key::Escape));
    input.RemoveInterceptor(overlay);
    engine::Input::InjectKeyPress(engine::Key::Escape);
    w.Step();
    EXPECT_TRUE(engine::Input::GetKeyDown(engine::Key::Escape));
}

}  // namespace

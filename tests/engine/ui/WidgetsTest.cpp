// [UI][Widgets] the sliding toggle, the link row and button listeners.
#include <gtest/gtest.h>

#include "engine/ui/LinkRow.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/ui/UiTestWorld.h"

namespace {

using namespace uitest;

// Clicks on widgets at screen points and checks their state, their listeners and what they pass on
// to the application. The fixture uses no renderer, and its canvas reference equals the 800 x 600
// screen, so a unit is a pixel and the canvas centre is at (400, 300). It builds w before the
// canvas reference, which points into that world. Click advances one short frame, while Advance
// lets longer animations finish.
class WidgetsTest : public ::testing::Test {
  protected:
    WidgetsTest() : w(800, 600, false), canvas(w.MakeCanvas({800, 600})) {}
    UiTestWorld w;
    RectTransform& canvas;
};

TEST_F(WidgetsTest, TheToggleFlipsOnClickTellsItsListenersAndSlidesItsHandle) {
    RectTransform& track = UiTestWorld::Element("Switch", canvas, {0.5F, 0.5F}, {0, 0}, {100, 40});
    UiTestWorld::ImageOn(track, Color::White());
    RectTransform& knob = UiTestWorld::Element("Knob", track, {0.5F, 0.5F}, {0, 0}, {40, 40});
    UiTestWorld::ImageOn(knob, Color::White());
    auto& toggle = track.gameObject().AddComponent<engine::Toggle>();
    toggle.SetHandle(&knob);
    toggle.SetSlideTime(0.1F);
    std::vector<bool> told;
    toggle.onValueChanged.AddListener([&](bool on) { told.push_back(on); });
    // The handle's centre can travel (100 - 40) / 2 = 30 units either way. No frame has run yet,
    // so it must already be in place.
    EXPECT_FLOAT_EQ(knob.anchoredPosition().x, -30) << "off: at the left end";
    EXPECT_EQ(toggle.background()->color(), toggle.offColor());

    w.Click({400, 300});
    EXPECT_TRUE(toggle.isOn());
    EXPECT_EQ(told, std::vector<bool>{true});
    // The click ran a single frame of 1/60 s, much less than the slide time of 0.1 s, so the
    // handle must be between its two ends.
    float midway = knob.anchoredPosition().x;
    EXPECT_GT(midway, -30);
    EXPECT_LT(midway, 30) << "sliding, not jumping";
    // Longer than the slide time, so the handle has arrived.
    w->Advance(0.2);
    EXPECT_FLOAT_EQ(knob.anchoredPosition().x, 30);
    EXPECT_EQ(toggle.background()->color(), toggle.onColor());

    // Set from code: only a change is told; the value it already has is not.
    toggle.SetIsOn(true);
    EXPECT_EQ(told, std::vector<bool>{true});
    toggle.SetIsOn(false);
    toggle.SetIsOn(false);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    // Switched on again so that the silent change below has something to change. This adds the
    // third entry, true, to the list.
    toggle.SetIsOn(true);
    w->Advance(0.2);

    // Set from code without telling anyone, as a dialog restoring a stored choice does.
    toggle.SetIsOnWithoutNotify(false);
    // Moves the handle to its end at once, with no frame needed.
    toggle.SnapHandle();
    EXPECT_FLOAT_EQ(knob.anchoredPosition().x, -30);
    toggle.SetInteractable(false);
    w.Click({400, 300});
    EXPECT_FALSE(toggle.isOn());
    // Still three entries: neither the silent change nor the click on the disabled toggle was
    // told.
    EXPECT_EQ(told, (std::vector<bool>{true, false, true})) << "not interactable: no click";
}

TEST_F(WidgetsTest, ALinkRowOpensItsAddressWhenClicked) {
    RectTransform& row = UiTestWorld::Element("Row", canvas, {0.5F, 0.5F}, {0, 100}, {400, 30});
    RectTransform& label = RectTransform::Create("Label", &row);
    label.SetAnchorMin({0, 0});
    label.SetAnchorMax({1, 1});
    label.SetSizeDelta({0, 0});
    label.gameObject().AddComponent<engine::Text>();
    auto& link = row.gameObject().AddComponent<engine::LinkRow>();
    // The row has no Text of its own, so the words go to the one on its child, which is why the
    // label exists before this call.
    link.SetText("Privacy Policy");
    link.SetUrl("https://example.org/privacy");
    EXPECT_EQ(label.gameObject().GetComponent<engine::Text>()->text(), "Privacy Policy");

    // The row is centred 100 units above the middle, which is screen row 200, and covers rows
    // 185..215. The later click at row 300 misses it.
    w.Click({400, 200});
    // Stops the test here if nothing was opened, as the next line reads the first entry.
    ASSERT_EQ(w->app().openedUrls().size(), 1U);
    EXPECT_EQ(w->app().openedUrls()[0], "https://example.org/privacy");
    w.Click({400, 300});  // off the row
    EXPECT_EQ(w->app().openedUrls().size(), 1U);
}

TEST_F(WidgetsTest, ButtonListenersCanBeReplaced) {
    int first = 0, second = 0;
    auto& b = UiTestWorld::ButtonOn(
        UiTestWorld::Element("Btn", canvas, {0.5F, 0.5F}, {0, 0}, {100, 100}), &first);
    w.Click({400, 300});
    // Removes the counting listener that ButtonOn added as well, so the second click must leave
    // the first counter at 1.
    b.onClick.RemoveAllListeners();
    b.onClick.AddListener([&] { ++second; });
    w.Click({400, 300});
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

}  // namespace

// [Screens][View] widgets found by name prefix, inactive panels included, clicks routed by name.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "screens/View.h"
#include "tests/game/GameTestWorld.h"

namespace {

// Builds a small screen by hand and adds a View to it, then checks which widgets it collected and
// which clicks it passes on. ViewProbe stands in for a real screen: HandButton records the names
// in the order they arrive, and ViewAwake copies the size of ButtonDict at that moment, so the
// test can tell that it was filled by then. The widgets have to exist before the view is added,
// because the dictionaries are checked right after AddComponent.
class ViewProbe : public View {
  public:
    std::vector<std::string> clicks;
    size_t buttonsAtAwake = 0;
    void HandButton(engine::GameObject& go) override { clicks.push_back(go.name()); }
    void ViewAwake() override { buttonsAtAwake = ButtonDict.size(); }
};

// Makes a 60 by 40 widget under parent; the positions given to the clicked buttons keep them from
// covering each other.
engine::RectTransform& Widget(const char* name, engine::Transform& parent, engine::Vec2 pos) {
    auto& rt = engine::RectTransform::Create(name, &parent);
    rt.SetSizeDelta({60, 40});
    rt.SetAnchoredPosition(pos);
    return rt;
}

engine::Button& AddButton(const char* name, engine::Transform& parent, engine::Vec2 pos) {
    auto& rt = Widget(name, parent, pos);
    rt.gameObject().AddComponent<engine::Image>();
    return rt.gameObject().AddComponent<engine::Button>();
}

TEST(View, FindsWidgetsByPrefixAndRoutesClicksByName) {
    gametest::GameTestWorld w;
    engine::Describe<ViewProbe>("ViewProbeForViewTest");
    auto& root = engine::RectTransform::Create("Screen");
    root.gameObject().AddComponent<engine::Canvas>();
    root.gameObject().AddComponent<engine::CanvasScaler>().SetReferenceResolution({320, 180});
    // One name with the prefix, one without it and one with a capital B: only the first may be
    // collected, as the match is case-sensitive.
    AddButton("btnPlay", root, {-100, 50});
    AddButton("Play", root, {0, 50});
    AddButton("BtnPlay", root, {100, 50});
    auto& panel = engine::RectTransform::Create("Panel", &root);
    panel.gameObject().SetActive(false);
    AddButton("btnNext", panel, {0, -50});
    AddButton("btnTwice", root, {-100, -20});
    AddButton("btnTwice", root, {100, -20});
    // Two objects share this name, one with an Image and one with a Text. Prefix and component
    // must both fit, so the first alone enters ImageDict and the second enters neither dictionary.
    Widget("imgLogo", root, {0, 0}).gameObject().AddComponent<engine::Image>();
    Widget("imgLogo", root, {0, 0}).gameObject().AddComponent<engine::Text>();
    Widget("txtScore", root, {0, 0}).gameObject().AddComponent<engine::Text>();
    // Has to be listening before the view is added, since the duplicate name is reported while it
    // collects its widgets.
    engine::LogCapture log;
    auto& view = root.gameObject().AddComponent<ViewProbe>();

    // The three are btnPlay, btnNext and a single entry for the two btnTwice.
    EXPECT_EQ(view.buttonsAtAwake, 3u) << "dictionaries are filled before ViewAwake";
    EXPECT_TRUE(view.ButtonDict.contains("btnPlay"));
    EXPECT_TRUE(view.ButtonDict.contains("btnNext")) << "inactive panels count";
    EXPECT_FALSE(view.ButtonDict.contains("Play"));
    EXPECT_FALSE(view.ButtonDict.contains("BtnPlay"));
    EXPECT_EQ(view.ImageDict.size(), 1u);
    EXPECT_EQ(view.TextDict.size(), 1u);
    EXPECT_TRUE(view.TextDict.contains("txtScore"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error, " Button has keybtnTwice"), 1u);
    // The shorter text would match a report for any button, so a count of 1 means btnTwice was the
    // only name reported.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, " Button has key"), 1u);

    w.Frames(2);
    ASSERT_TRUE(w.Click("btnPlay"));
    w.Frames(1);
    // The click lands on the button, yet the name is absent from clicks below, because the view
    // did not wire it.
    ASSERT_TRUE(w.Click("Play"));
    w.Frames(1);
    // btnNext was wired while its panel was inactive; the panel is switched on so that a click can
    // reach it.
    panel.gameObject().SetActive(true);
    ASSERT_TRUE(w.Click("btnNext"));
    w.Frames(1);
    EXPECT_EQ(view.clicks, (std::vector<std::string>{"btnPlay", "btnNext"}));
    // Both buttons of a duplicated name are wired.
    view.clicks.clear();
    // Invokes each button directly, since a click by name could not tell the two apart.
    for (engine::Button* b : root.gameObject().GetComponentsInChildren<engine::Button>())
        if (b->gameObject().name() == "btnTwice") b->onClick.Invoke();
    EXPECT_EQ(view.clicks, (std::vector<std::string>{"btnTwice", "btnTwice"}));
}

}  // namespace

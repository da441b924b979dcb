// [UI][Layout] anchors, pivots, anchored positions, canvas scaling, layouts from files.
#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/Template.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestWorld.h"

namespace {

using namespace uitest;
using engine::Vec3;

// Compares with a small tolerance, as the positions are results of float arithmetic.
void ExpectVec(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
}

// The anchoring operation the SDK writes on top of the toolkit: set the anchored position, then
// the anchors of a preset (one preset leaves the anchors alone).
enum class Preset {
    // Failures print the preset as a number counted from 0 in this order, so 9 in a trace means
    // BottomStretch.
    TopLeft,
    TopCenter,
    TopRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
    BottomStretch,
    VertStretchLeft,
    VertStretchRight,
    VertStretchCenter,
    HorStretchTop,
    HorStretchMiddle,
    HorStretchBottom,
    StretchAll
};
// Anchors are fractions of the parent, with (0, 0) at the bottom left and (1, 1) at the top right.
// Where min and max are equal on an axis the element hangs on a point; where they differ it
// stretches with the parent.
struct PresetAnchors {
    Preset preset;
    Vec2 min, max;
};
// Rows are found by their preset and not by index. The BottomStretch row holds the anchors the
// test gives each element beforehand, so those two places must be changed together.
constexpr PresetAnchors kTable[] = {
    {Preset::TopLeft, {0, 1}, {0, 1}},
    {Preset::TopCenter, {0.5F, 1}, {0.5F, 1}},
    {Preset::TopRight, {1, 1}, {1, 1}},
    {Preset::MiddleLeft, {0, 0.5F}, {0, 0.5F}},
    {Preset::MiddleCenter, {0.5F, 0.5F}, {0.5F, 0.5F}},
    {Preset::MiddleRight, {1, 0.5F}, {1, 0.5F}},
    {Preset::BottomLeft, {0, 0}, {0, 0}},
    {Preset::BottomCenter, {0.5F, 0}, {0.5F, 0}},
    {Preset::BottomRight, {1, 0}, {1, 0}},
    {Preset::BottomStretch, {0.3F, 0.2F}, {0.6F, 0.4F}},  // the element's own, unchanged
    {Preset::VertStretchLeft, {0, 0}, {0, 1}},
    {Preset::VertStretchRight, {1, 0}, {1, 1}},
    {Preset::VertStretchCenter, {0.5F, 0}, {0.5F, 1}},
    {Preset::HorStretchTop, {0, 1}, {1, 1}},
    {Preset::HorStretchMiddle, {0, 0.5F}, {1, 0.5F}},
    {Preset::HorStretchBottom, {0, 0}, {1, 0}},
    {Preset::StretchAll, {0, 0}, {1, 1}},
};

void SetAnchor(RectTransform& source, Preset preset, int offsetX, int offsetY) {
    // The position is set while the old anchors still apply. The result is right only because
    // changing anchors keeps the anchored position, so the offsets end up counted from the new
    // anchors.
    source.SetAnchoredPosition({static_cast<float>(offsetX), static_cast<float>(offsetY)});
    for (const PresetAnchors& row : kTable)
        if (row.preset == preset && preset != Preset::BottomStretch) {
            source.SetAnchorMin(row.min);
            source.SetAnchorMax(row.max);
        }
}

TEST(LayoutTest, SetAnchorPresetsGiveTheTablesAnchorsAndKeepTheOffsets) {
    UiTestWorld w(800, 600, false);
    RectTransform& canvas = w.MakeCanvas({800, 600});
    for (const PresetAnchors& row : kTable) {
        SCOPED_TRACE(static_cast<int>(row.preset));
        RectTransform& rt = RectTransform::Create("Icon", &canvas);
        // Every element starts from these uneven anchors, so a preset that failed to set either of
        // them would be noticed.
        rt.SetAnchorMin({0.3F, 0.2F});
        rt.SetAnchorMax({0.6F, 0.4F});
        rt.SetSizeDelta({60, 40});
        SetAnchor(rt, row.preset, 5, 7);
        ExpectVec(rt.anchoredPosition(), {5, 7});
        ExpectVec(rt.anchorMin(), row.min);
        ExpectVec(rt.anchorMax(), row.max);
        // The pivot sits at the anchor reference point plus the offsets, in the canvas.
        Vec2 ref{-400 + 800 * (row.min.x + row.max.x) / 2,
                 -300 + 600 * (row.min.y + row.max.y) / 2};
        // The canvas has its origin in its centre, hence the -400 and -300. For TopRight the
        // reference is (400, 300) and the local position (405, 307). For BottomStretch the middle
        // of the anchors is (0.45, 0.3), which gives (-40, -120) and then (-35, -113).
        ExpectVec(rt.localPosition().xy(), ref + Vec2{5, 7});
        engine::Destroy(&rt.gameObject());
    }
    // The self-ad icon: TopRight, (-46.7, -49.2) cut toward zero.
    RectTransform& icon = RectTransform::Create("Icon", &canvas);
    icon.SetSizeDelta({80, 80});
    SetAnchor(icon, Preset::TopRight, static_cast<int>(-46.7F), static_cast<int>(-49.2F));
    // Corners 0 and 2 are opposite each other, so their average is the centre of the icon,
    // expected at (754, 551).
    auto corners = icon.GetWorldCorners();
    // A top-level canvas's world space is screen pixels with y up.
    EXPECT_NEAR((corners[0].x + corners[2].x) / 2, 800 - 46, 1e-3);
    EXPECT_NEAR((corners[0].y + corners[2].y) / 2, 600 - 49, 1e-3);
}

TEST(LayoutTest, AnchoredAndLocalPositionsAreOneAndSurviveRectangleChanges) {
    UiTestWorld w(800, 600, false);
    RectTransform& canvas = w.MakeCanvas({800, 600});
    RectTransform& panel = UiTestWorld::Element("Panel", canvas, {0.5F, 0.5F}, {0, 0}, {400, 200});
    RectTransform& stretched = RectTransform::Create("Fill", &panel);
    stretched.SetAnchorMin({0, 0});
    stretched.SetAnchorMax({1, 1});
    stretched.SetSizeDelta({-20, -20});
    RectTransform& corner = UiTestWorld::Element("Corner", panel, {1, 0}, {-10, 10}, {20, 20});
    corner.SetPivot({1, 0});

    // The size is the parent's 400 x 200 plus the delta of -20 on each axis. The rectangle is
    // measured from the central pivot, so it starts at minus half of 380 and 180.
    EXPECT_EQ(stretched.rect(), (engine::Rect{-190, -90, 380, 180}));
    // The anchor (1, 0) is the panel's lower right corner, (200, -100) from its centre. Adding the
    // offset (-10, 10) gives (190, -90).
    ExpectVec(corner.localPosition().xy(), {190, -90});

    // The parent grows: stretched children grow, anchored children keep their offsets.
    panel.SetSizeDelta({600, 300});
    EXPECT_EQ(stretched.rect().size(), (Vec2{580, 280}));
    ExpectVec(corner.anchoredPosition(), {-10, 10});
    // The lower right corner is now at (300, -150), so the same offset leads to (290, -140).
    ExpectVec(corner.localPosition().xy(), {290, -140});

    // Moving through the plain transform moves the anchored position, and back.
    corner.SetLocalPosition({200, -100, 5});
    // The anchored position is worked out backwards: (200, -100) minus the corner at (300, -150)
    // is (-100, 50).
    ExpectVec(corner.anchoredPosition(), {-100, 50});
    corner.SetAnchoredPosition({-10, 10});
    EXPECT_EQ(corner.localPosition(), (Vec3{290, -140, 5})) << "the local depth is kept";

    // A new pivot keeps the anchored position (the rectangle moves around it).
    corner.SetPivot({0.5F, 0.5F});
    ExpectVec(corner.anchoredPosition(), {-10, 10});
    auto c = corner.GetLocalCorners();
    // Local corners are measured from the pivot. With the pivot in the middle of a 20 x 20
    // element, the first corner is at (-10, -10).
    EXPECT_EQ(c[0], (Vec3{-10, -10, 0}));

    stretched.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
    EXPECT_FLOAT_EQ(stretched.rect().width, 100);
    // The anchors stay stretched, so a width of 100 in a parent 600 wide has to be stored as a
    // delta of 100 - 600 = -500.
    EXPECT_FLOAT_EQ(stretched.sizeDelta().x, -500);

    // The screen is resized: the canvas follows at the next frame.
    w->app().SetScreenSize(1600, 1200);
    w.Step();
    EXPECT_EQ(canvas.rect().size(), (Vec2{800, 600})) << "the reference size, scaled by 2";
    EXPECT_EQ(canvas.localScale(), (Vec3{2, 2, 1}));
    auto world = corner.GetWorldCorners();
    // The pivot is 290 right of the canvas centre and the element 20 wide, so its left edge is at
    // 280 units. At scale 2, from the screen centre at 800, that is x = 1360.
    EXPECT_NEAR(world[0].x, 800 + 2 * 280, 1e-2);
}

TEST(LayoutTest, CanvasScaleMatchesWidthHeightOrBetween) {
    engine::CanvasScaler s;
    s.SetReferenceResolution({800, 600});
    struct Case {
        int w, h;
        float match, scale;
    };
    for (Case c :
         {Case{1600, 600, 0, 2}, Case{1600, 600, 1, 1}, Case{1600, 600, 0.5F, std::sqrt(2.0F)},
          Case{800, 600, 0.3F, 1}, Case{400, 1200, 0, 0.5F}}) {
        s.SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(s.ComputeScale(c.w, c.h), c.scale, 1e-4) << c.w << "x" << c.h << " " << c.match;
    }
    // In this mode the screen size no longer counts: 1600 x 600 gives the set factor of 1.5
    // whatever the match value was.
    s.SetUiScaleMode(engine::ScaleMode::ConstantPixelSize);
    s.SetScaleFactor(1.5F);
    EXPECT_FLOAT_EQ(s.ComputeScale(1600, 600), 1.5F);
}

TEST(LayoutTest, LayoutFilesSetRectanglesAndPartsAreFoundByPath) {
    UiTestWorld w(800, 600, false);
    w.world().WriteResource("Layouts/Panel.json", R"({"root": {
        "name": "Panel", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        "children": [
          {"name": "ImgBg", "rect": {"sizeDelta": [300, 200]}, "children": [
            {"name": "BtnGame1", "rect": {"anchorMin": [0, 1], "anchorMax": [0, 1],
                                           "pivot": [0, 1], "anchoredPosition": [10, -10],
                                           "sizeDelta": [120, 60]},
             "components": [{"type": "Image", "color": [1, 0, 0, 1]}, {"type": "Button"}],
             "children": [{"name": "TxtName", "rect": {},
                           "components": [{"type": "Text", "text": "Play", "fontSize": 20}]}]}
          ]}
        ]}})");
    RectTransform& canvas = w.MakeCanvas({800, 600});
    // The resource is asked for without the .json ending it was written with.
    auto layout = w->resources().Load<engine::Template>("Layouts/Panel");
    ASSERT_TRUE(layout);
    engine::GameObject& panel = w->Instantiate(*layout, &canvas);
    // The path starts below the object Find is called on, so it names ImgBg first and leaves out
    // Panel.
    engine::Transform* btn = panel.transform().Find("ImgBg/BtnGame1");
    ASSERT_TRUE(btn);
    ASSERT_TRUE(btn->gameObject().GetComponent<engine::Button>());
    auto* label = panel.transform().Find("ImgBg/BtnGame1/TxtName");
    ASSERT_TRUE(label && label->gameObject().GetComponent<engine::Text>());
    EXPECT_EQ(label->gameObject().GetComponent<engine::Text>()->text(), "Play");

    // Find returns a plain Transform. The cast succeeds only if the layout file produced a
    // RectTransform for this part.
    auto* rt = dynamic_cast<RectTransform*>(btn);
    ASSERT_TRUE(rt);
    ExpectVec(rt->anchoredPosition(), {10, -10});
    // Its top left corner is 10 units in from the top left of the 300 x 200 background.
    auto corners = rt->GetWorldCorners();
    // Corner 1 is the top left one, which is also this button's pivot. The background is centred
    // on the canvas at (400, 300), so its top left is (250, 400), and the offset (10, -10) leads
    // to (260, 390) with y up.
    EXPECT_NEAR(corners[1].x, 400 - 150 + 10, 1e-3);
    EXPECT_NEAR(corners[1].y, 300 + 100 - 10, 1e-3);
    // The root has stretched anchors and a zero size delta, so it takes the full size of the
    // canvas it was instantiated under.
    EXPECT_EQ(dynamic_cast<RectTransform&>(panel.transform()).rect().size(), (Vec2{800, 600}));
}

}  // namespace

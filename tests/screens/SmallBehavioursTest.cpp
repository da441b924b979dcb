// [Screens][IconAni][Rotate][BBFull][Touchwj][LoadingView] the small behaviours on their own.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/BowAndArrow.h"
#include "screens/BBFull.h"
#include "screens/IconAni.h"
#include "screens/LoadingView.h"
#include "screens/Rotate.h"
#include "screens/Touchwj.h"
#include "tests/game/GameTestWorld.h"

namespace {

using engine::Vec3;
using gametest::GameTestWorld;

// Runs five small behaviours, each in its own world, and reads the result from transforms and
// flags after a chosen time. IconAni, Rotate and BBFull are added to objects made by hand, so
// their first frame is run before anything is measured; Touchwj and LoadingView need the play
// scene and are reached through its instances.
TEST(IconAni, WithALoopOfTwoSecondsItPulsesInTheFirstAndRestsInTheSecondAlsoWhenPaused) {
    GameTestWorld w;
    auto& icon = engine::GameObject::Create("Icon");
    icon.transform().SetLocalScale({2, 2, 2});
    icon.AddComponent<IconAni>().loopTime = 2;
    // The time scale is process-wide, so it is set back to 1 at the end. At 0 game time stands
    // still, and the pulse has to run on real time.
    engine::Time::SetTimeScale(0);
    w.Frames(1);  // first frame: starts at full size
    w.Advance(0.5);
    // Half a second in, the curve is at 0.92 of the starting scale: 2 * 0.92 = 1.84.
    EXPECT_NEAR(icon.transform().localScale().x, 2 * 0.92F, 0.01F);
    w.Advance(0.5);
    EXPECT_NEAR(icon.transform().localScale().x, 2, 0.01F);
    w.Advance(0.5);
    EXPECT_NEAR(icon.transform().localScale().x, 2, 1e-4) << "the curve is not stretched";
    // 0.5 + 0.5 + 0.5 + 0.75 = 2.25 s, a quarter of a second into the second cycle.
    w.Advance(0.75);  // into the next cycle
    EXPECT_LT(icon.transform().localScale().x, 1.99F);
    engine::Time::SetTimeScale(1);
}

TEST(Rotate, SpinsAboutTheVerticalAxisInGameTime) {
    GameTestWorld w;
    auto& spinner = engine::GameObject::Create("Spinner");
    spinner.AddComponent<Rotate>();
    w.Frames(1);
    float start = spinner.transform().eulerAngles().y;
    w.Advance(0.5);
    // 50 degrees in half a second is 100 degrees a second, measured from the angle after the first
    // frame.
    EXPECT_NEAR(spinner.transform().eulerAngles().y - start, 50, 0.1F);
}

TEST(BBFull, FindsTheMainCameraAndKeepsFacingIt) {
    GameTestWorld w;
    auto& cam = engine::GameObject::Create("MainCamera");
    cam.AddComponent<engine::Camera>();
    cam.transform().SetPosition({3, 4, -10});
    auto& board = engine::GameObject::Create("Board");
    auto& bb = board.AddComponent<BBFull>();
    bb._RotSpeed = 90;
    w.Frames(2);
    EXPECT_EQ(bb._Camera.get(), cam.GetComponent<engine::Camera>());
    // Neither object moves, so the direction is worked out once and serves both checks. A turn
    // about this axis leaves forward unchanged, which is why the dot product stays 1 while _Rot
    // grows.
    Vec3 toCamera = (cam.transform().position() - board.transform().position()).Normalized();
    EXPECT_NEAR(Vec3::Dot(board.transform().forward(), toCamera), 1, 1e-3);
    w.Advance(0.5);
    EXPECT_NEAR(Vec3::Dot(board.transform().forward(), toCamera), 1, 1e-3) << "spins in place";
    // Half a second plus one of the first frames: 90 * 0.5167 is about 46.5 degrees, give or take
    // 2.
    EXPECT_NEAR(bb._Rot, 90 * (0.5F + 1 / 60.0F), 2);
}

TEST(Touchwj, DownThenUpLeavesUpSetUntilTheNextPress) {
    GameTestWorld w;
    w.LoadScene(1);
    BowAndArrow& bow = *BowAndArrow::Instance;
    engine::Vec2 field{160, 120};
    engine::Input::InjectPointerDown(field);
    w.Frames(1);
    EXPECT_TRUE(bow.down);
    EXPECT_FALSE(bow.up);
    engine::Input::InjectPointerUp(field);
    // Three frames rather than one, to show that up stays set and is not cleared on the frame
    // after the release.
    w.Frames(3);
    EXPECT_FALSE(bow.down);
    EXPECT_TRUE(bow.up);
    engine::Input::InjectPointerDown(field);
    w.Frames(1);
    EXPECT_TRUE(bow.down);
    EXPECT_FALSE(bow.up);
}

TEST(LoadingView, ShowAndHideSwitchItsPicture) {
    GameTestWorld w;
    w.LoadScene(1);
    LoadingView& view = *LoadingView::Instance;
    ASSERT_FALSE(view.LoadingViewObj->activeSelf());
    view.Show();
    EXPECT_TRUE(view.LoadingViewObj->activeSelf());
    view.Hide();
    EXPECT_FALSE(view.LoadingViewObj->activeSelf());
}

}  // namespace

// [Game][BowAndArrow] drawing, aiming and shooting through pointer presses on the play field.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Input.h"
#include "game/BowAndArrow.h"
#include "game/GameMgr.h"
#include "game/RotateArrow.h"
#include "screens/GamePlay.h"
#include "tests/game/GameTestWorld.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using gametest::GameTestWorld;

class BowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        w.LoadScene(1);
        w.Frames(2);
        bow = BowAndArrow::Instance.get();
        ASSERT_NE(bow, nullptr);
    }
    // A point on the play field at `angle` degrees from the bow, `reach` units away.
    Vec2 Toward(float angle, float reach = 6) const {
        Vec3 p = bow->transform().position();
        float a = angle * engine::kDeg2Rad;
        return w.ScreenOf({p.x + reach * std::cos(a), p.y + reach * std::sin(a), 0});
    }
    // Holds the press for `frames`, keeping the pointer at `angle` from the moving hand.
    void Hold(float angle, int frames, float reach = 6) {
        for (int k = 0; k < frames; ++k) {
            engine::Input::InjectPointerMove(Toward(angle, reach));
            w.Frames(1);
        }
    }
    float Angle() const {
        float z = bow->transform().localEulerAngles().z;
        return z > 180 ? z - 360 : z;
    }
    engine::GameObject* Nocked() const { return bow->arrow.get(); }

    GameTestWorld w;
    BowAndArrow* bow = nullptr;
};

TEST_F(BowTest, FullHoldShootsWithTheFullImpulseAndAShortHoldWithLess) {
    engine::GameObject* arrow = Nocked();
    engine::Input::InjectPointerDown(Toward(20));
    Hold(20, 40);
    EXPECT_FLOAT_EQ(bow->length, 1);
    engine::Input::InjectPointerUp(Toward(20));
    w.Frames(1);
    EXPECT_FALSE(bow->canPull);
    EXPECT_EQ(arrow->transform().parent(), nullptr);
    auto* rb = arrow->GetComponent<engine::Rigidbody2D>();
    Vec2 v = rb->velocity();
    EXPECT_NEAR(v.Length(), bow->foce / rb->mass(), 0.3F);
    EXPECT_NEAR(std::atan2(v.y, v.x) * engine::kRad2Deg, 20, 1.0F);
    EXPECT_TRUE(arrow->GetComponent<RotateArrow>()->enabled());

    // A fresh arrow, drawn for six frames: the first frame of the press adds nothing.
    w.Advance(0.3);
    EXPECT_EQ(bow->length, 0) << "the string relaxes after the shot";
    GameMgr::Instance()->ContinueGame();
    w.Frames(1);
    arrow = Nocked();
    engine::Input::InjectPointerDown(Toward(0));
    w.Frames(6);
    EXPECT_NEAR(bow->length, 5 * 2 / 60.0F, 1e-4);
    engine::Input::InjectPointerUp(Toward(0));
    w.Frames(1);
    // The release frame still draws before it shoots: six frames' worth.
    rb = arrow->GetComponent<engine::Rigidbody2D>();
    EXPECT_NEAR(rb->velocity().Length(), bow->foce * 6 * 2 / 60.0F / rb->mass(), 0.3F);
}

TEST_F(BowTest, PressAndReleaseWithinOneFrameNeverDrawsOrShoots) {
    engine::GameObject* arrow = Nocked();
    engine::Input::InjectClick(Toward(10));
    w.Frames(10);
    EXPECT_TRUE(bow->canPull);
    EXPECT_EQ(arrow->transform().parent(), &bow->transform());
    EXPECT_EQ(bow->length, 0);
    EXPECT_EQ(w.SoundsPlayed("string_release"), 0u);
}

TEST_F(BowTest, AimFollowsThePointerWithinTheBowsLimits) {
    struct Case {
        float pointer, expected;
    };
    const Case cases[] = {{15, 15}, {-20, -20}, {88, 70}, {120, 70}, {-60, -30}, {-85, -30}};
    engine::Input::InjectPointerDown(Toward(0));
    Hold(0, 40);
    for (const Case& c : cases) {
        Hold(c.pointer, 6, 3);  // the hand moves with the aim; let it settle
        EXPECT_NEAR(Angle(), c.expected, 0.5F) << "pointer at " << c.pointer;
        float body = bow->body->eulerAngles().z;
        body = body > 180 ? body - 360 : body;
        EXPECT_NEAR(body, c.expected / 2, 0.5F);
        float head = bow->head->eulerAngles().z;
        EXPECT_NEAR(head > 180 ? head - 360 : head, c.expected, 0.5F);
    }
}

TEST_F(BowTest, EachSoundPlaysOncePerArrowAndAHeldPressWaitsForTheNextArrow) {
    w.ClearSounds();
    engine::Input::InjectPointerDown(Toward(10));
    w.Advance(0.3);
    engine::Input::InjectPointerUp(Toward(10));
    w.Frames(2);
    // Pressing again while the arrow flies does nothing.
    engine::Input::InjectPointerDown(Toward(10));
    w.Advance(0.3);
    EXPECT_EQ(bow->length, 0);
    EXPECT_EQ(w.SoundsPlayed("string_pull"), 1u);
    EXPECT_EQ(w.SoundsPlayed("string_release"), 1u);
    EXPECT_EQ(w.SoundsPlayed("arrow_swoosh"), 1u);
    // Still held when the next arrow is nocked: drawing starts at once.
    GameMgr::Instance()->ContinueGame();
    w.Advance(0.2);
    EXPECT_GT(bow->length, 0.2F);
    EXPECT_EQ(w.SoundsPlayed("string_pull"), 2u);
}

TEST_F(BowTest, NockingTwiceWithoutAShotKeepsOneArrowAndTheShotStillCounts) {
    GameMgr::Instance()->ContinueGame();
    GameMgr::Instance()->ContinueGame();
    w.Frames(2);
    int nocked = 0;
    for (const auto& child : bow->gameObject().children())
        nocked += child->name() == "arrow" ? 1 : 0;
    EXPECT_EQ(nocked, 1);
    engine::Input::InjectPointerDown(Toward(0));
    Hold(0, 10);
    engine::Input::InjectPointerUp(Toward(0));
    w.Advance(1.5);
    EXPECT_TRUE(
        GameMgr::Instance()->gamePlay.As<GamePlay>()->image("imgOver").gameObject().activeSelf() ||
        GameMgr::Instance()
            ->gamePlay.As<GamePlay>()
            ->image("imgDefeated")
            .gameObject()
            .activeSelf());
}

}  // namespace

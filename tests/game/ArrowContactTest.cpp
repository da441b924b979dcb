// [Game][RotateArrow][EffectApple] what an arrow's first contacts mean, flown through the real
// play scene's objects.
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/BowAndArrow.h"
#include "game/GameMgr.h"
#include "game/RotateArrow.h"
#include "screens/GamePlay.h"
#include "tests/game/GameTestWorld.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using gametest::GameTestWorld;

// The play scene with helpers to fly arrows through it.
struct Range {
    // The body runs after every member is built, so w is ready here although it is declared last.
    // Fly and Shown dereference the bow, the game manager and the play screen without a check, so
    // the scene has to be loaded before either is called.
    Range() {
        w.LoadScene(1);
        w.Frames(2);
    }
    // Sends the nocked arrow from `from` with `velocity`, without gravity, as the bow would.
    engine::GameObject& Fly(Vec2 from, Vec2 velocity) {
        // Takes whatever arrow the bow holds at this moment, so one must be nocked. The bow's own
        // shooting methods are not called, which lets a case start anywhere and at any speed.
        engine::GameObject& a = *BowAndArrow::Instance->arrow;
        // Detached before it is placed, so the bow's movements no longer carry the arrow.
        a.transform().SetParent(nullptr, true);
        a.transform().SetPosition({from.x, from.y, 0});
        auto* rb = a.GetComponent<engine::Rigidbody2D>();
        // Without gravity the path is a straight line: an arrow sent from y 2.13 with velocity
        // {20, 0} is still at 2.13 when it meets something, so the start height alone picks the
        // target.
        rb->SetGravityScale(0);
        a.GetComponent<RotateArrow>()->SetEnabled(true);
        rb->SetIsKinematic(false);
        rb->SetVelocity(velocity);
        return a;
    }
    // Reads the panel's own switch and not whether a parent hides it. It needs the play scene,
    // since the screen is reached through the game manager.
    bool Shown(const char* panel) const {
        return GameMgr::Instance()->gamePlay.As<GamePlay>()->image(panel).gameObject().activeSelf();
    }

    GameTestWorld w;
};

TEST(ArrowContact, FirstContactsDecideTheResult) {
    struct Case {
        const char* name;
        // Changes the scene before the arrow flies; empty for the rows that use the scene as it
        // is.
        std::function<void(Range&)> setUp;
        Vec2 from, velocity;
        // Win and over are separate panels, so a row may expect both, as the back edge row does,
        // or neither, as the row with another object first does. The value removed means that the
        // arrow object itself no longer exists.
        bool win, over, defeated, burst, appleHidden, removed;
    };
    const Case cases[] = {
        {"apple, then the wall", {}, {-2, 2.13F}, {20, 0}, true, false, false, true, true, false},
        {"the wall alone", {}, {-2, 3.2F}, {20, 0}, false, true, false, false, false, false},
        {"apple, then the person",
         {},
         {-0.08F, 2.7F},
         {0, -15},
         true,
         false,
         true,
         false,
         true,
         false},
        {"apple, then the back edge",
         [](Range& t) {
             // Puts the back edge at x 0.5, in the path of an arrow that starts at x -2 and flies
             // right through the apple. The apple is met first and gives the win; the edge then
             // takes the arrow away and adds the over panel, so the arrow is gone instead of
             // stuck.
             t.w.Get("WALLBACK").transform().SetPosition({0.5F, 2, 0});
         },
         {-2, 2.13F},
         {20, 0},
         true,
         true,
         false,
         false,
         true,
         true},
        {"another object first",
         [](Range&) {
             // The fence covers x -1.1 to -0.9 and y 1.13 to 3.13, so the arrow at y 2.13 meets it
             // before the apple. The apple still bursts, but no result panel may show.
             auto& fence = engine::GameObject::Create("Fence");
             fence.transform().SetPosition({-1, 2.13F, 0});
             fence.AddComponent<engine::BoxCollider2D>().SetSize({0.2F, 2});
         },
         {-2, 2.13F},
         {20, 0},
         false,
         false,
         false,
         true,
         true,
         false},
        {"the person alone", {}, {-2, 0}, {20, 0}, false, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Range t;
        // Calling an empty std::function throws, so the rows without a set-up are skipped here.
        if (c.setUp) c.setUp(t);
        // One frame lets the scene run with the changed objects, and clearing the sounds
        // afterwards makes the counts below cover the flight alone.
        t.w.Frames(1);
        t.w.ClearSounds();
        // A Ref and not a plain reference, because the arrow may be destroyed during the flight
        // and the Ref then compares equal to null.
        engine::Ref<engine::GameObject> arrow(&t.Fly(c.from, c.velocity));
        // At 20 units a second this is 12 units of flight, enough to get from x -2 past the person
        // and the wall.
        t.w.Advance(0.6);
        EXPECT_EQ(t.Shown("imgWin"), c.win);
        EXPECT_EQ(t.Shown("imgOver"), c.over);
        EXPECT_EQ(t.Shown("imgDefeated"), c.defeated);
        EXPECT_EQ(t.w.Get("AppleBurst").activeSelf(), c.burst);
        EXPECT_EQ(!t.w.Get("People/Torso/Head/apple").activeSelf(), c.appleHidden);
        EXPECT_EQ(arrow == nullptr, c.removed);
        // A removed arrow can't be looked into, and one in the person behaves differently, which
        // the next tests cover. What is left has ended in the wall: frozen, with its collider off
        // so it causes no further contacts, and heard once.
        if (arrow && !c.defeated) {
            EXPECT_TRUE(arrow->GetComponent<engine::Rigidbody2D>()->isKinematic());
            EXPECT_FALSE(arrow->GetComponent<engine::BoxCollider2D>()->enabled());
            EXPECT_EQ(t.w.SoundsPlayed("wall_hit"), 1u);
            EXPECT_EQ(t.w.SoundsPlayed("apple_burst"), c.burst ? 1u : 0u);
        }
    }
}

TEST(ArrowContact, WithTheSoundSwitchedOffNoSoundOfTheShotIsHeard) {
    // Switched off before the screen exists, and switched off on the running screen.
    for (bool beforeLoad : {true, false}) {
        SCOPED_TRACE(beforeLoad ? "off before the scene" : "off while playing");
        GameTestWorld w;
        if (beforeLoad) {
            // No scene has been loaded yet, so the manager is created by hand to have something to
            // mute.
            GameMgr::Create();
            GameMgr::Instance()->SetMute(true);
        }
        w.LoadScene(1);
        w.Frames(2);
        if (!beforeLoad) GameMgr::Instance()->SetMute(true);
        w.ClearSounds();
        // The same steps as Range::Fly, written out because Range loads the scene in its
        // constructor, which is too late for the case that mutes before the load.
        engine::GameObject& a = *BowAndArrow::Instance->arrow;
        a.transform().SetParent(nullptr, true);
        a.transform().SetPosition({-2, 2.13F, 0});  // through the apple into the wall
        auto* rb = a.GetComponent<engine::Rigidbody2D>();
        rb->SetGravityScale(0);
        a.GetComponent<RotateArrow>()->SetEnabled(true);
        rb->SetIsKinematic(false);
        rb->SetVelocity({20, 0});
        w.Advance(0.6);
        // Without this check a flight that hit nothing would leave no sounds, and the loop below
        // would pass without testing anything.
        ASSERT_EQ(w.SoundsPlayed("wall_hit"), 1u) << "the wall was hit";
        // A muted sound is still entered in the journal, so silence shows as volume 0 and not as a
        // missing entry.
        for (const auto& r : engine::Audio::current()->journal())
            EXPECT_EQ(r.volume, 0.0F) << r.clip << " on " << r.objectName << " is heard";
        GameMgr::Instance()->SetMute(false);
    }
}

TEST(ArrowContact, AnArrowInThePersonMovesWithTheBodyPartThenFreezesAndBleeds) {
    Range t;
    GameTestWorld& w = t.w;
    // The upward part of the velocity tilts the flight, which shows that the arrow turns to its
    // direction: atan2(5, 20) is about 14 degrees. After three frames it has covered about one
    // unit and is still in the air.
    engine::GameObject& arrow = t.Fly({-3, -0.2F}, {20, 5});
    w.Frames(3);
    Vec3 e = arrow.transform().eulerAngles();
    EXPECT_NEAR(e.y, 0, 1e-3);
    EXPECT_NEAR(e.z, std::atan2(5.0F, 20.0F) * engine::kRad2Deg, 0.1F);
    // Another 0.3 s is up to 6 units, enough to reach the person from about x -2.
    w.Advance(0.3);
    ASSERT_NE(arrow.transform().parent(), nullptr);
    EXPECT_EQ(arrow.transform().root().name(), "People") << "stuck in a body part";
    EXPECT_EQ(GameMgr::Instance()->arrow.get(), &arrow);
    EXPECT_EQ(w.Get("People").GetComponent<engine::Animator>()->currentStateName(), "hit");
    EXPECT_TRUE(arrow.GetComponent<engine::Rigidbody2D>()->isKinematic()) << "frozen within 0.05 s";
    EXPECT_NE(w.engine().Find("blood(Clone)"), nullptr);
    w.Advance(2.0);
    // The splash removes itself in this time, while the panel stays.
    EXPECT_EQ(w.engine().Find("blood(Clone)"), nullptr);
    EXPECT_TRUE(t.Shown("imgDefeated"));
}

TEST(ArrowContact, EveryPartOfThePersonReactsAlikeAndTheSplashStaysAtTheArrow) {
    // The hands are the ends of the arms, which the hit animation swings up.
    struct Part {
        const char* path;
        Vec3 at;  // where the arrow strikes, local to the part
    };
    // The arms are struck 1.3 units down from their own origin, out at the hand, where a swing
    // moves the arrow furthest.
    const Part parts[] = {{"People/Legs", {0, 0.9F, 0}},
                          {"People/Torso", {0, 0.45F, 0}},
                          {"People/Torso/Head", {0, 0.55F, 0}},
                          {"People/Torso/ArmNear", {0, -1.3F, 0}},
                          {"People/Torso/ArmFar", {0, -1.3F, 0}}};
    for (const Part& p : parts) {
        const char* path = p.path;
        SCOPED_TRACE(path);
        Range t;
        GameTestWorld& w = t.w;
        engine::GameObject& part = w.Get(path);
        auto* collider = part.GetComponent<engine::Collider2D>();
        ASSERT_NE(collider, nullptr);
        // Goes through the part's transform, so the point follows the pose the part has at this
        // moment.
        Vec3 at = part.transform().TransformPoint(p.at);
        engine::GameObject& arrow = t.Fly({at.x, at.y}, {20, 0});
        // The contact is reported by hand, so the chosen part is hit no matter which collider the
        // arrow would have met first on its way.
        arrow.GetComponent<RotateArrow>()->OnTriggerEnter2D(*collider);
        w.Frames(1);
        EXPECT_EQ(&arrow.transform().parent()->gameObject(), &part) << "stuck in that part";
        EXPECT_EQ(w.Get("People").GetComponent<engine::Animator>()->currentStateName(), "hit");
        engine::GameObject* splash = nullptr;
        // Searching below the arrow, and not in the whole scene, proves that the splash is
        // attached to it.
        for (engine::Transform* c : arrow.GetComponentsInChildren<engine::Transform>())
            if (c->gameObject().name() == "blood(Clone)") splash = &c->gameObject();
        ASSERT_NE(splash, nullptr) << "the splash goes with the arrow";
        // Measures anew at each call, in x and y alone, so a difference in depth does not count.
        auto gap = [&] {
            Vec3 d =
                splash->transform().position() - arrow.transform().Find("BloodPos")->position();
            return std::sqrt(d.x * d.x + d.y * d.y);
        };
        EXPECT_LT(gap(), 0.05F);
        w.Advance(0.5);  // the flinch has swung the arms up by now
        EXPECT_LT(gap(), 0.05F) << "the splash stays at the arrow";
        EXPECT_TRUE(t.Shown("imgDefeated"));
    }
}

TEST(ArrowContact, TheBurstPutsThePiecesBackAndHidesAfterASecond) {
    Range t;
    GameTestWorld& w = t.w;
    engine::GameObject& burst = w.Get("AppleBurst");
    t.Fly({-2, 2.13F}, {20, 0});
    // The apple is about 2 units away, or 0.1 s of flight, so the pieces have had some 0.3 s to
    // fly apart.
    w.Advance(0.4);
    ASSERT_TRUE(burst.activeSelf());
    engine::Transform& piece = w.Get("AppleBurst/Piece1").transform();
    // This is the place Piece1 has in the whole apple. It is checked again after the burst has
    // hidden, when the piece must be back for the next burst.
    EXPECT_GT(Vec3::Distance(piece.localPosition(), {-0.12F, 0.06F, 0}), 0.05F) << "flung";
    w.Advance(1.0);
    EXPECT_FALSE(burst.activeSelf());
    EXPECT_NEAR(Vec3::Distance(piece.localPosition(), {-0.12F, 0.06F, 0}), 0, 1e-4);
}

}  // namespace

TEST(ArrowContact, TheArrowTellsHowItsShotEndedAndHowNearTheAppleItPassed) {
    struct Case {
        const char* name;
        Vec2 from;
        ShotKind kind;
        MissKind miss;
        BodyPart part;
        // Compared for misses alone; in the rows for the chest and the apple it has no effect.
        bool above;
        float nearest;  // at most
    };
    // With the apple met at y 2.13, a path at 3.2 passes 1.07 from that height and one at 2.5
    // passes 0.37, which fits the limits 1.1 and 0.4. A limit of 1e9 means that the distance does
    // not matter in that row.
    const Case cases[] = {
        {"into the wall over the apple",
         {-2, 3.2F},
         ShotKind::Miss,
         MissKind::Wall,
         BodyPart::None,
         true,
         1.1F},
        {"just over the apple",
         {-2, 2.5F},
         ShotKind::Miss,
         MissKind::Wall,
         BodyPart::None,
         true,
         0.4F},
        {"under the wall's foot and on",
         {-2, -3},
         ShotKind::Miss,
         MissKind::Ground,
         BodyPart::None,
         false,
         1e9F},
        {"over the wall and out",
         {-2, 6},
         ShotKind::Miss,
         MissKind::High,
         BodyPart::None,
         true,
         1e9F},
        {"the chest", {-2, 0}, ShotKind::Defeat, MissKind::None, BodyPart::Chest, false, 1e9F},
        {"the apple", {-2, 2.13F}, ShotKind::Win, MissKind::None, BodyPart::None, false, 0.5F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Range t;
        t.Fly(c.from, {20, 0});
        t.w.Advance(0.6);
        // The outcome belongs to the manager, so it is read while this row's world still exists.
        const ShotOutcome& shot = GameMgr::Instance()->reported();
        EXPECT_EQ(shot.kind, c.kind);
        EXPECT_EQ(shot.miss, c.miss);
        EXPECT_EQ(shot.part, c.part);
        EXPECT_TRUE(shot.flown);
        EXPECT_LE(shot.nearest, c.nearest);
        if (c.kind == ShotKind::Miss) {
            EXPECT_EQ(shot.passedAbove, c.above);
        }
    }
}

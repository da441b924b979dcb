// [Physics2D][Colliders] shapes follow the transform's scale and the collider's offset; concave
// outlines; degenerate shapes are reported, not fatal.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/physics/PolygonCollider2D.h"
#include "tests/engine/physics/PhysicsTestWorld.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using physicstest::PhysicsWorld;
using physicstest::PhysTriggerLog;

// Drops a tiny trigger probe at `at` for one step; true when it overlapped something.
bool Probe(PhysicsWorld& w, Vec2 at) {
    GameObject& probe = w.Object("probe", Vec3(at));
    w.Body(probe);
    w.Circle(probe, 0.02F, true);
    auto& log = probe.AddComponent<PhysTriggerLog>();
    w.Step();
    bool hit = !log.hits.empty();
    engine::Destroy(&probe);
    w.Step();
    return hit;
}

TEST(ColliderShapeTest, ShapesFollowScaleOffsetAndRotation) {
    PhysicsWorld w;
    // A box of 1 x 1 offset by (1, 0), under a parent scaled (2, 1) and turned by 90 degrees:
    // in the world it spans x in [-0.5, 0.5] and y in [1, 3].
    auto& parent = w.Object("parent", {0, 0, 0});
    parent.transform().SetLocalScale({2, 1, 1});
    parent.transform().SetEulerAngles({0, 0, 90});
    auto& boxed = w.Object("boxed", {}, &parent.transform());
    w.Box(boxed, {1, 1}).SetOffset({1, 0});
    // A circle of radius 0.5 scaled (1, 3): radius 1.5 around (10, 0).
    auto& round = w.Object("round", {10, 0, 0});
    round.transform().SetLocalScale({1, 3, 1});
    w.Circle(round, 0.5F);
    // An L shape: the notch at the top right is empty.
    auto& ell = w.Object("ell", {20, 0, 0});
    ell.AddComponent<engine::PolygonCollider2D>().SetPoints(
        {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    // Mirrored by a half turn about y (as an arrow flying left): the offset goes to -x.
    auto& flipped = w.Object("flipped", {30, 0, 0});
    flipped.transform().SetEulerAngles({0, 180, 0});
    w.Box(flipped, {0.5F, 0.5F}).SetOffset({1, 0.5F});

    struct Case {
        Vec2 at;
        bool hit;
    };
    const Case cases[] = {
        {{0, 2}, true},        {{0.45F, 1.05F}, true}, {{0, 0.9F}, false},    {{0.6F, 2}, false},
        {{0, 3.1F}, false},    {{10, 1.45F}, true},    {{11.45F, 0}, true},   {{11.6F, 0}, false},
        {{20.5F, 1.5F}, true}, {{21.5F, 1.5F}, false}, {{21.5F, 0.5F}, true}, {{29, 0.5F}, true},
        {{31, 0.5F}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Probe(w, c.at), c.hit) << "at (" << c.at.x << ", " << c.at.y << ")";
}

TEST(ColliderShapeTest, ShapesWithoutAreaAreReportedAndLeftOut) {
    PhysicsWorld w;
    engine::LogCapture log;
    auto& flat = w.Object("flat");
    w.Box(flat, {0, 1});
    auto& line = w.Object("line", {5, 0, 0});
    line.AddComponent<engine::PolygonCollider2D>().SetPoints({{0, 0}, {1, 1}, {2, 2}});
    auto& squashed = w.Object("squashed", {10, 0, 0});
    squashed.transform().SetLocalScale({0, 0, 1});
    w.Circle(squashed, 1);
    auto& crossed = w.Object("crossed", {15, 0, 0});
    crossed.AddComponent<engine::PolygonCollider2D>().SetPoints({{0, 0}, {1, 1}, {1, 0}, {0, 1}});

    EXPECT_FALSE(Probe(w, {0, 0}));
    EXPECT_FALSE(Probe(w, {10, 0}));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "has no area"), 3U);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "crosses itself"), 1U);
    EXPECT_TRUE(Probe(w, {15.5F, 0.5F}));  // its hull

    // Given an area again, it takes part.
    flat.GetComponent<engine::BoxCollider2D>()->SetSize({1, 1});
    EXPECT_TRUE(Probe(w, {0, 0}));
}

// Box2D asserts (and aborts) on shapes whose size overflows its arithmetic.
TEST(ColliderShapeTest, ShapesTooLargeForThePhysicsAreReportedAndLeftOut) {
    PhysicsWorld w;
    engine::LogCapture log;
    auto& wall = w.Object("wall");
    w.Body(wall);
    w.Box(wall, {1e20F, 1e20F});
    auto& ball = w.Object("ball", {5, 0, 0});
    w.Body(ball);
    w.Circle(ball, 1e20F);
    auto& tall = w.Object("tall", {10, 0, 0});
    w.Body(tall);
    tall.transform().SetLocalScale({1, 1e30F, 1});
    w.Box(tall, {1, 1});

    EXPECT_FALSE(Probe(w, {0, 0}));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "is too large for the physics"), 3U);
    wall.GetComponent<engine::BoxCollider2D>()->SetSize({1, 1});
    EXPECT_TRUE(Probe(w, {0, 0}));
}

}  // namespace

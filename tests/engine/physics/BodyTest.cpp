// [Physics2D][Rigidbody2D] bodies: impulses, body types, following transforms, time, scenes.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Template.h"
#include "tests/engine/physics/PhysicsTestWorld.h"

namespace {

using engine::ForceMode2D;
using engine::RigidbodyType2D;
using engine::Vec2;
using engine::Vec3;
using physicstest::kStep;
using physicstest::PhysicsWorld;

constexpr float kG = -9.81F;

// Compares each axis on its own with an absolute tolerance. Failures are reported at these lines,
// not at the caller's.
void ExpectNear(Vec2 a, Vec2 b, float eps = 1e-4F) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

// An impulse changes the velocity at once by impulse over mass, (4, 6) / 2 = (2, 3), while a force
// waits for the next step and is then used up.
TEST(BodyTest, ImpulseAndForceChangeTheVelocityByTheirSizeOverTheMass) {
    PhysicsWorld w({0, kG});
    auto& go = w.Object("ball", {1, 2, 5});
    auto& rb = w.Body(go);
    w.Circle(go, 0.5F);  // the collider's area must not change the mass
    rb.SetMass(2);

    rb.AddForce({4, 6}, ForceMode2D::Impulse);
    ExpectNear(rb.velocity(), {2, 3});

    // One step: semi-implicit Euler with gravity and a force of (10, 0) for that step only.
    rb.AddForce({10, 0}, ForceMode2D::Force);
    w.Step();
    // The force adds 10 / 2 * kStep to x and gravity adds kG * kStep to y. The position then moves
    // by this new velocity, not the old one, which is why v is used again below.
    Vec2 v{2 + 10.0F / 2 * kStep, 3 + kG * kStep};
    ExpectNear(rb.velocity(), v);
    Vec3 p = go.transform().position();
    ExpectNear(p.xy(), Vec2{1, 2} + v * kStep);
    EXPECT_FLOAT_EQ(p.z, 5);  // depth stays the object's

    w.Step();  // the force was for one step
    // x is unchanged from the last step; a force that was not cleared would have added 5 * kStep
    // again.
    ExpectNear(rb.velocity(), {v.x, v.y + kG * kStep});

    // Gravity scale and a static body.
    rb.SetGravityScale(0);
    Vec2 before = rb.velocity();
    w.Step();
    ExpectNear(rb.velocity(), before);
    // Turning static drops the velocity the body had, and the impulse that follows adds none.
    rb.SetBodyType(RigidbodyType2D::Static);
    rb.AddForce({100, 0}, ForceMode2D::Impulse);
    EXPECT_EQ(rb.velocity(), Vec2{});
}

// Switching to kinematic zeroes both velocities and takes the body out of gravity's reach, so its
// pose must stay exactly equal, with no tolerance.
TEST(BodyTest, SwitchingToKinematicFreezesTheBodyUntilItIsDynamicAgain) {
    PhysicsWorld w({0, kG});
    auto& go = w.Object("arrow");
    auto& rb = w.Body(go);
    w.Box(go, {1.2F, 0.1F}, true);
    rb.SetVelocity({5, 5});
    rb.SetAngularVelocity(90);
    w.Step(5);

    rb.SetIsKinematic(true);
    EXPECT_TRUE(rb.isKinematic());
    EXPECT_EQ(rb.velocity(), Vec2{});
    EXPECT_EQ(rb.angularVelocity(), 0);
    Vec3 stuck = go.transform().position();
    Vec3 angles = go.transform().eulerAngles();
    w.Step(10);
    EXPECT_EQ(go.transform().position(), stuck);
    EXPECT_EQ(go.transform().eulerAngles(), angles);

    rb.SetIsKinematic(false);
    w.Step(10);
    // The upward speed of 5 from before the freeze must not return. From rest, ten steps fall by
    // 9.81 * kStep * kStep * 55, as the step count sums from 1 to 10.
    EXPECT_LT(go.transform().position().y, stuck.y - 0.1F);
}

TEST(BodyTest, KinematicAndStaticBodiesFollowTheirTransformsAndParents) {
    // Built without gravity, so the only motion here comes from transforms and the velocity set on
    // the ball.
    PhysicsWorld w;
    auto& person = w.Object("People", {5, 0, 0});
    auto& arm = w.Object("Arm", {1, 0, 0}, &person.transform());
    auto& armBody = w.Body(arm, RigidbodyType2D::Kinematic);
    w.Box(arm, {0.5F, 0.5F});
    w.Step();

    person.transform().SetPosition({7, 2, 0});
    person.transform().SetEulerAngles({0, 0, 90});
    w.Step();
    // The arm keeps its local offset (1, 0). Turned by 90 degrees it becomes (0, 1), and added to
    // the parent's (7, 2) gives (7, 3).
    ExpectNear(armBody.position(), {7, 3});  // the arm's local x now points up
    EXPECT_NEAR(armBody.rotation(), 90, 1e-3);

    // Moved to another parent without keeping the world pose.
    auto& other = w.Object("Other", {-3, -3, 0});
    // With false the local pose is kept instead of the world pose, so the arm jumps to (-3, -3) +
    // (1, 0) = (-2, -3).
    arm.transform().SetParent(&other.transform(), false);
    w.Step();
    ExpectNear(armBody.position(), {-2, -3});

    // A dynamic body moved by code is moved there and keeps its velocity.
    auto& ball = w.Object("ball");
    auto& ballBody = w.Body(ball);
    ballBody.SetVelocity({1, 0});
    w.Step();
    ball.transform().SetPosition({10, 10, 0});
    w.Step();
    // The move is applied before the step integrates, so the ball ends one step of its velocity
    // past the new place.
    ExpectNear(ballBody.position(), {10 + 1 * kStep, 10});
    ExpectNear(ball.transform().position().xy(), ballBody.position());
}

TEST(BodyTest, ATimeScaleOfZeroStopsTheWorld) {
    PhysicsWorld w({0, kG});
    auto& go = w.Object("ball");
    auto& rb = w.Body(go);
    w.Step(3);
    Vec3 p = go.transform().position();
    Vec2 v = rb.velocity();

    // Gravity is on and the ball is already falling, so even one physics step among these 30 would
    // change the values compared exactly below.
    w.world->time().timeScale = 0;
    w.Step(30);
    EXPECT_EQ(go.transform().position(), p);
    EXPECT_EQ(rb.velocity(), v);

    w.world->time().timeScale = 1;
    w.Step();
    EXPECT_LT(go.transform().position().y, p.y);
}

// A scene of falling and tumbling boxes on a ramp, run twice from scratch.
std::vector<float> RunPile() {
    // Each call builds its own world, so nothing can carry over from the first run to the second.
    PhysicsWorld w({0, kG});
    auto& ramp = w.Object("ramp", {0, -2, 0});
    ramp.transform().SetEulerAngles({0, 0, -15});
    // The ramp gets a collider but no body, so it stays in place while the boxes land on it.
    w.Box(ramp, {20, 0.5F});
    std::vector<engine::Rigidbody2D*> bodies;
    for (int i = 0; i < 8; ++i) {
        // Boxes 0.5 wide stand 0.7 apart, from x = -3 to 1.9, each one unit higher than the last.
        // They start without touching and land one after another.
        auto& box = w.Object("box", {static_cast<float>(i) * 0.7F - 3, static_cast<float>(i), 0});
        bodies.push_back(&w.Body(box));
        w.Box(box, {0.5F, 0.5F});
    }
    w.world->Advance(3.0, 1.0 / 60);
    std::vector<float> out;
    // The poses are copied out as plain numbers, since the bodies die with the world on return.
    for (auto* rb : bodies) {
        out.push_back(rb->position().x);
        out.push_back(rb->position().y);
        out.push_back(rb->rotation());
    }
    return out;
}

TEST(BodyTest, TheSameStepsGiveTheSamePoses) {
    std::vector<float> first = RunPile();
    std::vector<float> second = RunPile();
    // Exact comparison of all 24 numbers on purpose: a tolerance would hide small differences
    // between the runs.
    EXPECT_EQ(first, second);
}

TEST(BodyTest, SceneFilesAndClonesKeepTheSettings) {
    PhysicsWorld w;
    w.world.WriteResource("Prefabs/PhysArrow.json", R"({"root": {"name": "arrow", "components": [
        {"type": "Rigidbody2D", "bodyType": 1, "mass": 0.5, "gravityScale": 2,
         "freezeRotation": true},
        {"type": "BoxCollider2D", "isTrigger": true, "size": [1.2, 0.1], "offset": [0.6, 0]}]}})");
    // Opened before the load so that anything logged while reading the prefab is caught. The
    // message streamed below is evaluated only on failure, so front() is not called on an empty
    // list.
    engine::LogCapture log;
    auto prefab = w.world->resources().Load<engine::Template>("Prefabs/PhysArrow");
    ASSERT_TRUE(prefab);
    EXPECT_TRUE(log.entries().empty()) << log.messages().front();

    engine::GameObject& a = w.world->Instantiate(*prefab);
    auto* rb = a.GetComponent<engine::Rigidbody2D>();
    auto* box = a.GetComponent<engine::BoxCollider2D>();
    ASSERT_TRUE(rb && box);
    EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Kinematic);
    EXPECT_FLOAT_EQ(rb->mass(), 0.5F);
    EXPECT_FLOAT_EQ(rb->gravityScale(), 2);
    EXPECT_TRUE(rb->freezeRotation());
    EXPECT_TRUE(box->isTrigger());
    EXPECT_EQ(box->size(), (Vec2{1.2F, 0.1F}));
    EXPECT_EQ(box->offset(), (Vec2{0.6F, 0}));
    EXPECT_TRUE(rb->simulated());
    w.Step();
    EXPECT_EQ(box->attachedRigidbody(), rb);

    // A clone of the copy is simulated on its own.
    engine::GameObject& b = w.world->Instantiate(a);
    // Counted without a step in between: the clone's body joins the simulation as soon as it is
    // instantiated.
    EXPECT_EQ(w.physics->bodyCount(), 2U);
    b.GetComponent<engine::Rigidbody2D>()->SetIsKinematic(false);
    b.GetComponent<engine::Rigidbody2D>()->AddForce({1, 0}, ForceMode2D::Impulse);
    w.Step();
    // The clone kept the mass of 0.5, so an impulse of 1 gives a speed of 2. The first copy is
    // still kinematic and must not move with it.
    EXPECT_NEAR(b.GetComponent<engine::Rigidbody2D>()->velocity().x, 2, 1e-5);
    EXPECT_EQ(a.transform().position(), Vec3{});
}

// Leaving and returning both happen inside SetActive, as the counts and poses are checked without
// a step.
TEST(BodyTest, DeactivatedOrDisabledBodiesLeaveTheSimulationAndComeBack) {
    PhysicsWorld w({0, kG});
    auto& go = w.Object("piece");
    auto& rb = w.Body(go);
    w.Box(go, {0.2F, 0.2F});
    rb.SetVelocity({3, 0});
    go.SetActive(false);
    EXPECT_FALSE(rb.simulated());
    EXPECT_EQ(w.physics->bodyCount(), 0U);
    EXPECT_EQ(w.physics->colliderCount(), 0U);
    w.Step(5);
    EXPECT_EQ(go.transform().position(), Vec3{});

    // Back at rest where its transform was put, unless given a velocity while out.
    go.transform().SetPosition({1, 0, 0});
    go.SetActive(true);
    // The speed of 3 set before leaving is forgotten, and the position comes from the transform
    // moved in the meantime.
    EXPECT_EQ(rb.velocity(), Vec2{});
    EXPECT_EQ(rb.position(), (Vec2{1, 0}));
    go.SetActive(false);
    // An impulse given while the body is out is kept for its return. The exact (0, 2) holds
    // because no step has let gravity act yet.
    rb.AddForce({0, 2}, ForceMode2D::Impulse);
    go.SetActive(true);
    EXPECT_EQ(rb.velocity(), (Vec2{0, 2}));
}

// Order is the point here: body and collider exist before the subsystem, and installing it must
// pick both up at once, without a step.
TEST(BodyTest, ComponentsMadeBeforeThePhysicsWasInstalledJoinIt) {
    testsupport::TestWorld bare;
    auto& early = engine::GameObject::Create("early");
    auto& earlyBody = early.AddComponent<engine::Rigidbody2D>();
    early.AddComponent<engine::CircleCollider2D>();
    EXPECT_FALSE(earlyBody.simulated());
    auto& physics = bare->AddSubsystem(std::make_unique<engine::Physics2D>(bare.engine()));
    EXPECT_TRUE(earlyBody.simulated());
    EXPECT_EQ(physics.colliderCount(), 1U);
}

}  // namespace

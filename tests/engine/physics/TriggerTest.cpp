// [Physics2D][Triggers] trigger entries: who hears of them, once per entry, changes made inside
// the callback, and fast triggers against thin colliders.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/Fields.h"
#include "engine/Log.h"
#include "tests/engine/physics/PhysicsTestWorld.h"

namespace {

using engine::GameObject;
using engine::RigidbodyType2D;
using engine::Vec2;
using engine::Vec3;
using physicstest::PhysicsWorld;
using physicstest::PhysTriggerLog;
using Strings = std::vector<std::string>;

// Stands for the arrow's timed "Kinematic" call.
class PhysStopLater : public engine::Behaviour {
  public:
    int calls = 0;
    void Stop() { ++calls; }
};

struct Arrow {
    GameObject* go;
    engine::Rigidbody2D* rb;
    engine::BoxCollider2D* box;
    PhysTriggerLog* log;
};

// An arrow-sized dynamic trigger pointing along `angle` degrees.
Arrow MakeArrow(PhysicsWorld& w, Vec3 at, float angle = 0) {
    GameObject& go = w.Object("arrow", at);
    go.transform().SetEulerAngles({0, 0, angle});
    auto& rb = w.Body(go);
    auto& box = w.Box(go, {1.2F, 0.1F}, true);
    auto& log = go.AddComponent<PhysTriggerLog>();
    return {&go, &rb, &box, &log};
}

TEST(TriggerTest, ATriggerHearsOfTheOtherObjectAndItsRootOncePerEntry) {
    PhysicsWorld w;
    auto& people = w.Object("People", {3, 0, 0});
    auto& head = w.Object("Head", {0, 0, 0}, &people.transform());
    w.Circle(head, 0.3F);
    auto& headLog = head.AddComponent<PhysTriggerLog>();
    auto& edge = w.Object("WALLUP", {3, 0.45F, 0});
    w.Box(edge, {0.2F, 0.2F}, true);
    auto& edgeLog = edge.AddComponent<PhysTriggerLog>();

    Arrow a = MakeArrow(w, {0, 0, 0});
    auto& quiet = a.go->AddComponent<PhysTriggerLog>();
    quiet.SetEnabled(false);  // disabled behaviours hear of it too
    a.rb->SetVelocity({5, 0});

    w.Step(60);  // through the head (several steps inside it) and out
    EXPECT_EQ(a.log->hits, (Strings{"Head/People"}));
    EXPECT_EQ(quiet.hits, a.log->hits);
    EXPECT_TRUE(headLog.hits.empty());  // not a trigger: it hears nothing

    // Back through it, touching the edge trigger on the way: both triggers hear of each other.
    a.go->transform().SetPosition({4.5F, 0.32F, 0});
    a.rb->SetVelocity({-5, 0});
    w.Step(60);
    EXPECT_EQ(a.log->hits, (Strings{"Head/People", "Head/People", "WALLUP/WALLUP"}));
    EXPECT_EQ(edgeLog.hits, (Strings{"arrow/arrow"}));

    // An inactive object hears nothing.
    a.go->transform().SetPosition({0, 0, 0});
    a.rb->SetVelocity({5, 0});
    w.Step();
    a.go->SetActive(false);
    w.Step(60);
    EXPECT_EQ(a.log->hits.size(), 3U);
}

TEST(TriggerTest, StaticTriggersMovedByCodeAreFoundWhereTheyAre) {
    PhysicsWorld w;
    auto& ball = w.Object("ball", {10, 0, 0});
    w.Body(ball);
    w.Circle(ball, 0.2F);
    auto& back = w.Object("WALLBACK", {0, 0, 0});
    w.Box(back, {0.1F, 4}, true);
    auto& log = back.AddComponent<PhysTriggerLog>();
    w.Step(30);  // long enough for the ball to fall asleep
    EXPECT_TRUE(log.hits.empty());

    // Dragged across the resting ball frame by frame, as the camera drags the edges.
    for (int i = 1; i <= 20; ++i) {
        back.transform().SetPosition({static_cast<float>(i), 0, 0});
        w.Step();
    }
    EXPECT_EQ(log.hits, (Strings{"ball/ball"}));
}

class TriggerCallbackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Describe<PhysStopLater>("PhysStopLater").Method("Stop", &PhysStopLater::Stop);
    }

    // The arrow flies right into the wall (entered first) and a second collider right behind
    // it, both within one step.
    void Build() {
        auto& person = w.Object("People", {4, 0, 0});
        wall = &w.Object("WALL", {0, 0, 0}, &person.transform());
        w.Body(*wall, RigidbodyType2D::Kinematic);
        w.Box(*wall, {0.1F, 2});
        behind = &w.Object("behind", {4.4F, 0, 0});
        w.Box(*behind, {0.1F, 2});
        arrow = MakeArrow(w, {2.5F, 0, 0});
        stopper = &arrow.go->AddComponent<PhysStopLater>();
        arrow.rb->SetVelocity({40, 0});
    }

    PhysicsWorld w;
    GameObject* wall = nullptr;
    GameObject* behind = nullptr;
    Arrow arrow{};
    PhysStopLater* stopper = nullptr;
};

TEST_F(TriggerCallbackTest, StickingInsideTheCallbackIsSafeAndTheArrowMovesWithItsNewParent) {
    Build();
    arrow.log->react = [&](engine::Collider2D& other) {
        arrow.rb->SetVelocity({0, 0});
        arrow.rb->SetIsKinematic(true);
        arrow.box->SetEnabled(false);
        arrow.go->transform().SetParent(&other.transform());
        stopper->Invoke("Stop", 0.03F);
    };
    w.Step(5);
    // The second entry of the same step is skipped: the first callback disabled the collider.
    EXPECT_EQ(arrow.log->hits, (Strings{"WALL/People"}));
    EXPECT_EQ(arrow.go->transform().parent(), &wall->transform());
    EXPECT_EQ(arrow.rb->velocity(), Vec2{});
    EXPECT_EQ(stopper->calls, 1);

    // Stuck: it follows the wall's owner (and the wall's kinematic body follows too).
    Vec3 offset = arrow.go->transform().position() - wall->transform().position();
    wall->transform().parent()->SetPosition({6, 1, 0});
    w.Step();
    Vec3 expected = Vec3{6, 1, 0} + offset;
    EXPECT_NEAR(arrow.rb->position().x, expected.x, 1e-4);
    EXPECT_NEAR(arrow.rb->position().y, expected.y, 1e-4);
    EXPECT_NEAR(arrow.go->transform().position().x, expected.x, 1e-4);
}

TEST_F(TriggerCallbackTest, DestroyingInsideTheCallbackSkipsTheRestOfItsEntries) {
    Build();
    auto& behindLog = behind->AddComponent<PhysTriggerLog>();
    behind->GetComponent<engine::BoxCollider2D>()->SetIsTrigger(true);
    engine::Ref<GameObject> ref(arrow.go);
    Strings heard;
    arrow.log->react = [&](engine::Collider2D& other) {
        heard.push_back(other.name());
        engine::Destroy(arrow.go);
    };
    w.Step(5);
    EXPECT_FALSE(ref);
    EXPECT_EQ(heard, (Strings{"WALL"}));
    EXPECT_TRUE(behindLog.hits.empty());
    EXPECT_EQ(w.physics->bodyCount(), 1U);  // the wall's
}

// Every direction, the arrow along its flight or across it, through the middle or grazing.
TEST(TriggerTest, AFastArrowNeverPassesAThinCircleUnseen) {
    PhysicsWorld w;
    auto& apple = w.Object("apple");
    w.Circle(apple, 0.15F);  // 0.3 units across
    Arrow a = MakeArrow(w, {100, 100, 0});
    constexpr float kSpeed = 40;
    int missed = 0, doubled = 0;
    for (float across : {0.0F, 90.0F}) {
        for (float side : {0.0F, 0.18F}) {
            for (int deg = 0; deg < 360; ++deg) {
                float r = static_cast<float>(deg) * engine::kDeg2Rad;
                Vec2 dir{std::cos(r), std::sin(r)};
                Vec2 normal{-dir.y, dir.x};
                // Start 3 units back at a phase spread over a whole step of flight, so that
                // the end poses of some steps fall on both sides of the circle.
                float phase = std::fmod(static_cast<float>(deg) * 0.618034F, 1.0F);
                Vec2 start = dir * (-3.0F - phase * kSpeed * physicstest::kStep) + normal * side;
                a.go->transform().SetPosition(Vec3(start));
                a.go->transform().SetEulerAngles({0, 0, static_cast<float>(deg) + across});
                a.rb->SetVelocity(dir * kSpeed);
                a.log->hits.clear();
                w.Step(10);  // 8 units of flight
                if (a.log->hits.empty()) ++missed;
                if (a.log->hits.size() > 1) ++doubled;
                a.go->transform().SetPosition({100, 100, 0});
                w.Step();
            }
        }
    }
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(doubled, 0);
}

}  // namespace

// Cost of a fixed physics step of a play-scene-sized world (one dynamic trigger arrow, 20 static
// and kinematic colliders) through the engine, against stepping the same Box2D world directly
// with a contact listener (Box2D's own sensor contacts). Prints the ratio at the end.
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <unistd.h>

#include "bench/support/BenchWorld.h"
#include "bench/support/RatioReporter.h"
#include "engine/Engine.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace {

namespace fs = std::filesystem;

constexpr float kStep = 0.02F;
constexpr int kFlightSteps = 60;  // the arrow is shot again after this many steps

// The play scene's colliders: kind, position, size (a circle's radius in size.x), trigger.
enum class Kind { StaticBox, StaticCircle, KinematicBox };
struct Part {
    Kind kind;
    b2Vec2 at;
    b2Vec2 size;
    bool trigger;
};
const std::vector<Part>& Scene() {
    static const std::vector<Part> parts = [] {
        std::vector<Part> p = {
            {Kind::StaticBox, {9, 0}, {0.3F, 8}, false},        // WALL
            {Kind::StaticCircle, {7, 2.3F}, {0.3F, 0}, false},  // apple
            {Kind::StaticBox, {0, 7}, {40, 0.2F}, true},        // WALLUP
            {Kind::StaticBox, {-9, 0}, {0.2F, 20}, true},       // WALLBACK
            {Kind::StaticBox, {0, -3}, {40, 0.5F}, false},      // ground
        };
        // The person: head, body, arms and legs, kinematic like animated parts.
        const b2Vec2 person[] = {{7, 1.6F},  {7, 0.6F},  {6.6F, 0.8F}, {7.4F, 0.8F},
                                 {6.8F, -1}, {7.2F, -1}, {7, -0.2F},   {7, 0.1F}};
        for (b2Vec2 at : person)
            p.push_back({Kind::KinematicBox, at, {0.35F, 0.6F}, false});
        // The archer and scenery.
        for (int i = 0; i < 7; ++i)
            p.push_back(
                {Kind::StaticBox,
                 {-6.0F + static_cast<float>(i) * 0.4F, -1.5F + static_cast<float>(i % 3) * 0.8F},
                 {0.3F, 0.3F},
                 false});
        return p;
    }();
    return parts;
}
const b2Vec2 kArrowStart{-5, 0};
const b2Vec2 kArrowVelocity{21, 6};

struct BenchWorld : benchsupport::BenchWorld {
    BenchWorld() { engine->time().fixedDeltaTime = kStep; }
};

class Counter : public engine::Behaviour {
  public:
    int entries = 0;
    void OnTriggerEnter2D(engine::Collider2D&) override { ++entries; }
};

// The play scene as engine objects; returns the arrow.
engine::GameObject& BuildScene() {
    for (const Part& p : Scene()) {
        auto& go = engine::GameObject::Create("part");
        go.transform().SetPosition({p.at.x, p.at.y, 0});
        if (p.kind == Kind::KinematicBox)
            go.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
        engine::Collider2D* c = nullptr;
        if (p.kind == Kind::StaticCircle) {
            auto& circle = go.AddComponent<engine::CircleCollider2D>();
            circle.SetRadius(p.size.x);
            c = &circle;
        } else {
            auto& box = go.AddComponent<engine::BoxCollider2D>();
            box.SetSize({p.size.x, p.size.y});
            c = &box;
        }
        c->SetIsTrigger(p.trigger);
    }
    auto& arrow = engine::GameObject::Create("arrow");
    arrow.AddComponent<engine::Rigidbody2D>();
    auto& box = arrow.AddComponent<engine::BoxCollider2D>();
    box.SetSize({1.2F, 0.1F});
    box.SetIsTrigger(true);
    arrow.AddComponent<Counter>();
    return arrow;
}

// One fixed step per frame; `step` runs it (through the engine's frame, or the subsystem alone).
template <class StepFn>
void RunFlights(benchmark::State& state, engine::GameObject& arrow, StepFn step) {
    auto& rb = *arrow.GetComponent<engine::Rigidbody2D>();
    int steps = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        if (steps++ % kFlightSteps == 0) {
            arrow.transform().SetPosition({kArrowStart.x, kArrowStart.y, 0});
            rb.SetVelocity({kArrowVelocity.x, kArrowVelocity.y});
        }
        step();
    }
    state.counters["entries/flight"] = static_cast<double>(arrow.GetComponent<Counter>()->entries) *
                                       kFlightSteps / static_cast<double>(steps);
}

void BM_EngineFixedStep(benchmark::State& state) {
    BenchWorld w;
    w.engine->AddSubsystem(std::make_unique<engine::Physics2D>(*w.engine));
    engine::GameObject& arrow = BuildScene();
    RunFlights(state, arrow, [&] { w.engine->Step(kStep); });
}

// The same without the engine's frame around the step: what the physics itself adds.
void BM_Physics2DStepOnly(benchmark::State& state) {
    BenchWorld w;
    auto& physics = w.engine->AddSubsystem(std::make_unique<engine::Physics2D>(*w.engine));
    engine::GameObject& arrow = BuildScene();
    RunFlights(state, arrow, [&] { physics.FixedStep(kStep); });
}

// The engine's frame over the same objects without physics.
void BM_EngineFrameWithoutPhysics(benchmark::State& state) {
    BenchWorld w;
    BuildScene();
    for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores)
        w.engine->Step(kStep);
}

class BeginCounter final : public b2ContactListener {
  public:
    int begins = 0;
    void BeginContact(b2Contact*) override { ++begins; }
};

void BM_Box2DRawStep(benchmark::State& state) {
    b2World world({0, -9.81F});
    BeginCounter listener;
    world.SetContactListener(&listener);
    for (const Part& p : Scene()) {
        b2BodyDef def;
        def.type = p.kind == Kind::KinematicBox ? b2_kinematicBody : b2_staticBody;
        def.position = p.at;
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape poly;
        b2CircleShape circle;
        b2FixtureDef fd;
        if (p.kind == Kind::StaticCircle) {
            circle.m_radius = p.size.x;
            fd.shape = &circle;
        } else {
            poly.SetAsBox(p.size.x / 2, p.size.y / 2);
            fd.shape = &poly;
        }
        fd.isSensor = p.trigger;
        fd.density = 1;
        body->CreateFixture(&fd);
    }
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = kArrowStart;
    b2Body* arrow = world.CreateBody(&def);
    b2PolygonShape shape;
    shape.SetAsBox(0.6F, 0.05F);
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.isSensor = true;
    fd.density = 1;
    arrow->CreateFixture(&fd);
    b2MassData md{1, {0, 0}, 0.12F};
    arrow->SetMassData(&md);
    int step = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        if (step++ % kFlightSteps == 0) {
            arrow->SetTransform(kArrowStart, 0);
            arrow->SetLinearVelocity(kArrowVelocity);
        }
        world.Step(kStep, 8, 3);
    }
    state.counters["entries/flight"] =
        static_cast<double>(listener.begins) * kFlightSteps / static_cast<double>(step);
}

BENCHMARK(BM_EngineFixedStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Physics2DStepOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineFrameWithoutPhysics)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Box2DRawStep)->Unit(benchmark::kMicrosecond);

// Prints engine step CPU time over raw Box2D step CPU time after the usual table.
}  // namespace

int main(int argc, char** argv) {
    return benchsupport::RunWithRatios(
        argc, argv,
        {{"engine fixed step / raw Box2D step (play-scene world)", "BM_EngineFixedStep",
          "BM_Box2DRawStep"},
         {"physics step alone / raw Box2D step", "BM_Physics2DStepOnly", "BM_Box2DRawStep"}},
        /*cpuTime=*/true);
}

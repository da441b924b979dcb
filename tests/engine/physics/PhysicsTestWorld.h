// A test engine with the 2D physics installed, fixed steps of 0.02 s and zero gravity unless a
// test sets it; helpers to build bodies and colliders.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "tests/support/TestWorld.h"

namespace physicstest {

// Builds 2D physics scenes inside a real engine and advances them one fixed step at a time. The
// PhysicsWorld constructor sets the engine's fixed step before it adds the physics subsystem;
// Object then makes scene objects, and Body, Box and Circle attach components to them. Step runs
// frames of the same length as the fixed step. A PhysTriggerLog added to an object collects its
// trigger entries in hits and can act on them through react.
inline constexpr float kStep = 0.02F;

// Writes down every trigger entry it hears of as "name/rootName".
class PhysTriggerLog : public engine::Behaviour {
  public:
    std::vector<std::string> hits;
    std::function<void(engine::Collider2D&)> react;
    void OnTriggerEnter2D(engine::Collider2D& other) override {
        hits.push_back(other.name() + "/" + other.transform().root().name());
        // The entry is already in hits when react runs, so a callback that disables or destroys
        // objects doesn't lose it.
        if (react) react(other);
    }
};

class PhysicsWorld {
  public:
    explicit PhysicsWorld(engine::Vec2 gravity = {0, 0}) {
        world.engine().time().fixedDeltaTime = kStep;
        physics =
            &world->AddSubsystem(std::make_unique<engine::Physics2D>(world.engine(), gravity));
    }

    engine::GameObject& Object(const std::string& name, engine::Vec3 position = {},
                               engine::Transform* parent = nullptr) {
        engine::GameObject& go = engine::GameObject::Create(name);
        if (parent) go.transform().SetParent(parent, false);
        // Set after parenting, so position is relative to the parent: {0, 0, 0} under a parent at
        // {3, 0, 0} lies at x = 3.
        go.transform().SetLocalPosition(position);
        return go;
    }
    engine::Rigidbody2D& Body(engine::GameObject& go,
                              engine::RigidbodyType2D type = engine::RigidbodyType2D::Dynamic) {
        auto& rb = go.AddComponent<engine::Rigidbody2D>();
        rb.SetBodyType(type);
        return rb;
    }
    engine::BoxCollider2D& Box(engine::GameObject& go, engine::Vec2 size, bool trigger = false) {
        auto& box = go.AddComponent<engine::BoxCollider2D>();
        box.SetSize(size);
        box.SetIsTrigger(trigger);
        return box;
    }
    engine::CircleCollider2D& Circle(engine::GameObject& go, float radius, bool trigger = false) {
        auto& c = go.AddComponent<engine::CircleCollider2D>();
        c.SetRadius(radius);
        c.SetIsTrigger(trigger);
        return c;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            world->Step(kStep);
    }

    testsupport::TestWorld world;
    // Owned by the engine, which took the unique_ptr; don't delete it here.
    engine::Physics2D* physics = nullptr;
};

}  // namespace physicstest

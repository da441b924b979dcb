// The engine's 2D physics: one Box2D world, stepped in every fixed step of the engine (so a time
// scale of 0 stops it), deterministic for a given sequence of steps. Creating it describes the
// physics components for scene files; components made before it existed join it at once.
//
//   engine.AddSubsystem(std::make_unique<engine::Physics2D>(engine));
//
// Each fixed step: poses of kinematic and static bodies (and of dynamic bodies moved by code) are
// taken from their transforms; the world steps; dynamic bodies write their poses back; trigger
// overlaps that began during the step are handed to behaviours in the order they began.
//
// Trigger overlaps are found by the engine, not by Box2D's sensor contacts: after each step every
// fixture of a dynamic body is checked against the fixtures its swept box touches, at the end
// pose and, for pairs that do not overlap at its start or end, along the motion of the step
// (time of impact of both bodies' sweeps). A fast trigger therefore cannot pass a thin collider
// unseen, without sub-stepping the world.
//
// Callbacks run outside the Box2D step, so a behaviour may change bodies and colliders (switch
// types, set velocities, disable colliders, reparent or destroy objects) and the change applies at
// once; a change that reaches the world while it is stepping is held and applied, in order, right
// after the step. An event is skipped when an earlier callback of the same step disabled one of
// its colliders, deactivated its object or asked for it to be destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Math.h"

class b2World;
class b2Body;
class b2ContactFilter;

namespace engine {

class Collider2D;
class Rigidbody2D;
class TriggerTracker;

class Physics2D final : public Subsystem {
  public:
    // `engine` must outlive the subsystem (the engine owns it). One per engine.
    explicit Physics2D(Engine& engine, Vec2 gravity = {0, -9.81F});
    ~Physics2D() override;
    Physics2D(const Physics2D&) = delete;
    Physics2D& operator=(const Physics2D&) = delete;

    // The running engine's physics, or null when none is installed.
    static Physics2D* current() { return current_; }

    // World units per second squared.
    Vec2 gravity() const;
    void SetGravity(Vec2 gravity);

    void FixedStep(double dt) override;
    void Shutdown() override;

    // Number of bodies and colliders taking part in the simulation.
    size_t bodyCount() const { return bodies_.size(); }
    size_t colliderCount() const { return colliders_.size(); }
    // True while Box2D is stepping.
    bool stepping() const { return stepping_; }

  private:
    friend class Rigidbody2D;
    friend class Collider2D;

    void AddBody(Rigidbody2D& rb);
    void RemoveBody(Rigidbody2D& rb);
    void AddCollider(Collider2D& c);
    void RemoveCollider(Collider2D& c);
    // Runs `change` now, or right after the step when the world is stepping.
    template <class Fn>
    void Apply(Fn&& change) {
        if (stepping_)
            deferred_.emplace_back(std::forward<Fn>(change));
        else
            change();
    }

    void SyncBodies();
    void SyncCollider(Collider2D& c);
    void RebuildFixtures(Collider2D& c, b2Body* body, const float (&map)[6]);
    void DestroyFixtures(Collider2D& c);
    void ReleaseCollider(Collider2D& c);
    void WriteBack();
    void Detach();

    static Physics2D* current_;

    Engine& engine_;
    std::unique_ptr<b2ContactFilter> filter_;
    std::unique_ptr<b2World> world_;
    std::unique_ptr<TriggerTracker> triggers_;
    // Registered components (they unregister when disabled or destroyed), in the order they
    // joined; the order keeps the simulation deterministic.
    std::vector<Rigidbody2D*> bodies_;
    std::vector<Collider2D*> colliders_;
    // Beside bodies_ and colliders_, so that the per-step check reads little memory.
    std::vector<const Transform*> bodyTransforms_;
    std::vector<const Transform*> colliderTransforms_;
    std::vector<uint64_t> colliderPoses_;  // pose versions the colliders were last matched with
    std::vector<Rigidbody2D*> movers_;     // bodies that may move in the running step
    uint64_t structureVersion_ = 1;        // bumped when bodies join or leave
    uint64_t syncedStructure_ = 0;         // structureVersion_ at the last sync
    bool shapesDirty_ = false;             // a collider's geometry changed since the last sync
    bool massDirty_ = false;               // a body's mass must be applied again
    size_t sensorFixtures_ = 0;
    bool stepping_ = false;
    std::vector<std::function<void()>> deferred_;
};

}  // namespace engine

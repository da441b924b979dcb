// Base of the 2D colliders. A collider belongs to the nearest Rigidbody2D on its object or above
// it and moves with that body; without one it is a static collider at its transform. Sizes and
// offsets are in the object's local units, so they follow the transform's scale.
//
// A trigger collider does not push anything; when it starts to overlap another collider, every
// behaviour of its object gets OnTriggerEnter2D(other) after the physics step (the other object's
// behaviours too when the other collider is a trigger as well). At least one of the two must
// belong to a dynamic body.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"

class b2Body;
class b2Fixture;

namespace engine {

class Physics2D;
class Rigidbody2D;

// One convex piece of a collider in its object's local space, offset included.
struct Collider2DShape {
    bool isCircle = false;
    Vec2 center;               // circle centre
    float radius = 0;          // circle radius
    std::vector<Vec2> points;  // convex polygon, 3 to 8 points
};

class Collider2D : public Behaviour {
  public:
    ~Collider2D() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    // Local units, from the object's origin.
    Vec2 offset() const { return offset_; }
    void SetOffset(Vec2 offset);

    // The body this collider moves with in the simulation; null for a static collider or one that
    // is not simulated.
    Rigidbody2D* attachedRigidbody() const;

    // Appends the collider's convex pieces (local space, offset included).
    virtual void AppendShapes(std::vector<Collider2DShape>& out) const = 0;

    void OnEnable() override;
    void OnDisable() override;

  protected:
    Collider2D() = default;
    // Subclasses call it when their geometry changed; the fixtures are rebuilt before the next
    // physics step.
    void MarkShapeChanged();

  private:
    friend class Physics2D;

    bool isTrigger_ = false;
    Vec2 offset_;

    // Simulation state, owned by Physics2D while registered.
    Physics2D* physics_ = nullptr;
    Rigidbody2D* attached_ = nullptr;  // registered body the fixtures are on
    b2Body* ownBody_ = nullptr;        // static body of a collider without a Rigidbody2D
    b2Body* fixtureBody_ = nullptr;    // body holding fixtures_
    std::vector<b2Fixture*> fixtures_;
    uint64_t syncedPose_ = 0;       // transform pose version last matched
    uint64_t syncedStructure_ = 0;  // Physics2D structure version last matched
    float toBody_[6] = {};          // last local-to-body map (linear 2x2, translation)
    bool shapeDirty_ = true;
    bool reportedEmpty_ = false;  // "no area" warned for the current geometry
};

}  // namespace engine

// Finds the trigger overlaps that began during a physics step (internal to Physics2D).
//
// Every fixture of a dynamic body is checked against the fixtures its swept box (start and end
// pose of the step) reaches in the broad phase; pairs with a trigger on at least one side are
// tested for overlap at the end pose and, when they overlap at neither end, along the motion
// (time of impact of both bodies' sweeps). The pairs of colliders that overlap at the end are
// kept for the next step, so an overlap is reported once per entry; a pass through within one
// step is an entry and an exit.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <box2d/box2d.h>

#include "engine/Object.h"

namespace engine {

class Collider2D;

class TriggerTracker {
  public:
    // Pose of a moving body at the start of the step (its end pose is the body's current one).
    struct Motion {
        const b2Body* body;
        b2Transform start;
        float startAngle;  // radians, unwrapped like the body's own angle
    };
    // `trigger` is the trigger collider whose object hears of `other`.
    struct Entry {
        Ref<Collider2D> trigger;
        Ref<Collider2D> other;
    };

    // Filled by the caller before the step, in a stable order: every body that may move during
    // it (dynamic ones, kinematic ones with a velocity).
    std::vector<Motion>& motions() { return motions_; }
    // The overlaps that began during the step just taken, ordered by when they began.
    std::vector<Entry> Update(const b2World& world);
    // Forgets every overlap of `collider` (it left the simulation).
    void Forget(const Collider2D& collider);
    // Forgets everything.
    void Clear() { pairs_.clear(); }

  private:
    using Key = std::pair<uint64_t, uint64_t>;  // collider ids, smaller first
    struct Candidate {
        const b2Fixture* a;  // the fixture of the collider with the smaller id
        const b2Fixture* b;
        Key key;
        uint32_t order;  // discovery order, for a deterministic report order
    };
    struct Began {
        const b2Fixture* a;
        const b2Fixture* b;
        float time;  // fraction of the step at which the overlap began
        uint32_t order;
    };

    const Motion* MotionOf(const b2Body* body) const;
    bool WasOverlapping(const Key& key) const;

    std::vector<Key> pairs_;  // overlapping at the end of the last step, sorted
    // Scratch, kept to avoid allocations per step.
    std::vector<Motion> motions_;         // sorted by body address in Update
    std::vector<const b2Body*> dynamic_;  // dynamic bodies of motions_, in the caller's order
    std::vector<Candidate> candidates_;
    std::vector<const b2Fixture*> found_;
    std::vector<Began> began_;
    std::vector<Key> next_;
};

}  // namespace engine

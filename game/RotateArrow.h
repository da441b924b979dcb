// The arrow in flight: turns the arrow along its velocity and decides the shot from the first
// objects its trigger touches, by name: "apple" (win, flies on), "WALL" (sticks; a miss unless
// something was touched before), "WALLBACK"/"WALLUP"/"WALLFRONT" (edges beyond the view: a miss,
// the arrow is removed) or any part of "People" (defeat: sticks in the body part, blood).
// Disabled and kinematic until shot.
#pragma once

#include <memory>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/ShotOutcome.h"

class RotateArrow : public engine::Behaviour {
  public:
    std::shared_ptr<engine::Template> blood;  // splash template
    engine::Ref<engine::Transform> bloodPos;  // where the splash goes
    engine::Ref<engine::Rigidbody2D> rig;
    bool isColed = false;
    bool isColedApple = false;

    static constexpr float kBloodSeconds = 2;
    static constexpr float kMaxFreezeDelay = 0.05F;

    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void Update() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    // Stops the arrow (called by name after a short delay).
    void Kinematic();

    static void Describe();

    // What the flight looks like so far, for the words of its result.
    const ShotOutcome& outcome() const { return outcome_; }

  private:
    void DisableCollider();
    // Follows the tip from where it was last seen to where it is: nearest pass by the apple,
    // and whether it went below the ground line first.
    void Track();
    // Hands the flight so far to the game state, as the outcome of the result about to be
    // reported.
    void Report(ShotKind kind, MissKind miss = MissKind::None, BodyPart part = BodyPart::None);

    ShotOutcome outcome_;
    engine::Vec2 last_{};
    bool tracking_ = false;
    bool underGround_ = false;
};

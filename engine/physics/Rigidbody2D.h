// A 2D physics body on a scene object. Colliders on the object and below it (down to the next
// Rigidbody2D) move with it. Dynamic bodies move under gravity, forces and impulses and write
// their pose (x, y, rotation about z) back to the transform after each physics step; kinematic
// and static bodies take their pose from the transform before each step. A dynamic body whose
// transform is moved by code is moved to it.
//
// Disabling the component, or deactivating its object, takes the body out of the simulation
// (with the colliders that belong to it). It comes back at rest, at its transform's pose, with
// the velocity given to it while it was out (if any).
#pragma once

#include <cstdint>

#include "engine/Behaviour.h"
#include "engine/Math.h"

class b2Body;

namespace engine {

class Physics2D;

// Values are those of scene files (written as integers).
enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

enum class ForceMode2D {
    Force,    // newtons, applied during the next physics step
    Impulse,  // newton-seconds, changes the velocity at once
};

class Rigidbody2D : public Behaviour {
  public:
    Rigidbody2D() = default;
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return type_; }
    // Switching a dynamic body to kinematic stops it (velocities become zero); a kinematic body
    // then moves only with its transform or with a velocity set afterwards.
    void SetBodyType(RigidbodyType2D type);
    bool isKinematic() const { return type_ == RigidbodyType2D::Kinematic; }
    // True: kinematic; false: dynamic.
    void SetIsKinematic(bool kinematic);

    // Kilograms; at least 0.0001. Colliders only shape the distribution of the mass.
    float mass() const { return mass_; }
    void SetMass(float mass);
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);

    // World units per second.
    Vec2 velocity() const;
    void SetVelocity(Vec2 velocity);
    // Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    // At the centre of mass; only dynamic bodies react.
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);

    // Pose of the body in the simulation: world position of its object, rotation in degrees.
    Vec2 position() const;
    float rotation() const;
    // Taking part in the simulation (enabled, active and a Physics2D is running).
    bool simulated() const { return body_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class Physics2D;
    void ApplyMass();

    RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
    float mass_ = 1;
    float gravityScale_ = 1;
    bool freezeRotation_ = false;
    Vec2 velocity_;              // given while out of the simulation
    float angularVelocity_ = 0;  // degrees per second, likewise

    // Simulation state, owned by Physics2D while registered.
    Physics2D* physics_ = nullptr;
    b2Body* body_ = nullptr;
    uint64_t syncedPose_ = 0;   // transform pose version the body was last matched with
    uint64_t writtenPose_ = 0;  // transform pose version right after the last write-back
    bool massDirty_ = false;
    float stepX_ = 0, stepY_ = 0, stepAngle_ = 0;  // body pose before the running step (radians)
};

}  // namespace engine

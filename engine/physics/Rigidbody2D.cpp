/*
 * Keeps a body's settings on the component and passes them to its Box2D body while it has one.
 * Without a body, setters only store values, and getters answer from those or from the transform.
 * With one, changes go through Physics2D::Apply, which may hold them until the step ends, so the
 * queued code checks again that the body still exists. Angles are in degrees here and in radians
 * in Box2D.
 */
#include "engine/physics/Rigidbody2D.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/physics/Physics2D.h"

namespace engine {

namespace {

// Keeps the mass above zero, since impulses are divided by it.
constexpr float kMinMass = 1e-4F;

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

void ReportNotFinite(const Component& c, const char* what) {
    Log::Error(std::string("Rigidbody2D on '") + c.name() + "': " + what +
               " is not a number; ignored");
}

}  // namespace

Rigidbody2D::~Rigidbody2D() {
    // Normally gone through OnDisable already; covers removal without the callbacks.
    if (physics_) physics_->RemoveBody(*this);
}

// Joins only the physics of the object's own engine; otherwise it stays out of the simulation.
void Rigidbody2D::OnEnable() {
    Physics2D* p = Physics2D::current();
    if (p && &p->engine_ == gameObject().engine()) p->AddBody(*this);
}

void Rigidbody2D::OnDisable() {
    if (physics_) physics_->RemoveBody(*this);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (type == type_) return;
    // Worked out before type_ is overwritten. Box2D keeps the velocity of a body that turns
    // kinematic, so without this stop it would drift on at its last speed.
    const bool stop = type_ == RigidbodyType2D::Dynamic && type == RigidbodyType2D::Kinematic;
    type_ = type;
    if (stop || type == RigidbodyType2D::Static) {
        velocity_ = {};
        angularVelocity_ = 0;
    }
    if (!body_) return;
    physics_->Apply([this, stop] {
        if (!body_) return;
        if (stop) {
            body_->SetLinearVelocity({0, 0});
            body_->SetAngularVelocity(0);
        }
        // Reads type_ when it runs, not when it was queued: after Dynamic to Kinematic to Dynamic
        // within one step, both queued changes apply Dynamic, though the first still stops the
        // body.
        switch (type_) {
            case RigidbodyType2D::Dynamic:
                body_->SetType(b2_dynamicBody);
                break;
            case RigidbodyType2D::Kinematic:
                body_->SetType(b2_kinematicBody);
                break;
            case RigidbodyType2D::Static:
                body_->SetType(b2_staticBody);
                break;
        }
        // Box2D's SetType recomputes the mass from the fixtures, so the component's mass has to be
        // put back.
        ApplyMass();
    });
}

void Rigidbody2D::SetIsKinematic(bool kinematic) {
    SetBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
}

void Rigidbody2D::SetMass(float mass) {
    if (!std::isfinite(mass)) {
        ReportNotFinite(*this, "the mass");
        return;
    }
    // Zero and negative masses become 0.0001; a mass that is not finite was rejected above and
    // leaves the old one.
    mass_ = std::max(mass, kMinMass);
    if (body_) physics_->Apply([this] { ApplyMass(); });
}

void Rigidbody2D::SetGravityScale(float scale) {
    if (!std::isfinite(scale)) {
        ReportNotFinite(*this, "the gravity scale");
        return;
    }
    gravityScale_ = scale;
    if (body_)
        physics_->Apply([this, scale] {
            if (body_) body_->SetGravityScale(scale);
        });
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (body_)
        physics_->Apply([this, freeze] {
            if (!body_) return;
            body_->SetFixedRotation(freeze);  // resets the mass data
            ApplyMass();
        });
}

Vec2 Rigidbody2D::velocity() const {
    // Gravity and contacts change the body's velocity, so velocity_, the last value set here, may
    // be out of date while a body exists.
    if (!body_) return velocity_;
    const b2Vec2& v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 velocity) {
    if (!Finite(velocity)) {
        ReportNotFinite(*this, "the velocity");
        return;
    }
    if (type_ == RigidbodyType2D::Static) return;
    velocity_ = velocity;
    if (body_)
        physics_->Apply([this, velocity] {
            if (body_) body_->SetLinearVelocity({velocity.x, velocity.y});
        });
}

float Rigidbody2D::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * kRad2Deg : angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!std::isfinite(degreesPerSecond)) {
        ReportNotFinite(*this, "the angular velocity");
        return;
    }
    if (type_ == RigidbodyType2D::Static) return;
    angularVelocity_ = degreesPerSecond;
    if (body_)
        physics_->Apply([this, degreesPerSecond] {
            if (body_) body_->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
        });
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    if (!Finite(force)) {
        ReportNotFinite(*this, "the force");
        return;
    }
    // Static and kinematic bodies ignore forces and impulses.
    if (type_ != RigidbodyType2D::Dynamic) return;
    if (!body_) {
        // Out of the simulation an impulse still changes the velocity it will start with.
        if (mode == ForceMode2D::Impulse) velocity_ += force / mass_;
        return;
    }
    physics_->Apply([this, force, mode] {
        if (!body_) return;
        // The `true` arguments wake a sleeping body, which would otherwise ignore the push.
        if (mode == ForceMode2D::Impulse)
            body_->ApplyLinearImpulseToCenter({force.x, force.y}, true);
        else
            body_->ApplyForceToCenter({force.x, force.y}, true);
    });
}

Vec2 Rigidbody2D::position() const {
    if (!body_) return transform().position().xy();
    const b2Vec2& p = body_->GetPosition();
    return {p.x, p.y};
}

float Rigidbody2D::rotation() const {
    if (body_) return body_->GetAngle() * kRad2Deg;
    const Mat4& m = transform().localToWorldMatrix();
    // The angle of the world x axis: a quarter turn gives atan2(1, 0), 90 degrees.
    return std::atan2(m.m[1][0], m.m[0][0]) * kRad2Deg;
}

// Box2D resets mass data when the type or fixed rotation changes, so this runs after both. Other
// body types are skipped because Box2D gives mass only to dynamic bodies.
void Rigidbody2D::ApplyMass() {
    massDirty_ = false;
    if (!body_ || body_->GetType() != b2_dynamicBody) return;
    // The colliders give the shape of the mass (centre, inertia) at density 1; the component
    // gives the amount.
    float area = 0, inertia = 0;
    b2Vec2 centre(0, 0);
    // Each fixture counts, sensors too, and overlapping shapes add up twice where they overlap.
    for (const b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
        b2MassData md;
        f->GetShape()->ComputeMass(&md, 1.0F);
        area += md.mass;
        centre += md.mass * md.center;
        inertia += md.I;
    }
    b2MassData data;
    data.mass = mass_;
    data.center.SetZero();
    data.I = 0;
    // With no area, the inertia stays 0 and the centre stays at the body's origin, so the body has
    // mass but contacts cannot spin it.
    if (area > 0) {
        centre *= 1.0F / area;
        // Inertia is summed about the body's origin, so it is moved to the centre, scaled by mass
        // over area, then moved back, as SetMassData expects. A unit box centred at (2, 0) has 1/6
        // + 4 about the origin and 1/6 about its centre; with mass 3 that gives 0.5 + 12 = 12.5.
        float aboutCentre = inertia - area * b2Dot(centre, centre);
        data.center = centre;
        data.I = aboutCentre * (mass_ / area) + mass_ * b2Dot(centre, centre);
    }
    body_->SetMassData(&data);
}

}  // namespace engine

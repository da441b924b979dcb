/*
 * Runs a Box2D world in step with the scene. FixedStep brings moved transforms and changed shapes
 * to the bodies, steps the world, runs the changes held back meanwhile, writes moved bodies back
 * to their transforms and last reports new trigger overlaps. Components and their transforms sit
 * in parallel vectors that must change together. Pose versions show which transforms moved since
 * they were last matched; structureVersion_ shows that bodies came or went, which makes the
 * colliders look up their body again.
 */
#include "engine/physics/Physics2D.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <box2d/box2d.h>

#include "engine/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/TriggerTracker.h"

namespace engine {

// The world that colliders join when they are enabled. A newer Physics2D takes the place over, so
// the destructor clears it only if it still holds it.
Physics2D* Physics2D::current_ = nullptr;

namespace {

constexpr int32 kVelocityIterations = 8;
constexpr int32 kPositionIterations = 3;
// Points closer than this are one point; Box2D welds at half a linear slop.
constexpr float kWeldDistance = 2.0F * b2_linearSlop;
// In square world units: a triangle 0.015 wide and 0.012 high has 0.00009 and is dropped.
constexpr float kMinPolygonArea = 1e-4F;
// Shapes reaching further from their body overflow Box2D's float arithmetic (its mass
// computation asserts on a box of 1e20); scene numbers are bounded by the same figure.
constexpr float kMaxShapeCoordinate = 1e6F;

// Triggers are handled by the engine (TriggerTracker), so Box2D makes no sensor contacts.
class SolidOnlyFilter final : public b2ContactFilter {
  public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        if (a->IsSensor() || b->IsSensor()) return false;
        // Solid pairs still go through Box2D's default rules of category, mask and group.
        return b2ContactFilter::ShouldCollide(a, b);
    }
};

// A rigid 2D frame taken from a transform: its world position and the direction of its x axis.
struct Frame2D {
    float x = 0, y = 0, angle = 0;  // angle in radians
    bool finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(angle); }
};

Frame2D FrameOf(const Transform& t) {
    // Column 3 is the translation and column 0 the object's x axis in the world. After a quarter
    // turn that column is (0, 1), and atan2(1, 0) gives pi / 2.
    const Mat4& m = t.localToWorldMatrix();
    return {m.m[0][3], m.m[1][3], std::atan2(m.m[1][0], m.m[0][0])};
}

// The map from the collider's local space to the body's: linear part (a b / c d), translation.
void LocalToBody(const Transform& t, const Frame2D& body, float (&out)[6]) {
    const Mat4& m = t.localToWorldMatrix();
    // Undoes the body's turn and shift but keeps scale and skew. An object scaled by 2 and turned
    // 90 degrees with its own body has the rows (0, -2) and (2, 0); with c = 0 and s = 1 they
    // become (2, 0) and (0, 2).
    float c = std::cos(body.angle), s = std::sin(body.angle);
    out[0] = c * m.m[0][0] + s * m.m[1][0];
    out[1] = c * m.m[0][1] + s * m.m[1][1];
    out[2] = -s * m.m[0][0] + c * m.m[1][0];
    out[3] = -s * m.m[0][1] + c * m.m[1][1];
    float dx = m.m[0][3] - body.x, dy = m.m[1][3] - body.y;
    out[4] = c * dx + s * dy;
    out[5] = -s * dx + c * dy;
}

bool SameMap(const float (&a)[6], const float (&b)[6]) {
    // The tolerance grows with the value, about 0.0001 for a 9, so rounding in the matrices
    // doesn't cause a rebuild of the fixtures.
    for (int i = 0; i < 6; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-5F * (1.0F + std::fabs(a[i]))) return false;
    return true;
}

b2Vec2 Map(const float (&m)[6], Vec2 p) {
    return {m[0] * p.x + m[1] * p.y + m[4], m[2] * p.x + m[3] * p.y + m[5]};
}

float Cross(b2Vec2 o, b2Vec2 a, b2Vec2 b) {
    // Twice the signed area of the triangle o, a, b: positive when the path turns left at a, zero
    // when the three are in line.
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Convex hull (counter-clockwise) of points welded at kWeldDistance; false when it has no area
// Box2D can work with or more than b2_maxPolygonVertices corners.
bool ConvexPolygon(std::vector<b2Vec2>& pts) {
    std::vector<b2Vec2> welded;
    for (b2Vec2 p : pts) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        bool unique = std::none_of(welded.begin(), welded.end(), [&](b2Vec2 q) {
            return b2DistanceSquared(p, q) < kWeldDistance * kWeldDistance;
        });
        if (unique) welded.push_back(p);
    }
    if (welded.size() < 3) return false;
    // The hull is built as two chains, which needs the points ordered from left to right.
    std::sort(welded.begin(), welded.end(),
              [](b2Vec2 a, b2Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<b2Vec2> hull(2 * welded.size());
    size_t k = 0;
    // Lower chain, left to right. A middle point that makes no left turn is dropped, so points
    // along a straight edge go as well.
    for (size_t i = 0; i < welded.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], welded[i]) <= 0)
            --k;
        hull[k++] = welded[i];
    }
    // Upper chain, right to left. `lower` keeps it from popping the lower chain's points. For a
    // unit square the lower chain ends with k = 3, and this pass adds (0, 1) and then (0, 0)
    // again, for k = 5.
    for (size_t i = welded.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], welded[i]) <= 0)
            --k;
        hull[k++] = welded[i];
    }
    // The last point repeats the first, so it is cut off: 5 entries become the square's 4 corners.
    hull.resize(k - 1);
    if (hull.size() < 3 || hull.size() > static_cast<size_t>(b2_maxPolygonVertices)) return false;
    float area = 0;
    for (size_t i = 1; i + 1 < hull.size(); ++i)
        area += Cross(hull[0], hull[i], hull[i + 1]) * 0.5F;
    // Written as a negation so that a NaN area is refused too. On failure `pts` keeps its old
    // contents.
    if (!(area > kMinPolygonArea)) return false;
    pts = std::move(hull);
    return true;
}

b2BodyType ToBox2D(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        case RigidbodyType2D::Dynamic:
            break;
    }
    return b2_dynamicBody;
}

void MoveBody(b2Body& body, const Frame2D& f) {
    const b2Vec2& p = body.GetPosition();
    // SetTransform also updates the body's fixtures in the broad phase, so it is skipped when
    // nothing differs.
    if (p.x == f.x && p.y == f.y && body.GetAngle() == f.angle) return;
    body.SetTransform({f.x, f.y}, f.angle);
}

void ReportBadPose(const Component& c) {
    Log::Error("Physics2D: '" + c.name() + "' has a position or rotation that is not a number; " +
               "its body is left where it was");
}

// Hands the entries of one step to the behaviours of the trigger objects, in order.
void Dispatch(Engine& engine, const std::vector<TriggerTracker::Entry>& entries) {
    // The receivers are copied first because a callback may add or remove components, which would
    // upset a loop over the object's own list.
    std::vector<Ref<Behaviour>> receivers;
    for (const TriggerTracker::Entry& e : entries) {
        Collider2D* trigger = e.trigger.get();
        Collider2D* other = e.other.get();
        if (!trigger || !other || !trigger->isActiveAndEnabled() || !other->isActiveAndEnabled())
            continue;
        // An earlier entry's callback may have scheduled either collider for destruction, so this
        // is asked anew for each entry.
        if (engine.IsDestroyScheduled(*trigger) || engine.IsDestroyScheduled(*other)) continue;
        GameObject& go = trigger->gameObject();
        receivers.clear();
        for (const auto& comp : go.components())
            if (auto* b = dynamic_cast<Behaviour*>(comp.get())) receivers.emplace_back(b);
        Ref<GameObject> host(go);
        for (const Ref<Behaviour>& ref : receivers) {
            Behaviour* b = ref.get();
            Collider2D* o = e.other.get();
            // `host` is tested before `go` is touched, since a callback may have destroyed the
            // object that `go` refers to. The other collider is looked up again for the same
            // reason.
            if (!host || !go.activeInHierarchy() || !o) break;
            if (!b || engine.IsDestroyScheduled(*b)) continue;
            engine.Guard(*b, "OnTriggerEnter2D", [b, o] { b->OnTriggerEnter2D(*o); });
        }
    }
}

}  // namespace

Physics2D::Physics2D(Engine& engine, Vec2 gravity)
    : engine_(engine), filter_(std::make_unique<SolidOnlyFilter>()) {
    if (current_)
        Log::Error("Physics2D: a second physics world was created; only the newest one is used");
    RegisterPhysicsTypes();
    world_ = std::make_unique<b2World>(b2Vec2(gravity.x, gravity.y));
    // Box2D only borrows the filter. Detach, which the destructor calls, frees the world while
    // filter_ is still alive.
    world_->SetContactFilter(filter_.get());
    triggers_ = std::make_unique<TriggerTracker>();
    current_ = this;
    // Components made before the physics existed join it now.
    for (Rigidbody2D* rb : engine.FindObjectsOfType<Rigidbody2D>())
        if (rb->isActiveAndEnabled()) AddBody(*rb);
    for (Collider2D* c : engine.FindObjectsOfType<Collider2D>())
        if (c->isActiveAndEnabled()) AddCollider(*c);
}

Physics2D::~Physics2D() {
    Detach();
    if (current_ == this) current_ = nullptr;
}

void Physics2D::Shutdown() {
    Detach();
}

void Physics2D::Detach() {
    // The components' Box2D pointers are cleared before the world frees what they point to. With
    // the lists emptied too, the destructor finds nothing left to undo after a Shutdown.
    for (Rigidbody2D* rb : bodies_) {
        rb->body_ = nullptr;
        rb->physics_ = nullptr;
    }
    for (Collider2D* c : colliders_) {
        c->physics_ = nullptr;
        c->attached_ = nullptr;
        c->ownBody_ = c->fixtureBody_ = nullptr;
        c->fixtures_.clear();
    }
    bodies_.clear();
    bodyTransforms_.clear();
    colliders_.clear();
    colliderTransforms_.clear();
    colliderPoses_.clear();
    sensorFixtures_ = 0;
    if (triggers_) triggers_->Clear();
    world_.reset();  // frees every body and fixture
}

Vec2 Physics2D::gravity() const {
    // After Shutdown there is no world: gravity reads as zero and setting it does nothing.
    if (!world_) return {};
    b2Vec2 g = world_->GetGravity();
    return {g.x, g.y};
}

void Physics2D::SetGravity(Vec2 gravity) {
    if (world_) world_->SetGravity({gravity.x, gravity.y});
}

// ---------------------------------------------------------------- membership

void Physics2D::AddBody(Rigidbody2D& rb) {
    if (rb.body_ || !world_) return;
    Apply([this, &rb] {
        // Tested again inside the change, so that it stays correct if it runs later than the call,
        // when the body may exist already or the world may be gone.
        if (rb.body_ || !world_) return;
        Transform& t = rb.transform();
        Frame2D f = FrameOf(t);
        if (!f.finite()) {
            ReportBadPose(rb);
            // The body starts at the origin, unturned. The pose version is recorded below all the
            // same, so SyncBodies tries again once the transform changes.
            f = {};
        }
        b2BodyDef def;
        def.type = ToBox2D(rb.type_);
        def.position.Set(f.x, f.y);
        def.angle = f.angle;
        if (rb.type_ != RigidbodyType2D::Static) {
            def.linearVelocity.Set(rb.velocity_.x, rb.velocity_.y);
            def.angularVelocity = rb.angularVelocity_ * kDeg2Rad;
        }
        def.gravityScale = rb.gravityScale_;
        def.fixedRotation = rb.freezeRotation_;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
        rb.body_ = world_->CreateBody(&def);
        rb.physics_ = this;
        rb.syncedPose_ = t.poseVersion();
        rb.ApplyMass();
        bodies_.push_back(&rb);
        bodyTransforms_.push_back(&t);
        // Colliders at or below this object may have been static until now; the new version makes
        // the next sync move them to this body.
        ++structureVersion_;
    });
}

void Physics2D::RemoveBody(Rigidbody2D& rb) {
    if (!rb.body_) return;
    Apply([this, &rb] {
        b2Body* body = rb.body_;
        if (!body) return;
        // AddBody starts a body from these values, so one that is removed and added again begins
        // at rest unless they are set in between.
        rb.velocity_ = {};
        rb.angularVelocity_ = 0;
        for (Collider2D* c : colliders_) {
            if (c->fixtureBody_ != body) continue;
            // Fixtures go before the body, because DestroyBody would free them and leave the
            // collider's pointers dangling. attached_ is cleared afterwards, since DestroyFixtures
            // still reads it.
            DestroyFixtures(*c);
            c->attached_ = nullptr;
        }
        world_->DestroyBody(body);
        rb.body_ = nullptr;
        rb.physics_ = nullptr;
        auto at = std::find(bodies_.begin(), bodies_.end(), &rb);
        if (at != bodies_.end()) {
            // The index comes from `at`, so this erase must precede the one in bodies_, which
            // invalidates the iterator.
            bodyTransforms_.erase(bodyTransforms_.begin() + (at - bodies_.begin()));
            bodies_.erase(at);
        }
        ++structureVersion_;
    });
}

void Physics2D::AddCollider(Collider2D& c) {
    if (c.physics_ || !world_) return;
    // Only flags and lists change here. The fixtures are made by the next SyncBodies, which
    // shapesDirty_ forces to look at the collider.
    c.physics_ = this;
    c.shapeDirty_ = true;
    c.syncedStructure_ = 0;
    colliders_.push_back(&c);
    colliderTransforms_.push_back(&c.gameObject().transform());
    colliderPoses_.push_back(0);
    shapesDirty_ = true;
}

void Physics2D::RemoveCollider(Collider2D& c) {
    if (c.physics_ != this) return;
    Apply([this, &c] {
        if (c.physics_ != this) return;
        ReleaseCollider(c);
        triggers_->Forget(c);
        c.physics_ = nullptr;
        auto at = std::find(colliders_.begin(), colliders_.end(), &c);
        if (at == colliders_.end()) return;
        auto i = at - colliders_.begin();
        colliderTransforms_.erase(colliderTransforms_.begin() + i);
        colliderPoses_.erase(colliderPoses_.begin() + i);
        colliders_.erase(at);
    });
}

void Physics2D::ReleaseCollider(Collider2D& c) {
    // Kept aside because attached_ is cleared below, while the body's mass can only be worked out
    // anew once the fixtures are gone.
    Rigidbody2D* rb = c.attached_;
    DestroyFixtures(c);
    c.attached_ = nullptr;
    if (c.ownBody_) {
        world_->DestroyBody(c.ownBody_);
        c.ownBody_ = nullptr;
    }
    if (rb) rb->ApplyMass();
}

// ---------------------------------------------------------------- transforms to bodies

void Physics2D::SyncBodies() {
    for (size_t i = 0; i < bodies_.size(); ++i) {
        const Transform& t = *bodyTransforms_[i];
        Rigidbody2D* rb = bodies_[i];
        if (t.poseVersion() == rb->syncedPose_) continue;
        // Recorded before the pose is checked, so a bad pose is reported once per change rather
        // than on each step.
        rb->syncedPose_ = t.poseVersion();
        Frame2D f = FrameOf(t);
        if (f.finite())
            MoveBody(*rb->body_, f);
        else
            ReportBadPose(*rb);
    }
    // Most colliders have not moved: only their transforms' versions are read for them.
    const bool all = shapesDirty_ || syncedStructure_ != structureVersion_;
    shapesDirty_ = false;
    syncedStructure_ = structureVersion_;
    for (size_t i = 0; i < colliders_.size(); ++i) {
        if (!all && colliderTransforms_[i]->poseVersion() == colliderPoses_[i]) continue;
        SyncCollider(*colliders_[i]);
        // A copy beside the transform pointers lets the test above skip an unmoved collider
        // without reading the collider itself.
        colliderPoses_[i] = colliders_[i]->syncedPose_;
    }
    // Done after all the colliders, so a body with three rebuilt colliders has its mass worked out
    // once in this pass.
    if (massDirty_) {
        massDirty_ = false;
        for (Rigidbody2D* rb : bodies_)
            if (rb->massDirty_) rb->ApplyMass();
    }
}

void Physics2D::SyncCollider(Collider2D& c) {
    const Transform& t = c.gameObject().transform();
    if (t.poseVersion() == c.syncedPose_ && c.syncedStructure_ == structureVersion_ &&
        !c.shapeDirty_)
        return;
    // A collider on its body's own object, moved only by the body's write-back (a turn about z
    // and a shift), keeps its shape in body space.
    if (c.attached_ && !c.shapeDirty_ && c.syncedStructure_ == structureVersion_ &&
        &c.attached_->gameObject() == &c.gameObject() &&
        t.poseVersion() == c.attached_->writtenPose_ && c.fixtureBody_ == c.attached_->body_) {
        c.syncedPose_ = t.poseVersion();
        return;
    }
    // Noted before the work, so the early returns below don't bring the collider back on each step
    // with the same pose and structure.
    c.syncedPose_ = t.poseVersion();
    c.syncedStructure_ = structureVersion_;

    Rigidbody2D* rb = c.gameObject().GetComponentInParent<Rigidbody2D>();
    b2Body* target = nullptr;
    Frame2D frame;
    if (rb) {
        if (!rb->body_) {
            // Its body is out of the simulation, and the collider with it.
            ReleaseCollider(c);
            // When the body is added again, structureVersion_ rises and the collider comes through
            // here once more.
            return;
        }
        // The collider was static and now has a Rigidbody2D at or above it, so its private body
        // goes, fixtures first.
        if (c.ownBody_) {
            DestroyFixtures(c);
            world_->DestroyBody(c.ownBody_);
            c.ownBody_ = nullptr;
        }
        target = rb->body_;
        frame = FrameOf(rb->transform());
    } else {
        frame = FrameOf(t);
        if (!frame.finite()) {
            ReportBadPose(c);
            // A static body made earlier stays in place with its fixtures until the transform
            // changes again.
            return;
        }
        if (!c.ownBody_) {
            // The collider may still have fixtures on a Rigidbody2D it has just left.
            DestroyFixtures(c);
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position.Set(frame.x, frame.y);
            def.angle = frame.angle;
            // Zero tells this body from those of a Rigidbody2D, which carry their component's
            // address.
            def.userData.pointer = 0;
            c.ownBody_ = world_->CreateBody(&def);
        } else {
            MoveBody(*c.ownBody_, frame);
        }
        target = c.ownBody_;
    }
    // The collider changes bodies: the old one must lose its fixtures and their mass while
    // attached_ still names it.
    if (c.attached_ && c.attached_ != rb) {
        Rigidbody2D* old = c.attached_;
        DestroyFixtures(c);
        old->ApplyMass();
    }
    c.attached_ = rb;

    float map[6];
    LocalToBody(t, frame, map);
    // A static collider shifted from x = 2 to x = 5 only has its body moved; relative to that body
    // the map is the same and the fixtures stay. A new scale changes the map and rebuilds them.
    if (c.shapeDirty_ || target != c.fixtureBody_ || !SameMap(map, c.toBody_))
        RebuildFixtures(c, target, map);
}

void Physics2D::RebuildFixtures(Collider2D& c, b2Body* body, const float (&map)[6]) {
    DestroyFixtures(c);
    std::copy(std::begin(map), std::end(map), c.toBody_);
    c.shapeDirty_ = false;
    // Set even if no fixture comes out below, so a collider without area isn't rebuilt on each
    // sync.
    c.fixtureBody_ = body;

    std::vector<Collider2DShape> shapes;
    c.AppendShapes(shapes);
    // A circle can't become an ellipse, so it takes the larger scale: with 2 in x and 3 in y, a
    // radius of 0.5 becomes 1.5.
    const float scale =
        std::max(std::hypot(map[0], map[2]), std::hypot(map[1], map[3]));  // column lengths
    b2FixtureDef def;
    def.density = 1;
    def.friction = 0.4F;
    def.isSensor = c.isTrigger_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    bool tooLarge = false;
    auto within = [&tooLarge](b2Vec2 p) {
        bool ok = std::fabs(p.x) <= kMaxShapeCoordinate && std::fabs(p.y) <= kMaxShapeCoordinate;
        // Only finite points count as too large, which decides between the two warnings below.
        tooLarge = tooLarge || (p.IsValid() && !ok);
        return ok;
    };
    for (const Collider2DShape& s : shapes) {
        if (s.isCircle) {
            b2CircleShape circle;
            circle.m_p = Map(map, s.center);
            circle.m_radius = s.radius * scale;
            // The negated test drops NaN as well as zero and negative radii.
            if (!(circle.m_radius > 0) || !std::isfinite(circle.m_radius) || !circle.m_p.IsValid())
                continue;
            if (!within(circle.m_p) || !within({circle.m_radius, 0})) continue;
            def.shape = &circle;
            // CreateFixture clones the shape, so the local circle may go out of scope.
            c.fixtures_.push_back(body->CreateFixture(&def));
        } else {
            std::vector<b2Vec2> pts;
            pts.reserve(s.points.size());
            for (Vec2 p : s.points)
                pts.push_back(Map(map, p));
            // A mirroring scale makes the corners run clockwise; ConvexPolygon returns them
            // counter-clockwise.
            if (!std::all_of(pts.begin(), pts.end(), within) || !ConvexPolygon(pts)) continue;
            b2PolygonShape poly;
            poly.Set(pts.data(), static_cast<int32>(pts.size()));
            def.shape = &poly;
            c.fixtures_.push_back(body->CreateFixture(&def));
        }
        if (c.isTrigger_) ++sensorFixtures_;
    }
    if (c.fixtures_.empty()) {
        if (!c.reportedEmpty_ && tooLarge)
            Log::Warning("Physics2D: " + c.type().name + " on '" + c.name() +
                         "' is too large for the physics at its size and scale (more than " +
                         std::to_string(static_cast<long>(kMaxShapeCoordinate)) +
                         " units from its body); it takes no part in the physics");
        else if (!c.reportedEmpty_)
            Log::Warning("Physics2D: " + c.type().name + " on '" + c.name() +
                         "' has no area at its size and scale; it takes no part in the physics");
        // Holds back the warning on later rebuilds until the collider has had a fixture again.
        c.reportedEmpty_ = true;
    } else {
        c.reportedEmpty_ = false;
    }
    // Both flags are needed: massDirty_ of the world lets SyncBodies skip the pass, that of the
    // body picks whom it serves.
    if (c.attached_) c.attached_->massDirty_ = massDirty_ = true;
}

void Physics2D::DestroyFixtures(Collider2D& c) {
    if (c.fixtureBody_) {
        for (b2Fixture* f : c.fixtures_) {
            // Asks the fixture rather than isTrigger_, which may have changed since the fixture
            // was made; otherwise the count would drift.
            if (f->IsSensor()) --sensorFixtures_;
            c.fixtureBody_->DestroyFixture(f);
        }
    }
    c.fixtures_.clear();
    c.fixtureBody_ = nullptr;
    if (c.attached_) c.attached_->massDirty_ = massDirty_ = true;
}

// ---------------------------------------------------------------- the step

void Physics2D::FixedStep(double dt) {
    if (!world_ || dt <= 0) return;
    SyncBodies();

    // Static bodies and kinematic bodies without a velocity do not move during the step.
    auto& motions = triggers_->motions();
    motions.clear();
    movers_.clear();
    for (Rigidbody2D* rb : bodies_) {
        b2Body* b = rb->body_;
        bool moves = b->GetType() == b2_dynamicBody ||
                     (b->GetType() == b2_kinematicBody &&
                      (b->GetLinearVelocity().LengthSquared() > 0 || b->GetAngularVelocity() != 0));
        if (!moves) continue;
        // The pose before the step, which WriteBack compares with the one after it.
        rb->stepX_ = b->GetPosition().x;
        rb->stepY_ = b->GetPosition().y;
        rb->stepAngle_ = b->GetAngle();
        motions.push_back({b, b->GetTransform(), b->GetAngle()});
        movers_.push_back(rb);
    }

    stepping_ = true;
    world_->Step(static_cast<float>(dt), kVelocityIterations, kPositionIterations);
    stepping_ = false;
    if (!deferred_.empty()) {
        // The list is moved out first, so a change that queues another one doesn't alter the
        // vector being walked.
        auto changes = std::move(deferred_);
        deferred_.clear();
        for (auto& change : changes)
            change();
    }

    // Comes before the trigger callbacks, so they see the transforms where the step has put them.
    WriteBack();

    // Without a sensor fixture there is no trigger to overlap, so the search is skipped.
    if (sensorFixtures_ == 0) {
        triggers_->Clear();
        return;
    }
    std::vector<TriggerTracker::Entry> entries = triggers_->Update(*world_);
    // The list is ours: callbacks may add or remove components and objects.
    if (!entries.empty()) Dispatch(engine_, entries);
}

void Physics2D::WriteBack() {
    for (Rigidbody2D* rb : movers_) {
        const b2Body* b = rb->body_;
        // A change run after the step may have removed this body.
        if (!b) continue;
        const b2Vec2& p = b->GetPosition();
        float angle = b->GetAngle();
        // An exact comparison is right here: a body the step left alone, such as a sleeping one,
        // has the same numbers, and its transform keeps its pose version.
        if (p.x == rb->stepX_ && p.y == rb->stepY_ && angle == rb->stepAngle_) continue;
        Transform& t = rb->gameObject().transform();
        // Only x, y and the turn about z come from the body; depth and tilt stay the object's.
        float z = t.parent() ? t.position().z : t.localPosition().z;
        t.SetPosition({p.x, p.y, z});
        if (angle != rb->stepAngle_) {
            // The body's angle keeps counting past a full turn while FrameOf stays within -pi..pi.
            // With 7.0 and 0.7 the difference of 6.3 wraps to about 0.017, the short way round.
            float turn = std::remainder(angle - FrameOf(t).angle, 2.0F * b2_pi);
            if (std::fabs(turn) > 1e-7F)
                t.SetRotation(Quat::AngleAxis(turn * kRad2Deg, Vec3::Forward()) * t.rotation());
        }
        // syncedPose_ keeps SyncBodies from sending this pose back to the body; writtenPose_ lets
        // SyncCollider see that the move came from here and keep the fixtures.
        rb->syncedPose_ = rb->writtenPose_ = t.poseVersion();
    }
}

}  // namespace engine

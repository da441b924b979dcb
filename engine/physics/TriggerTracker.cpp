#include "engine/physics/TriggerTracker.h"

#include <algorithm>
#include <tuple>

#include <box2d/b2_time_of_impact.h>

#include "engine/physics/Collider2D.h"

namespace engine {

namespace {

Collider2D* ColliderOf(const b2Fixture* f) {
    // Box2D keeps user data as an integer and has no const access to it.
    return reinterpret_cast<Collider2D*>(  // NOLINT(performance-no-int-to-ptr)
        const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

uint64_t IdOf(const Collider2D& c) {
    ObjectId id = c.id();
    return (static_cast<uint64_t>(id.index) << 32) | id.generation;
}

class Collect final : public b2QueryCallback {
  public:
    explicit Collect(std::vector<const b2Fixture*>& out) : out_(out) {}
    bool ReportFixture(b2Fixture* fixture) override {
        out_.push_back(fixture);
        return true;
    }

  private:
    std::vector<const b2Fixture*>& out_;
};

b2Sweep SweepOf(const b2Body& body, const TriggerTracker::Motion* motion) {
    b2Sweep s;
    s.localCenter = body.GetLocalCenter();
    s.c = body.GetWorldCenter();
    s.a = body.GetAngle();
    if (motion) {
        s.c0 = b2Mul(motion->start, s.localCenter);
        s.a0 = motion->startAngle;
    } else {
        s.c0 = s.c;
        s.a0 = s.a;
    }
    s.alpha0 = 0;
    return s;
}

// The fixture's box over the step: its start and end poses.
b2AABB SweptBox(const b2Fixture& f, const TriggerTracker::Motion* motion) {
    b2AABB box;
    f.GetShape()->ComputeAABB(&box, f.GetBody()->GetTransform(), 0);
    if (motion) {
        b2AABB start;
        f.GetShape()->ComputeAABB(&start, motion->start, 0);
        box.Combine(start);
    }
    return box;
}

// When, as a fraction of the step, the two moving shapes first touch; negative when they do
// not touch during the step.
float TouchTime(const b2Fixture& a, const b2Sweep& sa, const b2Fixture& b, const b2Sweep& sb) {
    b2TOIInput in;
    in.proxyA.Set(a.GetShape(), 0);
    in.proxyB.Set(b.GetShape(), 0);
    in.sweepA = sa;
    in.sweepB = sb;
    in.tMax = 1;
    b2TOIOutput out;
    b2TimeOfImpact(&out, &in);
    switch (out.state) {
        case b2TOIOutput::e_touching:
            return out.t;
        case b2TOIOutput::e_overlapped:
            return 0;
        case b2TOIOutput::e_separated:
            return -1;
        default:
            break;
    }
    // The root finder gave up (rare, fast spinning shapes): look at the motion in small steps.
    constexpr int kSamples = 16;
    for (int i = 1; i <= kSamples; ++i) {
        float t = static_cast<float>(i) / kSamples;
        b2Transform xa, xb;
        sa.GetTransform(&xa, t);
        sb.GetTransform(&xb, t);
        if (b2TestOverlap(a.GetShape(), 0, b.GetShape(), 0, xa, xb)) return t;
    }
    return -1;
}

}  // namespace

const TriggerTracker::Motion* TriggerTracker::MotionOf(const b2Body* body) const {
    auto it = std::lower_bound(motions_.begin(), motions_.end(), body,
                               [](const Motion& m, const b2Body* b) { return m.body < b; });
    return it != motions_.end() && it->body == body ? &*it : nullptr;
}

bool TriggerTracker::WasOverlapping(const Key& key) const {
    return std::binary_search(pairs_.begin(), pairs_.end(), key);
}

std::vector<TriggerTracker::Entry> TriggerTracker::Update(const b2World& world) {
    dynamic_.clear();
    for (const Motion& m : motions_)
        if (m.body->GetType() == b2_dynamicBody) dynamic_.push_back(m.body);
    std::sort(motions_.begin(), motions_.end(),
              [](const Motion& a, const Motion& b) { return a.body < b.body; });
    candidates_.clear();
    uint32_t order = 0;
    Collect collect(found_);

    // Every reported pair has a dynamic body on one side, so the queries start from those.
    for (const b2Body* body : dynamic_) {
        const Motion* motion = MotionOf(body);
        for (const b2Fixture* fa = body->GetFixtureList(); fa; fa = fa->GetNext()) {
            found_.clear();
            world.QueryAABB(&collect, SweptBox(*fa, motion));
            for (const b2Fixture* fb : found_) {
                if (fb->GetBody() == body || (!fa->IsSensor() && !fb->IsSensor())) continue;
                uint64_t ia = IdOf(*ColliderOf(fa));
                uint64_t ib = IdOf(*ColliderOf(fb));
                if (ia < ib)
                    candidates_.push_back({fa, fb, {ia, ib}, order++});
                else
                    candidates_.push_back({fb, fa, {ib, ia}, order++});
            }
        }
    }

    // A pair of dynamic bodies is found from both sides: keep the first discovery.
    std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& x, const Candidate& y) {
        return std::tie(x.key, x.a, x.b, x.order) < std::tie(y.key, y.a, y.b, y.order);
    });
    candidates_.erase(std::unique(candidates_.begin(), candidates_.end(),
                                  [](const Candidate& x, const Candidate& y) {
                                      return x.key == y.key && x.a == y.a && x.b == y.b;
                                  }),
                      candidates_.end());

    next_.clear();
    began_.clear();
    for (size_t i = 0; i < candidates_.size();) {
        // One group per pair of colliders (a collider may have several fixtures).
        size_t end = i;
        while (end < candidates_.size() && candidates_[end].key == candidates_[i].key)
            ++end;
        const Key key = candidates_[i].key;
        const bool known = WasOverlapping(key);
        bool overlapsNow = false;
        float began = -1;
        Began first{nullptr, nullptr, 0, 0};
        for (size_t k = i; k < end; ++k) {
            const Candidate& c = candidates_[k];
            const b2Body& ba = *c.a->GetBody();
            const b2Body& bb = *c.b->GetBody();
            const Motion* ma = MotionOf(&ba);
            const Motion* mb = MotionOf(&bb);
            // The broad phase answers with loose boxes; the exact swept boxes rule most out.
            if (!b2TestOverlap(SweptBox(*c.a, ma), SweptBox(*c.b, mb))) continue;
            bool now = b2TestOverlap(c.a->GetShape(), 0, c.b->GetShape(), 0, ba.GetTransform(),
                                     bb.GetTransform());
            overlapsNow = overlapsNow || now;
            if (known) {
                if (overlapsNow) break;
                continue;
            }
            float t = -1;
            if (ma || mb)
                t = TouchTime(*c.a, SweepOf(ba, ma), *c.b, SweepOf(bb, mb));
            else if (now)
                t = 0;
            // Overlapping at the end but not touching along the sweep: within Box2D's skin.
            if (t < 0 && now) t = 1;
            if (t >= 0 && (began < 0 || t < began || (t == began && c.order < first.order))) {
                began = t;
                first = {c.a, c.b, t, c.order};
            }
        }
        if (overlapsNow) next_.push_back(key);
        if (!known && began >= 0) began_.push_back(first);
        i = end;
    }

    std::sort(next_.begin(), next_.end());
    pairs_.swap(next_);

    std::sort(began_.begin(), began_.end(), [](const Began& x, const Began& y) {
        return x.time < y.time || (x.time == y.time && x.order < y.order);
    });
    std::vector<Entry> out;
    for (const Began& b : began_) {
        Collider2D* ca = ColliderOf(b.a);
        Collider2D* cb = ColliderOf(b.b);
        if (b.a->IsSensor()) out.push_back({ca, cb});
        if (b.b->IsSensor()) out.push_back({cb, ca});
    }
    return out;
}

void TriggerTracker::Forget(const Collider2D& collider) {
    uint64_t id = IdOf(collider);
    std::erase_if(pairs_, [id](const Key& k) { return k.first == id || k.second == id; });
}

}  // namespace engine

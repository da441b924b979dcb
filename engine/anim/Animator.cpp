/*
 * Plays an AnimatorController's states on the transforms below an object. Each Evaluate advances
 * the state's time, takes at most one transition and writes the resulting pose. Clip paths are
 * resolved to transforms once per clip, on first use, and kept until Rebind or a new controller.
 * Triggers, bindings and blend values sit in arrays indexed like the controller's own lists, so
 * SetController has to rebuild them before a state is entered. Enabled animators add themselves to
 * a shared list, which the animation subsystem walks.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"

namespace engine {

namespace {

std::vector<Animator*>& Registry() {
    static std::vector<Animator*> animators;
    return animators;
}

void Unregister(Animator* a) {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), a), r.end());
}

// Relies on the enum listing x, y, z for position, then angles, then scale: LocalEulerAnglesY is
// 4, so group 1 and axis 1.
int Group(AnimatedProperty p) {
    return static_cast<int>(p) / 3;
}
int Axis(AnimatedProperty p) {
    return static_cast<int>(p) % 3;
}
float& AxisOf(Vec3& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}
// Blends angles along the shorter way round, so 350 to 10 passes through 0.
float LerpAngle(float from, float to, float w) {
    // remainder brings the difference into -180 to 180: 10 - 350 = -340 becomes 20, so half weight
    // gives 360. The result is not wrapped.
    return from + std::remainder(to - from, 360.0F) * w;
}

}  // namespace

Animator::~Animator() {
    // Does nothing if OnDisable has already removed it.
    Unregister(this);
}

const std::vector<Animator*>& Animator::enabledAnimators() {
    return Registry();
}

void Animator::OnEnable() {
    Registry().push_back(this);
}

void Animator::OnDisable() {
    Unregister(this);
}

void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
    controller_ = std::move(controller);
    // State, trigger and clip indices belong to the old controller, so all of them are dropped.
    // The angle memo can stay, as it is keyed by transform.
    state_ = -1;
    blending_ = false;
    blendFrom_.clear();
    bound_.clear();
    clipBound_.clear();
    triggers_.clear();
    if (!controller_) return;
    triggers_.assign(controller_->triggers().size(), 0);
    bound_.resize(controller_->clips().size());
    clipBound_.assign(controller_->clips().size(), 0);
    Enter(controller_->defaultState(), 0);
    entered_ = true;
}

void Animator::SetTrigger(std::string_view name) {
    int t = controller_ ? controller_->FindTrigger(name) : -1;
    if (t < 0) {
        Log::Warning("Animator on '" + this->name() + "': no trigger '" + std::string(name) + "'" +
                     (controller_ ? " in controller '" + controller_->name() + "'"
                                  : std::string(" (no controller)")));
        return;
    }
    // Stays set until a transition uses it or ResetTrigger clears it; setting it twice counts
    // once.
    triggers_[t] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
    int t = controller_ ? controller_->FindTrigger(name) : -1;
    if (t >= 0) triggers_[t] = 0;
}

bool Animator::IsTriggerSet(std::string_view name) const {
    int t = controller_ ? controller_->FindTrigger(name) : -1;
    return t >= 0 && triggers_[t] != 0;
}

bool Animator::Play(std::string_view stateName) {
    int s = controller_ ? controller_->FindState(stateName) : -1;
    if (s < 0) {
        Log::Warning("Animator on '" + name() + "': no state '" + std::string(stateName) + "'" +
                     (controller_ ? " in controller '" + controller_->name() + "'"
                                  : std::string(" (no controller)")));
        return false;
    }
    Enter(s, 0);
    entered_ = true;
    return true;
}

const std::string& Animator::currentStateName() const {
    static const std::string kNone;
    return controller_ && state_ >= 0 ? controller_->states()[state_].name : kNone;
}

float Animator::normalizedTime() const {
    if (!controller_ || state_ < 0) return 0;
    int clip = controller_->states()[state_].clip;
    float length = clip >= 0 ? controller_->clips()[clip].length() : 0;
    // Not wrapped for loops: 5 seconds into a 2 second clip is 2.5. A state without a clip, or
    // with an empty one, counts as finished at 1.
    return length > 0 ? time_ / length : 1.0F;
}

// The current state must have a clip; WritePose checks that first.
float Animator::ClipTime() const {
    const auto& st = controller_->states()[state_];
    float length = controller_->clips()[st.clip].length();
    if (length <= 0) return 0;
    if (st.loop) {
        float t = std::fmod(time_, length);
        // fmod keeps the sign, so with a negative speed -0.5 in a 2 second clip becomes 1.5.
        return t < 0 ? t + length : t;
    }
    return std::clamp(time_, 0.0F, length);
}

void Animator::Enter(int state, float blendSeconds) {
    state_ = state;
    time_ = 0;
    blending_ = false;
    int clip = controller_->states()[state].clip;
    // Without a blend time the new pose applies at once, and without a clip there is nothing to
    // blend to.
    if (blendSeconds <= 0 || clip < 0) return;

    // The blend starts from the pose as it stands, which also covers a blend interrupted halfway.
    Bind(clip);
    const auto& tracks = controller_->clips()[clip].tracks();
    // One list per track, with values in channel order. A track whose object was not found keeps
    // an empty list.
    blendFrom_.assign(tracks.size(), {});
    for (size_t k = 0; k < tracks.size(); ++k) {
        Transform* t = bound_[clip][k].get();
        if (!t) continue;
        Vec3 groups[3] = {t->localPosition(), ReadEuler(*t), t->localScale()};
        for (const auto& ch : tracks[k].channels)
            blendFrom_[k].push_back(AxisOf(groups[Group(ch.property)], Axis(ch.property)));
    }
    blending_ = true;
    blendElapsed_ = 0;
    blendDuration_ = blendSeconds;
}

bool Animator::TakeTransition() {
    const auto& transitions = controller_->transitions();
    float nt = normalizedTime();
    // Transitions from any state are considered before those of the current state.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& tr : transitions) {
            // The first pass admits only transitions with a negative from, the second only the
            // rest.
            if ((pass == 0) != (tr.from < 0)) continue;
            if (pass == 1 && tr.from != state_) continue;
            if (tr.trigger >= 0 && !triggers_[tr.trigger]) continue;
            // Trigger and exit time must both hold if both are given. A trigger set early stays
            // set and waits for the exit time.
            if (tr.exitTime >= 0 && nt < tr.exitTime) continue;
            // Only the trigger of the transition taken is used up; others remain for later frames.
            if (tr.trigger >= 0) triggers_[tr.trigger] = 0;
            // The state being left is posed at the moment it is left: what the next state does
            // not animate keeps that value (a clip left at its exit time ends on its last frame).
            WritePose();
            // Must follow WritePose, because Enter resets the state and time and reads the blend's
            // start values from the transforms.
            Enter(tr.to, tr.duration);
            return true;
        }
    }
    return false;
}

void Animator::Evaluate(float dt) {
    if (!controller_ || state_ < 0) return;
    // A state started by Play or SetController is first shown at time 0, so this frame's dt is not
    // added. One entered by TakeTransition needs no flag, since time has already been advanced by
    // then.
    if (!entered_) {
        time_ += dt * controller_->states()[state_].speed;
        // Blends run in unscaled time: at speed 2 a dt of 0.1 moves the clip by 0.2 but the blend
        // by 0.1.
        if (blending_) blendElapsed_ += dt;
    }
    entered_ = false;
    TakeTransition();
    WritePose();
}

void Animator::Rebind() {
    // Only marks the clips; paths are looked up again when Bind next needs them.
    std::fill(clipBound_.begin(), clipBound_.end(), 0);
    eulerMemo_.clear();
}

void Animator::Bind(int clip) {
    if (clipBound_[clip]) return;
    // Marked even if paths are missing, so each warning appears once per binding and not every
    // frame.
    clipBound_[clip] = 1;
    const auto& tracks = controller_->clips()[clip].tracks();
    auto& out = bound_[clip];
    out.assign(tracks.size(), nullptr);
    for (size_t k = 0; k < tracks.size(); ++k) {
        const std::string& path = tracks[k].path;
        Transform* t = path.empty() ? &transform() : transform().Find(path);
        if (!t)
            Log::Warning("Animator on '" + name() + "': clip '" +
                         controller_->clips()[clip].name() + "' animates '" + path +
                         "', which is not below this object");
        out[k] = t;
    }
}

// Returns the angles last written as long as the rotation is still the one they produced. A
// quaternion can't hold full turns, so 370 degrees would not read back as 370, and axes without a
// curve could shift.
Vec3 Animator::ReadEuler(const Transform& t) const {
    for (const auto& m : eulerMemo_)
        if (m.id == t.id()) {
            if (m.rotation == t.localRotation()) return m.euler;
            // Something else has turned the object since, so the remembered angles no longer
            // apply.
            break;
        }
    return t.localEulerAngles();
}

void Animator::WriteEuler(Transform& t, Vec3 euler) {
    t.SetLocalEulerAngles(euler);
    for (auto& m : eulerMemo_)
        if (m.id == t.id()) {
            // Read back from the transform, so that ReadEuler compares with exactly what is stored
            // there.
            m.rotation = t.localRotation();
            m.euler = euler;
            return;
        }
    eulerMemo_.push_back({t.id(), t.localRotation(), euler});
}

void Animator::WritePose() {
    int clip = controller_->states()[state_].clip;
    // A state without a clip leaves the transforms as they are.
    if (clip < 0) return;
    Bind(clip);
    const auto& tracks = controller_->clips()[clip].tracks();
    float at = ClipTime();
    float w = 1;
    if (blending_) {
        w = blendDuration_ > 0 ? std::min(1.0F, blendElapsed_ / blendDuration_) : 1.0F;
        // Cleared before the loop, so the final frame of a blend writes the clip's plain values.
        if (w >= 1) blending_ = false;
    }

    for (size_t k = 0; k < tracks.size(); ++k) {
        Transform* t = bound_[clip][k].get();
        if (!t) continue;
        Vec3 before[3] = {t->localPosition(), ReadEuler(*t), t->localScale()};
        // Starts as a copy, so axes without a channel keep their current value.
        Vec3 after[3] = {before[0], before[1], before[2]};
        const auto& channels = tracks[k].channels;
        for (size_t c = 0; c < channels.size(); ++c) {
            int g = Group(channels[c].property);
            float v = channels[c].curve.Evaluate(at);
            // The size check covers an object found only by a Rebind during the blend: it has no
            // start values and plays unblended.
            if (blending_ && c < blendFrom_[k].size()) {
                float from = blendFrom_[k][c];
                // At 0.1 of a 0.4 second blend w is 0.25, so going from 2 to 6 gives 3.
                v = g == 1 ? LerpAngle(from, v, w) : from + (v - from) * w;
            }
            AxisOf(after[g], Axis(channels[c].property)) = v;
        }
        // Unchanged values are not written, so that pose-watching systems see no change.
        if (!(after[0] == before[0])) t->SetLocalPosition(after[0]);
        if (!(after[1] == before[1])) WriteEuler(*t, after[1]);
        if (!(after[2] == before[2])) t->SetLocalScale(after[2]);
    }
}

}  // namespace engine

// Plays an animator controller on an object: named states with keyframed clips, triggers that
// move between states (optionally blending), and direct jumps with Play. Evaluated once a frame
// after Update by the Animation subsystem, in game (scaled) time, so a time scale of 0 freezes it.
//
// Only the properties a clip animates are written, and only their animated components: game code
// may drive the other properties of the same objects, and properties no longer animated keep the
// value they were given last. A state without a clip writes nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/anim/AnimatorController.h"

namespace engine {

class Animator : public Behaviour {
  public:
    Animator() = default;
    ~Animator() override;

    const std::shared_ptr<AnimatorController>& controller() const { return controller_; }
    // Replaces the controller (shared, may be null); play starts again in its default state and
    // every trigger is cleared.
    void SetController(std::shared_ptr<AnimatorController> controller);

    // Sets a trigger; it stays set until a transition uses it or it is reset. An unknown name is
    // logged and ignored.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    // Jumps to the state and plays it from its start, without blending, also when it is the
    // current state. The first pose written is the clip's start. False (logged) when unknown.
    bool Play(std::string_view stateName);

    // The state being played (while blending, the state being blended into); "" without a
    // controller.
    const std::string& currentStateName() const;
    // Time in the current state divided by its clip's length: 1 is the end of the first pass;
    // keeps growing while a looping state repeats and while a finished state holds its last
    // frame. 1 for a state without a clip.
    float normalizedTime() const;
    bool isInTransition() const { return blending_; }

    // Advances by `dt` game seconds, takes a transition whose conditions hold, and writes the
    // pose. The Animation subsystem calls it once a frame for every enabled animator.
    void Evaluate(float dt);
    // Finds the animated objects again by their paths (after the hierarchy has changed).
    void Rebind();

    void OnEnable() override;
    void OnDisable() override;

    // Animators that are enabled on active objects, in the order they became so (main thread).
    static const std::vector<Animator*>& enabledAnimators();

  private:
    struct EulerMemo {
        ObjectId id;
        Quat rotation;
        Vec3 euler;
    };

    void Enter(int state, float blendSeconds);
    bool TakeTransition();
    void Bind(int clip);
    void WritePose();
    Vec3 ReadEuler(const Transform& t) const;
    void WriteEuler(Transform& t, Vec3 euler);
    float ClipTime() const;

    std::shared_ptr<AnimatorController> controller_;
    std::vector<char> triggers_;  // one flag per controller trigger
    int state_ = -1;
    float time_ = 0;        // seconds of clip time in the current state
    bool entered_ = false;  // entered from outside Evaluate: the next Evaluate does not advance
    bool blending_ = false;
    float blendElapsed_ = 0;
    float blendDuration_ = 0;
    // The pose at the start of a blend: per track of the target clip, per channel.
    std::vector<std::vector<float>> blendFrom_;
    // Objects bound per clip and track; empty until the clip is first played.
    std::vector<std::vector<Ref<Transform>>> bound_;
    std::vector<char> clipBound_;
    // The last Euler angles written per object, so that angles past 180 degrees and axes the
    // clip leaves alone survive the round trip through the rotation.
    std::vector<EulerMemo> eulerMemo_;
};

}  // namespace engine

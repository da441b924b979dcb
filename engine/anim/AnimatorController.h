// An animator controller: the clips, states and trigger transitions an Animator plays. Loaded as
// a resource from JSON (".json", e.g. "Animations/Archer"):
//
//   {"defaultState": "Idle",                       // optional; the first state otherwise
//    "states": [{"name": "Idle", "clip": "Rest", "loop": true, "speed": 1},
//               {"name": "Pull", "clip": "Draw"}],  // clip optional; loop false, speed 1
//    "transitions": [
//        {"from": "Idle", "to": "Pull", "trigger": "Pull", "duration": 0.1},
//        {"from": "*", "to": "Idle", "trigger": "Idle"},      // "*": from any state
//        {"from": "Hit", "to": "Idle", "exitTime": 1}],       // when Hit's normalized time is 1
//    "clips": [{"name": "Draw", "length": 0.5,                // length optional: the last key
//               "curves": [{"path": "Body/ArmL", "property": "localPosition.x",
//                           "keys": [[0, 0], [0.5, -0.3]]}]}]}  // [t, v] or [t, v, in, out]
//
// A transition needs a trigger, an exit time or both; "duration" (seconds, default 0) blends from
// the pose at the moment of the transition into the new state. Keys given as [t, v] have flat
// tangents. The controller is immutable once built and shared by every animator that uses it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

class AnimatorController {
  public:
    struct State {
        std::string name;
        int clip = -1;  // index into clips(); -1: a state that animates nothing
        bool loop = false;
        float speed = 1;  // playback rate of the clip
    };
    struct Transition {
        int from = -1;  // index into states(); -1: from any state (the target itself included)
        int to = 0;
        int trigger = -1;     // index into triggers(); -1: none
        float duration = 0;   // seconds of blending
        float exitTime = -1;  // normalized time of `from` at which it may fire; negative: any
    };

    // Builds a controller from its JSON text; null with the reason in `error`.
    static std::shared_ptr<AnimatorController> Parse(std::string_view text, std::string name,
                                                     std::string& error);

    const std::string& name() const { return name_; }
    const std::vector<State>& states() const { return states_; }
    const std::vector<Transition>& transitions() const { return transitions_; }
    const std::vector<AnimationClip>& clips() const { return clips_; }
    // Names of the triggers the transitions use.
    const std::vector<std::string>& triggers() const { return triggers_; }
    int defaultState() const { return defaultState_; }

    // Index of a state or trigger by name, or -1.
    int FindState(std::string_view name) const;
    int FindTrigger(std::string_view name) const;

  private:
    std::string name_;
    std::vector<State> states_;
    std::vector<Transition> transitions_;
    std::vector<AnimationClip> clips_;
    std::vector<std::string> triggers_;
    int defaultState_ = 0;
};

}  // namespace engine

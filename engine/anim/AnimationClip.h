// A keyframed clip: curves for transform properties of an object and its descendants, addressed
// by child path. Clips live in an animator controller and are played by Animator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationCurve.h"

namespace engine {

// The properties a clip can animate; written in files as "localPosition.x" etc. Euler angles are
// in degrees.
enum class AnimatedProperty : uint8_t {
    LocalPositionX,
    LocalPositionY,
    LocalPositionZ,
    LocalEulerAnglesX,
    LocalEulerAnglesY,
    LocalEulerAnglesZ,
    LocalScaleX,
    LocalScaleY,
    LocalScaleZ,
};
inline constexpr int kAnimatedPropertyCount = 9;

// "localPosition.x" → LocalPositionX; false for an unknown name.
bool ParseAnimatedProperty(std::string_view name, AnimatedProperty& out);
const char* AnimatedPropertyName(AnimatedProperty property);

class AnimationClip {
  public:
    struct Channel {
        AnimatedProperty property;
        AnimationCurve curve;
    };
    // The curves of one object: `path` is relative to the animator's object ("" is that object
    // itself, "Body/ArmL" a descendant).
    struct Track {
        std::string path;
        std::vector<Channel> channels;  // one per property, in the order added
    };

    explicit AnimationClip(std::string name) : name_(std::move(name)) {}

    // Sets the curve of `property` on the object at `path`, replacing an earlier one.
    void SetCurve(const std::string& path, AnimatedProperty property, AnimationCurve curve);

    const std::string& name() const { return name_; }
    // Seconds: the length set, or else the time of the latest key of any curve.
    float length() const;
    void SetLength(float seconds) { length_ = seconds; }
    const std::vector<Track>& tracks() const { return tracks_; }

  private:
    std::string name_;
    float length_ = -1;  // negative: taken from the keys
    std::vector<Track> tracks_;
};

}  // namespace engine

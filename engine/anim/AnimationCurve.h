// A curve of keyframes read at any time: cubic Hermite segments between keys, the end values held
// before the first key and after the last. Used by animation clips and by game code directly.
#pragma once

#include <vector>

namespace engine {

// One key: time in seconds (or any unit the reader uses), value, and the slopes (value per unit
// of time) with which the curve arrives at and leaves the key.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;

    constexpr Keyframe() = default;
    constexpr Keyframe(float t, float v) : time(t), value(v) {}
    constexpr Keyframe(float t, float v, float in, float out)
        : time(t), value(v), inTangent(in), outTangent(out) {}
};

class AnimationCurve {
  public:
    AnimationCurve() = default;
    // Keys in any order; they are sorted by time (of keys with equal times the first is kept).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // Adds a key with flat (zero) tangents: the curve eases into and out of every key added this
    // way. Returns its index, or -1 when a key already sits at that time.
    int AddKey(float time, float value);
    int AddKey(const Keyframe& key);

    // The value at `time`: 0 for an empty curve; the first or last key's value outside the keys.
    float Evaluate(float time) const;

    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }
    // Time of the last key (0 when empty).
    float duration() const { return keys_.empty() ? 0.0F : keys_.back().time; }

  private:
    std::vector<Keyframe> keys_;  // sorted by time, times distinct
};

}  // namespace engine

/*
 * Stores a clip as one track per object path, each holding one curve per animated property, and
 * converts between properties and their names in files. SetCurve builds the tracks, and length
 * falls back to the latest key when none was set.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {
// Indexed by the enum's value in both directions, so the order must match AnimatedProperty.
constexpr std::array<const char*, kAnimatedPropertyCount> kPropertyNames = {
    "localPosition.x",    "localPosition.y",    "localPosition.z",
    "localEulerAngles.x", "localEulerAngles.y", "localEulerAngles.z",
    "localScale.x",       "localScale.y",       "localScale.z",
};
}  // namespace

bool ParseAnimatedProperty(std::string_view name, AnimatedProperty& out) {
    for (size_t i = 0; i < kPropertyNames.size(); ++i) {
        if (name == kPropertyNames[i]) {
            out = static_cast<AnimatedProperty>(i);
            return true;
        }
    }
    return false;
}

const char* AnimatedPropertyName(AnimatedProperty property) {
    return kPropertyNames[static_cast<size_t>(property)];
}

void AnimationClip::SetCurve(const std::string& path, AnimatedProperty property,
                             AnimationCurve curve) {
    auto track = std::find_if(tracks_.begin(), tracks_.end(),
                              [&](const Track& t) { return t.path == path; });
    // insert returns the new element's position, so track stays valid if the vector reallocates.
    if (track == tracks_.end()) track = tracks_.insert(tracks_.end(), Track{path, {}});
    for (auto& c : track->channels) {
        if (c.property == property) {
            c.curve = std::move(curve);
            return;
        }
    }
    track->channels.push_back({property, std::move(curve)});
}

float AnimationClip::length() const {
    // A length set to 0 counts as set. Otherwise curves ending at 0.5 and 2 give 2.
    if (length_ >= 0) return length_;
    float longest = 0;
    for (const auto& t : tracks_)
        for (const auto& c : t.channels)
            longest = std::max(longest, c.curve.duration());
    return longest;
}

}  // namespace engine

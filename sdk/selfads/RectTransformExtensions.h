// Anchoring a UI rectangle by a named preset with a whole-pixel offset, as the self-ad icon and
// banners are placed.
#pragma once

#include <cstdint>

namespace engine {
class RectTransform;
}

namespace VelSDK::SelfAds {

enum class AnchorPresets : int32_t {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
    BottomStretch = 9,  // leaves the anchors as they are
    VertStretchLeft = 10,
    VertStretchRight = 11,
    VertStretchCenter = 12,
    HorStretchTop = 13,
    HorStretchMiddle = 14,
    HorStretchBottom = 15,
    StretchAll = 16
};

class RectTransformExtensions {
  public:
    // Sets the anchored position to (offsetX, offsetY), then the anchors of `allign`.
    static void SetAnchor(engine::RectTransform& source, AnchorPresets allign, int32_t offsetX = 0,
                          int32_t offsetY = 0);
};

}  // namespace VelSDK::SelfAds

/*
 * Turns a preset into a pair of anchor corners, given as fractions of the parent: x runs from 0 at
 * the left to 1 at the right, y from 0 at the bottom to 1 at the top. Pivot and size are not
 * touched, so a caller that needs a certain pivot sets it itself.
 */
#include "sdk/selfads/RectTransformExtensions.h"

#include "engine/ui/RectTransform.h"

namespace VelSDK::SelfAds {

void RectTransformExtensions::SetAnchor(engine::RectTransform& source, AnchorPresets allign,
                                        int32_t offsetX, int32_t offsetY) {
    // Done before the switch, so the offset applies even for a preset that leaves the anchors
    // alone.
    source.SetAnchoredPosition({static_cast<float>(offsetX), static_cast<float>(offsetY)});
    struct Anchors {
        engine::Vec2 min, max;
    };
    Anchors a{};
    switch (allign) {
        // Equal corners pin the rectangle to one point, here (0, 1), the parent's top left.
        case AnchorPresets::TopLeft:
            a = {{0, 1}, {0, 1}};
            break;
        case AnchorPresets::TopCenter:
            a = {{0.5F, 1}, {0.5F, 1}};
            break;
        case AnchorPresets::TopRight:
            a = {{1, 1}, {1, 1}};
            break;
        case AnchorPresets::MiddleLeft:
            a = {{0, 0.5F}, {0, 0.5F}};
            break;
        case AnchorPresets::MiddleCenter:
            a = {{0.5F, 0.5F}, {0.5F, 0.5F}};
            break;
        case AnchorPresets::MiddleRight:
            a = {{1, 0.5F}, {1, 0.5F}};
            break;
        case AnchorPresets::BottomLeft:
            a = {{0, 0}, {0, 0}};
            break;
        case AnchorPresets::BottomCenter:
            a = {{0.5F, 0}, {0.5F, 0}};
            break;
        case AnchorPresets::BottomRight:
            a = {{1, 0}, {1, 0}};
            break;
        // Corners that differ along an axis stretch the rectangle along it: y from 0 to 1 follows
        // the parent's full height, while x stays at 0.
        case AnchorPresets::VertStretchLeft:
            a = {{0, 0}, {0, 1}};
            break;
        case AnchorPresets::VertStretchRight:
            a = {{1, 0}, {1, 1}};
            break;
        case AnchorPresets::VertStretchCenter:
            a = {{0.5F, 0}, {0.5F, 1}};
            break;
        case AnchorPresets::HorStretchTop:
            a = {{0, 1}, {1, 1}};
            break;
        case AnchorPresets::HorStretchMiddle:
            a = {{0, 0.5F}, {1, 0.5F}};
            break;
        case AnchorPresets::HorStretchBottom:
            a = {{0, 0}, {1, 0}};
            break;
        case AnchorPresets::StretchAll:
            a = {{0, 0}, {1, 1}};
            break;
        // Returns instead of breaking, since the zeroed `a` would otherwise be written and pin the
        // rectangle to the bottom left.
        case AnchorPresets::BottomStretch:
        default:
            return;
    }
    source.SetAnchorMin(a.min);
    source.SetAnchorMax(a.max);
}

}  // namespace VelSDK::SelfAds

/*
 * Computes the screen pixels per canvas unit and describes the settings as named fields.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/Fields.h"

namespace engine {

float CanvasScaler::ComputeScale(int screenWidth, int screenHeight) const {
    // A factor of zero or less becomes 1, since Canvas divides by the result.
    if (mode_ == ScaleMode::ConstantPixelSize || reference_.x <= 0 || reference_.y <= 0)
        return scaleFactor_ > 0 ? scaleFactor_ : 1;
    // For 1600 x 600 against 800 x 600 the logs are 1 and 0; match 0.5 gives 2^0.5, about 1.41.
    float logW = std::log2(static_cast<float>(std::max(1, screenWidth)) / reference_.x);
    float logH = std::log2(static_cast<float>(std::max(1, screenHeight)) / reference_.y);
    return std::exp2(mathf::LerpUnclamped(logW, logH, std::clamp(match_, 0.0F, 1.0F)));
}

void CanvasScaler::Describe() {
    engine::Describe<CanvasScaler>("CanvasScaler")
        .Field("uiScaleMode", &CanvasScaler::mode_)
        .Field("referenceResolution", &CanvasScaler::reference_)
        .Field("matchWidthOrHeight", &CanvasScaler::match_)
        .Field("scaleFactor", &CanvasScaler::scaleFactor_);
}

}  // namespace engine

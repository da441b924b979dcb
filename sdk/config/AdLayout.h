// Sizes and screen positions of banner ads, as the ad network client names them.
#pragma once

namespace VelSDK::Config {

struct AdSize {
    int width = 320;  // density-independent pixels
    int height = 50;
    bool operator==(const AdSize&) const = default;
};

inline constexpr AdSize kAdSizeBanner{320, 50};            // standard banner
inline constexpr AdSize kAdSizeMediumRectangle{300, 250};  // medium rectangle

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

}  // namespace VelSDK::Config

/*
 * Converts layers to their names and back through one table indexed by the enum's value.
 */
#include "engine/render/Layer.h"

#include <array>

namespace engine {

namespace {
// Must keep the enum's order: GamePanel is 2, so its name sits at index 2.
constexpr std::array<std::string_view, kLayerCount> kNames = {
    "Game", "Banner", "GamePanel", "Promotion", "FullScreenAd", "Dialog", "Notice", "Inspector"};
}

std::string_view LayerName(Layer layer) {
    auto i = static_cast<size_t>(layer);
    return i < kNames.size() ? kNames[i] : std::string_view("?");
}

std::optional<Layer> LayerNamed(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Layer>(i);
    return std::nullopt;
}

}  // namespace engine

// The one order of what is drawn and what takes input, from the bottom up. Everything that
// draws over the world or takes input before the game declares its layer: canvases (their
// "layer"), the render passes of other modules, input interceptors and modal holds. A layer is
// drawn over every layer below it, and takes a press first; a modal layer (something held modal
// with InputSystem::HoldModal) takes every press and key from the layers below it, and banners
// are not drawn while one is up.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

enum class Layer : int {
    Game = 0,      // the game's canvases (menu, play screen, intro)
    Banner,        // banner ads and self-ad banners
    GamePanel,     // the game's own panels over its screens (record, loading)
    Promotion,     // self-ad panels and the legacy promotion (the immediate-mode GUI)
    FullScreenAd,  // interstitial and rewarded ads, the SDK's loading overlay
    Dialog,        // dialogs that ask the player something (consent, terms)
    Notice,        // short notices ("Link copied")
    Inspector,     // the developer inspector
};
inline constexpr int kLayerCount = static_cast<int>(Layer::Inspector) + 1;

// The immediate-mode GUI (OnGUI; the legacy promotion) is drawn, and takes input, as the bottom
// of this layer: under the layer's canvases (the self-ad panels).
inline constexpr Layer kGuiLayer = Layer::Promotion;

// Render pass order of a layer's drawing: passes run in increasing order, after the world.
constexpr int LayerPassOrder(Layer layer) {
    return (static_cast<int>(layer) + 1) * 100;
}

// "Game", "Banner", ... as scene files write them; none for an unknown name.
std::string_view LayerName(Layer layer);
std::optional<Layer> LayerNamed(std::string_view name);

}  // namespace engine

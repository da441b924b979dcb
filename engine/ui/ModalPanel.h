// Marks a panel as a modal layer (Layer.h) for as long as its object is active: nothing drawn
// below the layer takes a press or a key, and banners are hidden, until it closes. The panel's
// own objects still take presses when they are drawn on a lower layer's canvas (a game panel
// inside a screen's canvas). "layer" in scene files; the layer of its canvas when not set.
#pragma once

#include <optional>
#include <string>

#include "engine/Behaviour.h"
#include "engine/render/Layer.h"

namespace engine {

class InputSystem;

class ModalPanel : public Behaviour {
  public:
    ~ModalPanel() override;
    // The layer held while up.
    Layer layer() const;
    void SetLayer(Layer layer) { layer_ = layer; }

    void OnEnable() override;
    void OnDisable() override;
    static void Describe();

  private:
    std::string layerName() const { return std::string(LayerName(layer())); }
    void SetLayerName(const std::string& name);
    std::optional<Layer> layer_;
    InputSystem* holding_ = nullptr;  // owned by the engine
};

}  // namespace engine

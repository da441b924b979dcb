/*
 * Takes a modal hold on the input system when enabled and gives it back when disabled or
 * destroyed, with the panel itself as the key.
 */
#include "engine/ui/ModalPanel.h"

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/Input.h"
#include "engine/ui/Canvas.h"

namespace engine {

ModalPanel::~ModalPanel() {
    // The remembered pointer is only compared until it proves to be the current system, since that
    // one may be gone by now.
    if (holding_ && holding_ == InputSystem::current()) holding_->ReleaseModal(this);
}

Layer ModalPanel::layer() const {
    if (layer_) return *layer_;
    Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
    return canvas ? canvas->rootCanvas().layer() : Layer::Game;
}

void ModalPanel::OnEnable() {
    holding_ = InputSystem::current();
    // The layer is read here, so SetLayer on a panel already up does not move its hold.
    if (holding_) holding_->HoldModal(this, layer(), &gameObject());
}

void ModalPanel::OnDisable() {
    if (holding_ && holding_ == InputSystem::current()) holding_->ReleaseModal(this);
    holding_ = nullptr;
}

void ModalPanel::SetLayerName(const std::string& name) {
    // An unknown name leaves the layer unset, so layer() falls back to the canvas.
    layer_ = LayerNamed(name);
    if (!layer_)
        Log::Error("ModalPanel on '" + this->name() + "': no layer named \"" + name + "\"");
}

void ModalPanel::Describe() {
    engine::Describe<ModalPanel>("ModalPanel")
        .Property("layer", &ModalPanel::layerName, &ModalPanel::SetLayerName);
}

}  // namespace engine

// A screen-space canvas: the root of a UI tree, drawn over the world. Its rectangle is the screen
// divided by the scale of its CanvasScaler (on the same object; without one the scale is 1), with
// the pivot in the middle. Root canvases (no canvas above them) draw by their layer (Layer.h;
// "layer" in scene files, "Game" unless set), then in increasing sortingOrder within it, ties in
// hierarchy order; a canvas inside another one is part of the outer canvas.
// The canvas object must have a RectTransform (RectTransform::Create, or "rect" in a scene file).
#pragma once

#include <string>

#include "engine/ActiveList.h"
#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/render/Layer.h"

namespace engine {

class RectTransform;

class Canvas : public Behaviour {
  public:
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    Layer layer() const { return layer_; }
    void SetLayer(Layer layer) { layer_ = layer; }
    // Drawn before `other` (lower layer, then lower sorting order).
    bool DrawsBefore(const Canvas& other) const {
        return layer_ != other.layer_ ? layer_ < other.layer_ : sortingOrder_ < other.sortingOrder_;
    }

    bool isRootCanvas() const;
    // The outermost canvas this one belongs to.
    Canvas& rootCanvas();
    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // Null when the object was made with a plain transform (logged once).
    RectTransform* rectTransform() const;
    // Maps this canvas's local space (canvas units, y up, origin in the middle) to screen pixels
    // (origin top left, y down), whatever transform the canvas object has.
    Mat4 CanvasToScreen() const;
    // Sizes the root rectangle to the screen (done every frame by the UI).
    void UpdateRootRect();

    void OnEnable() override;
    static void Describe();

    // Every active and enabled canvas, in hierarchy order.
    static ActiveList<Canvas>& active();

  private:
    void ActiveAndEnabledChanged(bool now) final;
    std::string layerName() const { return std::string(LayerName(layer_)); }
    void SetLayerName(const std::string& name);
    int sortingOrder_ = 0;
    Layer layer_ = Layer::Game;
    mutable bool warned_ = false;
};

}  // namespace engine

// A screen-space canvas: the root of a UI tree, drawn over the world. Its rectangle is the screen
// divided by the scale of its CanvasScaler (on the same object; without one the scale is 1), with
// the pivot in the middle. Root canvases (no canvas above them) draw in increasing sortingOrder,
// ties in hierarchy order; a canvas inside another one is part of the outer canvas.
// The canvas object must have a RectTransform (RectTransform::Create, or "rect" in a scene file).
#pragma once

#include "engine/ActiveList.h"
#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace engine {

class RectTransform;

class Canvas : public Behaviour {
  public:
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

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
    int sortingOrder_ = 0;
    mutable bool warned_ = false;
};

}  // namespace engine

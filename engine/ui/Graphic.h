// Base of the visible UI elements (Image, Text): a colour, a raycast-target flag (whether it
// takes pointer events) and the tint that buttons put on it while pressed or disabled. Graphics
// draw in hierarchy order inside their canvas, later ones on top, and need a RectTransform.
#pragma once

#include <array>

#include "engine/ActiveList.h"
#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/render/Rect.h"

namespace engine {

class Painter;
class RectTransform;

// What a graphic draws with: the painter, the element's local-to-screen matrix and its scale.
struct UIDrawContext {
    Painter& painter;
    Mat4 toScreen;  // element local space (canvas units, y up) to screen pixels
    // Screen corners of a local rectangle: bottom left, top left, top right, bottom right.
    std::array<Vec2, 4> Corners(const Rect& local) const;
    // Screen pixels per local unit along y (font sizes).
    float VerticalScale() const;
};

class Graphic : public Behaviour {
  public:
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }
    // Multiplied into the colour when drawn; set by buttons (pressed, disabled).
    Color tint() const { return tint_; }
    void SetTint(Color c) { tint_ = c; }
    // Null when the object has a plain transform.
    RectTransform* rectTransform() const;

    virtual void DrawGraphic(const UIDrawContext& ctx) = 0;
    // The element's rectangle in screen pixels as its canvas shows it now (width, height); zero
    // outside a canvas. Pictures are made no larger than this.
    Vec2 ScreenSize() const;
    // A screen point inside the element's rectangle, for a local-to-screen matrix.
    bool ContainsScreenPoint(Vec2 screen, const Mat4& toScreen) const;

    // Every active and enabled graphic, in hierarchy order.
    static ActiveList<Graphic>& active();

  protected:
    Graphic() = default;
    Color drawColor() const { return color_ * tint_; }

  private:
    void ActiveAndEnabledChanged(bool now) final;
    Color color_ = Color::White();
    Color tint_ = Color::White();
    bool raycastTarget_ = true;
};

}  // namespace engine

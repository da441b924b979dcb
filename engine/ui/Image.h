// A UI picture: a sprite (or a plain colour without one) stretched over the element's rectangle,
// tinted by its colour; optionally keeping the sprite's aspect (fitted inside the rectangle
// around the pivot), sliced (the sprite's border edges keep their size, the middle stretches;
// for panels and buttons), or filled to a fraction: horizontally, vertically, or radially around
// the centre (360 degrees from the fill origin, clockwise by default). Sprite pixels are
// 100 / pixelsPerUnit canvas units (native size, slice edges). An image with a transparent
// colour draws nothing but still takes pointer events when it is a raycast target.
#pragma once

#include <memory>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class ImageType { Simple = 0, Sliced = 1, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 4 };
// Fill origins: horizontal Left 0, Right 1; vertical Bottom 0, Top 1; radial Bottom 0, Right 1,
// Top 2, Left 3.
enum class OriginHorizontal { Left = 0, Right = 1 };
enum class OriginVertical { Bottom = 0, Top = 1 };
enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

class Image : public Graphic {
  public:
    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> s) {
        sprite_ = std::move(s);
        spriteFailed_ = false;
    }
    // The layout named a sprite that could not be loaded: the image draws nothing (not a plain
    // box of its colour) until a sprite is set.
    bool spriteFailed() const { return spriteFailed_; }
    ImageType type() const { return type_; }
    void SetType(ImageType t) { type_ = t; }
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m) { fillMethod_ = m; }
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int o) { fillOrigin_ = o; }
    float fillAmount() const { return fillAmount_; }  // 0..1
    void SetFillAmount(float a);
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool c) { fillClockwise_ = c; }
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool p) { preserveAspect_ = p; }
    // Sliced: whether the middle part is drawn.
    bool fillCenter() const { return fillCenter_; }
    void SetFillCenter(bool f) { fillCenter_ = f; }
    // Sizes the element to the sprite's pixels.
    void SetNativeSize();

    void DrawGraphic(const UIDrawContext& ctx) override;
    static void Describe();

  private:
    void DrawRadial(const UIDrawContext& ctx, const Rect& r, Color c) const;
    void DrawSliced(const UIDrawContext& ctx, const Rect& r, Color c) const;

    std::shared_ptr<Sprite> sprite_;
    bool spriteFailed_ = false;
    ImageType type_ = ImageType::Simple;
    FillMethod fillMethod_ = FillMethod::Radial360;
    int fillOrigin_ = 0;
    float fillAmount_ = 1;
    bool fillClockwise_ = true;
    bool preserveAspect_ = false;
    bool fillCenter_ = true;
};

}  // namespace engine

// Draws a filled shape in the world, centred on the object (in its local x-y plane): a rectangle
// of `size`, a circle of `radius`, or a polygon through `points` (local coordinates, either
// winding, concave allowed); with an optional outline `outlineWidth` world units wide.
#pragma once

#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

enum class ShapeKind { Rectangle = 0, Circle = 1, Polygon = 2 };

class ShapeRenderer : public Renderer {
  public:
    ShapeKind shape() const { return shape_; }
    void SetShape(ShapeKind s) { shape_ = s; }
    Vec2 size() const { return size_; }  // rectangle, world units
    void SetSize(Vec2 s) { size_ = s; }
    float radius() const { return radius_; }  // circle, world units
    void SetRadius(float r) { radius_ = r; }
    const std::vector<Vec2>& points() const { return points_; }  // polygon corners, local
    void SetPoints(std::vector<Vec2> p) { points_ = std::move(p); }
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    bool filled() const { return filled_; }
    void SetFilled(bool f) { filled_ = f; }
    float outlineWidth() const { return outlineWidth_; }  // world units; 0: none
    void SetOutlineWidth(float w) { outlineWidth_ = w; }
    Color outlineColor() const { return outlineColor_; }
    void SetOutlineColor(Color c) { outlineColor_ = c; }
    int segments() const { return segments_; }  // corners of a circle
    void SetSegments(int n) { segments_ = n; }

    void Draw(const DrawContext& ctx) override;
    static void Describe();

  private:
    ShapeKind shape_ = ShapeKind::Rectangle;
    Vec2 size_{1, 1};
    float radius_ = 0.5F;
    std::vector<Vec2> points_;
    Color color_ = Color::White();
    bool filled_ = true;
    float outlineWidth_ = 0;
    Color outlineColor_ = Color::Black();
    int segments_ = 48;
};

}  // namespace engine

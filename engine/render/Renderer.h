// Base of the world renderers (sprites, shapes, lines). The render system draws every enabled
// renderer on an active object through each camera, farther ones first (by the distance of the
// object's position in front of the camera), then by sorting order, then in hierarchy order.
#pragma once

#include "engine/ActiveList.h"
#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/render/Rect.h"

namespace engine {

class Camera;
class Painter;

// What a renderer draws with: the painter and the camera's projection, taken once per frame.
class DrawContext {
  public:
    DrawContext(Painter& painter, const Camera& camera);

    Painter& painter() const { return painter_; }
    const Camera& camera() const { return camera_; }
    // Screen pixels of a world point; false when it lies outside the near and far planes.
    bool Project(Vec3 world, Vec2& screen, float& depth) const;
    // Distance in front of the camera along its forward.
    float Depth(Vec3 world) const;
    // Screen pixels per world unit at a distance.
    float PixelsPerUnit(float depth) const { return depth > 0 ? k_ / depth : 0; }
    // True when the screen box of `points` misses what the camera draws into.
    bool OffScreen(const Vec2* points, int count) const;

  private:
    Painter& painter_;
    const Camera& camera_;
    Vec3 position_;
    Quat inverseRotation_;
    float k_ = 1, halfW_ = 0, halfH_ = 0, near_ = 0, far_ = 0;
    Rect area_;  // what the camera draws into, screen pixels
};

class Renderer : public Behaviour {
  public:
    // Ties between equally distant renderers: lower orders draw first (further back).
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    virtual void Draw(const DrawContext& ctx) = 0;

    // Every active and enabled renderer, in hierarchy order.
    static ActiveList<Renderer>& active();

  protected:
    Renderer() = default;

  private:
    void ActiveAndEnabledChanged(bool now) final;
    int sortingOrder_ = 0;
};

}  // namespace engine

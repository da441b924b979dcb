/*
 * Keeps the list of active renderers and turns world points into screen pixels for them.
 * DrawContext copies the camera's pose, lens and clip planes when constructed, so Depth, Project
 * and OffScreen work from one snapshot even if the camera moves during drawing.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Painter.h"

namespace engine {

ActiveList<Renderer>& Renderer::active() {
    static ActiveList<Renderer> list;
    return list;
}

void Renderer::ActiveAndEnabledChanged(bool now) {
    now ? active().Add(this) : active().Remove(this);
}

DrawContext::DrawContext(Painter& painter, const Camera& camera)
    : painter_(painter), camera_(camera) {
    position_ = camera.transform().position();
    inverseRotation_ = camera.transform().rotation().Inverse();
    // The view transform folded in: the lens centre moves to centre * scale + offset.
    const ViewTransform view = camera.viewTransform();
    // A camera 800 pixels wide with view scale 2 and x offset 10 gets its centre at 400 * 2 + 10 =
    // 810.
    halfW_ = static_cast<float>(camera.pixelWidth()) / 2.0F * view.scale + view.offset.x;
    halfH_ = static_cast<float>(camera.pixelHeight()) / 2.0F * view.scale + view.offset.y;
    k_ = camera.PixelsPerUnitAt(1.0F);
    area_ = camera.viewport();
    if (area_.width <= 0 || area_.height <= 0)
        area_ = {0, 0, static_cast<float>(camera.pixelWidth()),
                 static_cast<float>(camera.pixelHeight())};
    near_ = camera.nearClipPlane();
    far_ = camera.farClipPlane();
}

float DrawContext::Depth(Vec3 world) const {
    return (inverseRotation_ * (world - position_)).z;
}

bool DrawContext::Project(Vec3 world, Vec2& screen, float& depth) const {
    Vec3 v = inverseRotation_ * (world - position_);
    depth = v.z;
    // depth is already written when this fails, but screen is left untouched.
    if (v.z < near_ || v.z > far_) return false;
    // With k_ 500, a point 2 units right at depth 10 lands 100 pixels right of centre; y is
    // subtracted because screen y runs down.
    screen = {halfW_ + v.x / v.z * k_, halfH_ - v.y / v.z * k_};
    return true;
}

bool DrawContext::OffScreen(const Vec2* points, int count) const {
    // Reads points[0] unconditionally, so count must be at least 1.
    float x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (int i = 1; i < count; ++i) {
        x0 = std::min(x0, points[i].x);
        x1 = std::max(x1, points[i].x);
        y0 = std::min(y0, points[i].y);
        y1 = std::max(y1, points[i].y);
    }
    return x1 < area_.xMin() || y1 < area_.yMin() || x0 > area_.xMax() || y0 > area_.yMax();
}

}  // namespace engine

/*
 * Registers graphics while they are active and enabled, and converts between an element's local
 * rectangle and screen pixels: forward for corners and sizes, backward for hit tests.
 */
#include "engine/ui/Graphic.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ActiveList<Graphic>& Graphic::active() {
    static ActiveList<Graphic> list;
    return list;
}

void Graphic::ActiveAndEnabledChanged(bool now) {
    now ? active().Add(this) : active().Remove(this);
}

std::array<Vec2, 4> UIDrawContext::Corners(const Rect& local) const {
    const Rect& r = local;
    auto p = [this](float x, float y) { return toScreen.MultiplyPoint({x, y, 0}).xy(); };
    return {p(r.xMin(), r.yMin()), p(r.xMin(), r.yMax()), p(r.xMax(), r.yMax()),
            p(r.xMax(), r.yMin())};
}

float UIDrawContext::VerticalScale() const {
    // The length of the matrix's y column, so rotation does not change it: a column of (0, -2)
    // gives 2.
    return std::sqrt(toScreen.m[0][1] * toScreen.m[0][1] + toScreen.m[1][1] * toScreen.m[1][1]);
}

RectTransform* Graphic::rectTransform() const {
    return dynamic_cast<RectTransform*>(&transform());
}

Vec2 Graphic::ScreenSize() const {
    const RectTransform* rt = rectTransform();
    Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
    if (!rt || !canvas) return {};
    Canvas& root = canvas->rootCanvas();
    root.UpdateRootRect();  // a canvas just shown has not been laid out for this screen yet
    const Mat4 m = root.CanvasToScreen() * transform().localToWorldMatrix();
    const Rect r = rt->rect();
    auto at = [&m](float x, float y) { return m.MultiplyPoint({x, y, 0}).xy(); };
    auto length = [](Vec2 a, Vec2 b) { return std::hypot(b.x - a.x, b.y - a.y); };
    const Vec2 bottomLeft = at(r.xMin(), r.yMin()), topLeft = at(r.xMin(), r.yMax());
    // Edges are measured after mapping, so a rotated element reports its own width and height, not
    // those of its screen bounds.
    return {length(topLeft, at(r.xMax(), r.yMax())), length(bottomLeft, topLeft)};
}

bool Graphic::ContainsScreenPoint(Vec2 screen, const Mat4& toScreen) const {
    const Mat4& m = toScreen;
    const RectTransform* rt = rectTransform();
    if (!rt) return false;
    // Invert the x-y part of the affine map (elements lie in their local z = 0 plane).
    float a = m.m[0][0], b = m.m[0][1], c = m.m[1][0], d = m.m[1][1];
    float det = a * d - b * c;
    // An element flattened to nothing along an axis has no inverse map: it contains no point, and
    // the divisions below never see a zero.
    if (std::fabs(det) < 1e-12F) return false;
    float sx = screen.x - m.m[0][3], sy = screen.y - m.m[1][3];
    // With a = 2, d = -2 and b = c = 0, det is -4, and an offset of (10, -6) gives local (5, 3).
    Vec2 local{(d * sx - b * sy) / det, (-c * sx + a * sy) / det};
    Rect r = rt->rect();
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

}  // namespace engine

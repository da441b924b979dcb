/*
 * Draws a sprite or a flat colour in one of several layouts. DrawGraphic carries two rectangles,
 * the target in local units and the source in texture pixels: fitting the aspect shrinks only the
 * target, while a linear fill cuts both by the same fraction, so the picture is cropped and not
 * squeezed. Sliced images with a border branch off to DrawSliced before either step, and partial
 * radial fills end in DrawRadial, which receives the fitted target. All paths map local points
 * through the context's matrix before they reach the painter.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Fields.h"
#include "engine/render/Painter.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Clamped here because the fill code multiplies sizes and angles by this value directly.
void Image::SetFillAmount(float a) {
    fillAmount_ = mathf::Clamp01(a);
}

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !sprite_) return;
    // Joining the anchors removes the parent's share of the size, so sizeDelta alone is the size.
    // A sprite 64 pixels wide at 50 pixels per unit becomes 64 * 2 = 128 units wide.
    rt->SetAnchorMax(rt->anchorMin());
    const float units = 100 / sprite_->pixelsPerUnit();
    rt->SetSizeDelta({sprite_->rect().width * units, sprite_->rect().height * units});
}

void Image::DrawGraphic(const UIDrawContext& ctx) {
    RectTransform* rt = rectTransform();
    const Color c = drawColor();
    // A picture that failed to load shows nothing; it still takes pointer events.
    if (!rt || c.a <= 0 || (spriteFailed_ && !sprite_)) return;
    Rect r = rt->rect();
    if (type_ == ImageType::Sliced && sprite_ && !sprite_->border().empty()) {
        DrawSliced(ctx, r, c);
        return;
    }
    // The slack is shared out by the pivot: a 2:1 sprite in a 100 by 100 rectangle gets height 50,
    // and pivot y 0.5 moves it up by 25. The size checks keep the divisions by the rectangle's
    // height and the aspect meaningful.
    if (preserveAspect_ && sprite_ && r.width > 0 && r.height > 0) {
        const float spriteAspect = sprite_->rect().width / sprite_->rect().height;
        const float rectAspect = r.width / r.height;
        const Vec2 pivot = rt->pivot();
        if (spriteAspect > rectAspect) {
            float h = r.width / spriteAspect;
            r.y += (r.height - h) * pivot.y;
            r.height = h;
        } else {
            float w = r.height * spriteAspect;
            r.x += (r.width - w) * pivot.x;
            r.width = w;
        }
    }
    const Texture* tex = sprite_ ? sprite_->texture().get() : nullptr;
    Rect src = sprite_ ? sprite_->rect() : Rect{};
    // A full fill of any method skips this block and is drawn as one plain quad.
    if (type_ == ImageType::Filled && fillAmount_ < 1) {
        const float a = fillAmount_;
        if (a <= 0) return;
        switch (fillMethod_) {
            case FillMethod::Horizontal:
                if (fillOrigin_ == static_cast<int>(OriginHorizontal::Right)) {
                    // Both left edges move before the widths shrink, since xMax depends on the
                    // width. For x = -100, width 200 and a = 0.25, x becomes 100 - 50 = 50 and the
                    // width then 50.
                    r.x = r.xMax() - r.width * a;
                    src.x = src.xMax() - src.width * a;
                }
                r.width *= a;
                src.width *= a;
                break;
            // Filling from the bottom keeps the target's start but moves the source's: 40 rows
            // from y = 0 at a = 0.25 use rows 30 to 40.
            case FillMethod::Vertical:
                // Local y runs up, texture rows run down.
                if (fillOrigin_ == static_cast<int>(OriginVertical::Top))
                    r.y = r.yMax() - r.height * a;
                else
                    src.y = src.yMax() - src.height * a;
                r.height *= a;
                src.height *= a;
                break;
            case FillMethod::Radial360:
                DrawRadial(ctx, r, c);
                return;
        }
    }
    ctx.painter.DrawQuad(tex, src, ctx.Corners(r), c);
}

void Image::DrawSliced(const UIDrawContext& ctx, const Rect& r, Color c) const {
    const SpriteBorder b = sprite_->border();
    const Rect src = sprite_->rect();
    const float units = 100 / sprite_->pixelsPerUnit();
    float l = b.left * units, rr = b.right * units, bo = b.bottom * units, t = b.top * units;
    // A rectangle smaller than its edges shrinks them in proportion.
    if (l + rr > r.width && l + rr > 0) {
        // Edges of 30 and 10 in a width of 20 give k = 0.5, so they become 15 and 5 and the middle
        // column has no width left.
        float k = r.width / (l + rr);
        l *= k;
        rr *= k;
    }
    if (bo + t > r.height && bo + t > 0) {
        float k = r.height / (bo + t);
        bo *= k;
        t *= k;
    }
    // Four cut lines per axis bound three cells. These use the shrunk edges, while the texture
    // lines below keep the full borders, so a small panel squeezes its corners instead of cropping
    // them.
    const float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - rr, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + bo, r.yMax() - t, r.yMax()};
    // Texture rows run down: the bottom cells take the last rows.
    const float us[4] = {src.xMin(), src.xMin() + b.left, src.xMax() - b.right, src.xMax()};
    const float vs[4] = {src.yMax(), src.yMax() - b.bottom, src.yMin() + b.top, src.yMin()};
    const Texture* tex = sprite_->texture().get();
    // Unrotated, the nine cells are drawn between edges snapped to whole pixels: cells placed
    // one by one at fractional positions round apart and leave hairline gaps between them.
    const Mat4& m = ctx.toScreen;
    const bool axisAligned = std::fabs(m.m[0][1]) < 1e-6F && std::fabs(m.m[1][0]) < 1e-6F;
    float sx[4], sy[4];
    // Each axis is mapped with the other coordinate at 0, which is right only when the
    // off-diagonal terms vanish. Rotated elements ignore these values and go through Corners.
    for (int k = 0; k < 4; ++k) {
        sx[k] = std::round(m.MultiplyPoint({xs[k], 0, 0}).x);
        sy[k] = std::round(m.MultiplyPoint({0, ys[k], 0}).y);
    }
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1 && !fillCenter_) continue;
            // A missing border leaves an empty row or column, which is skipped in both local and
            // texture space. vs falls as the row rises, hence the reversed difference.
            if (xs[col + 1] - xs[col] <= 0 || ys[row + 1] - ys[row] <= 0) continue;
            if (us[col + 1] - us[col] <= 0 || vs[row] - vs[row + 1] <= 0) continue;
            Rect part = Rect::MinMax(us[col], vs[row + 1], us[col + 1], vs[row]);
            if (axisAligned) {
                // Screen y runs down: row 0 (the bottom cells) lies below row 2.
                float x0 = sx[col], x1 = sx[col + 1];
                float yBottom = sy[row], yTop = sy[row + 1];
                // Rounding can collapse a thin cell to zero pixels; the absolute values let
                // mirrored elements through.
                if (std::fabs(x1 - x0) < 1 || std::fabs(yBottom - yTop) < 1) continue;
                ctx.painter.DrawQuad(
                    tex, part,
                    {Vec2{x0, yBottom}, Vec2{x0, yTop}, Vec2{x1, yTop}, Vec2{x1, yBottom}}, c);
                continue;
            }
            Rect cell = Rect::MinMax(xs[col], ys[row], xs[col + 1], ys[row + 1]);
            ctx.painter.DrawQuad(tex, part, ctx.Corners(cell), c);
        }
}

// Builds a triangle fan around the centre: its rim points are the start of the sweep, each
// rectangle corner passed on the way, and the end. Without the corners the fan would cut straight
// across them.
void Image::DrawRadial(const UIDrawContext& ctx, const Rect& r, Color c) const {
    constexpr float kPi = std::numbers::pi_v<float>;
    // Angles in the unit square around the centre, y up; the sweep passes corners at 45 degrees.
    static constexpr float kStart[4] = {-kPi / 2, 0, kPi / 2, kPi};  // bottom, right, top, left
    // The origin is a plain int that its setter does not check, so it is clamped before indexing.
    const float start = kStart[std::clamp(fillOrigin_, 0, 3)];
    const float sweep = fillAmount_ * 2 * kPi * (fillClockwise_ ? -1.0F : 1.0F);
    std::vector<float> angles{start};
    // The range of k spans several turns so that corners are found from any start in either
    // direction. rel is the distance along the sweep: from the top, clockwise, at 0.25, the corner
    // at 45 degrees has rel 45 of 90 and is kept, giving 90, 45, 0. The margins drop corners that
    // coincide with either end.
    for (int k = -8; k <= 8; ++k) {
        float corner = kPi / 4 + static_cast<float>(k) * kPi / 2;
        float rel = (corner - start) * (fillClockwise_ ? -1.0F : 1.0F);
        if (rel > 1e-6F && rel < std::fabs(sweep) - 1e-6F) angles.push_back(corner);
    }
    // The start stays first; the corners must follow in sweep order or the triangles would
    // overlap.
    std::sort(angles.begin() + 1, angles.end(),
              [&](float x, float y) { return fillClockwise_ ? x > y : x < y; });
    angles.push_back(start + sweep);

    const Texture* tex = sprite_ ? sprite_->texture().get() : nullptr;
    const Rect src = sprite_ ? sprite_->rect() : Rect(0, 0, 1, 1);
    const float tw = tex ? static_cast<float>(tex->width()) : 1;
    const float th = tex ? static_cast<float>(tex->height()) : 1;
    // Takes u and v from -1 to 1 around the centre, y up. The v term is flipped because texture
    // rows run down: v = 1 reads the source's first row.
    auto vertex = [&](float u, float v) {
        Vec2 local{r.center().x + u * r.width / 2, r.center().y + v * r.height / 2};
        Vec2 screen = ctx.toScreen.MultiplyPoint({local.x, local.y, 0}).xy();
        Vec2 uv{(src.x + (u + 1) / 2 * src.width) / tw,
                (src.y + (1 - (v + 1) / 2) * src.height) / th};
        return Painter::Vertex{screen, c, uv};
    };
    std::vector<Painter::Vertex> verts{vertex(0, 0)};
    for (float a : angles) {
        float cs = std::cos(a), sn = std::sin(a);
        // Dividing by the larger component pushes the point from the circle out to the square: 45
        // degrees gives (1, 1). The larger one is at least about 0.7, so this never divides by
        // zero.
        float m = std::max(std::fabs(cs), std::fabs(sn));
        verts.push_back(vertex(cs / m, sn / m));
    }
    std::vector<int> idx;
    // Vertex 0 is the centre; three rim points give the triangles 0, 1, 2 and 0, 2, 3.
    for (int i = 1; i + 1 < static_cast<int>(verts.size()); ++i)
        idx.insert(idx.end(), {0, i, i + 1});
    ctx.painter.DrawTriangles(tex, verts, idx);
}

void Image::Describe() {
    // Colour and raycast target are private to Graphic and need its accessors; fillAmount uses its
    // setter for the clamp. The sprite field also names spriteFailed_, which DrawGraphic checks.
    engine::Describe<Image>("Image")
        .Property("color", &Graphic::color, &Graphic::SetColor)
        .Property("raycastTarget", &Graphic::raycastTarget, &Graphic::SetRaycastTarget)
        .Field("sprite", &Image::sprite_, &Image::spriteFailed_)
        .Field("imageType", &Image::type_)
        .Field("fillMethod", &Image::fillMethod_)
        .Field("fillOrigin", &Image::fillOrigin_)
        .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount)
        .Field("fillClockwise", &Image::fillClockwise_)
        .Field("preserveAspect", &Image::preserveAspect_)
        .Field("fillCenter", &Image::fillCenter_);
}

}  // namespace engine

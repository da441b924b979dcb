/*
 * Draws a label: takes the screen bounds of its rectangle, scales its canvas-unit style to pixels
 * and hands both to the painter. The setters only store values, so a change shows at the next
 * draw.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/Fields.h"
#include "engine/render/Painter.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Text::DrawGraphic(const UIDrawContext& ctx) {
    RectTransform* rt = rectTransform();
    const Color c = drawColor();
    if (!rt || text_.empty() || c.a <= 0) return;
    // Taking the smallest and largest corner values gives an upright box even for a turned label:
    // at scale 1, a 100 x 20 label turned by 90 degrees draws in a 20 x 100 box.
    auto corners = ctx.Corners(rt->rect());
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    const float scale = ctx.VerticalScale();
    TextStyle style;
    // Rounded to whole pixels: size 14 at scale 1.5 gives 21, while at scale 0.03 it gives 0 and
    // nothing is drawn.
    style.pixelSize = static_cast<int>(std::lround(static_cast<float>(fontSize_) * scale));
    if (style.pixelSize <= 0) return;
    style.color = c;
    style.bold = bold_;
    style.alignment = alignment_;
    style.wrap = wrap_;
    style.outlinePixels = static_cast<int>(std::lround(outlineWidth_ * scale));
    style.outlineColor = outlineColor_;
    // y changes sign here: an offset of (2, -2) at scale 1.5 becomes (3, 3).
    style.shadowOffset = {shadowOffset_.x * scale, -shadowOffset_.y * scale};
    style.shadowColor = shadowColor_;
    ctx.painter.DrawText(text_, style, Rect::MinMax(x0, y0, x1, y1));
}

void Text::Describe() {
    engine::Describe<Text>("Text")
        .Property("color", &Graphic::color, &Graphic::SetColor)
        .Property("raycastTarget", &Graphic::raycastTarget, &Graphic::SetRaycastTarget)
        .Field("text", &Text::text_)
        .Field("fontSize", &Text::fontSize_)
        .Field("alignment", &Text::alignment_)
        .Field("bold", &Text::bold_)
        .Field("wrap", &Text::wrap_)
        .Field("outlineWidth", &Text::outlineWidth_)
        .Field("outlineColor", &Text::outlineColor_)
        .Field("shadowOffset", &Text::shadowOffset_)
        .Field("shadowColor", &Text::shadowColor_);
}

}  // namespace engine

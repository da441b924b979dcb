// A UI label: text drawn with the engine's font (DejaVu Sans) in the element's rectangle, with a
// size in canvas units (scaled with the canvas), colour, alignment, wrapping to the rectangle's
// width, bold, and an optional outline and shadow. Unchanged text is not rasterised again.
// Rotated labels are drawn upright in their screen bounds.
#pragma once

#include <string>

#include "engine/render/TextStyle.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Text : public Graphic {
  public:
    const std::string& text() const { return text_; }
    void SetText(std::string t) { text_ = std::move(t); }
    int fontSize() const { return fontSize_; }  // canvas units
    void SetFontSize(int s) { fontSize_ = s; }
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) { alignment_ = a; }
    bool bold() const { return bold_; }
    void SetBold(bool b) { bold_ = b; }
    bool wrap() const { return wrap_; }
    void SetWrap(bool w) { wrap_ = w; }
    float outlineWidth() const { return outlineWidth_; }  // canvas units; 0: none
    void SetOutlineWidth(float w) { outlineWidth_ = w; }
    Color outlineColor() const { return outlineColor_; }
    void SetOutlineColor(Color c) { outlineColor_ = c; }
    Vec2 shadowOffset() const { return shadowOffset_; }  // canvas units, y up; zero: none
    void SetShadowOffset(Vec2 o) { shadowOffset_ = o; }
    Color shadowColor() const { return shadowColor_; }
    void SetShadowColor(Color c) { shadowColor_ = c; }

    void DrawGraphic(const UIDrawContext& ctx) override;
    static void Describe();

  private:
    std::string text_;
    int fontSize_ = 14;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool bold_ = false;
    bool wrap_ = true;
    float outlineWidth_ = 0;
    Color outlineColor_ = Color::Black();
    Vec2 shadowOffset_{};
    Color shadowColor_{0, 0, 0, 0.5F};
};

}  // namespace engine

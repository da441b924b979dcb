// How a piece of text is drawn: size in pixels, colour, weight, alignment in its rectangle,
// wrapping, and an optional outline and drop shadow for readability over pictures.
#pragma once

#include "engine/Math.h"

namespace engine {

// Where text sits in its rectangle; numbered as game engines number them.
enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct TextStyle {
    int pixelSize = 14;  // font size in screen pixels
    Color color = Color::White();
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;       // break lines to fit the rectangle's width (newlines always break)
    int outlinePixels = 0;  // 0: no outline
    Color outlineColor = Color::Black();
    Vec2 shadowOffset{};  // screen pixels (y down); (0, 0): no shadow
    Color shadowColor{0, 0, 0, 0.5F};
};

}  // namespace engine

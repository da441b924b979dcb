// The immediate-mode GUI, for OnGUI: controls are drawn and tested in the same call, in screen
// pixels (origin at the top left, y down), over the world and the canvases.
//
//   void OnGUI() override {
//       if (engine::GUI::Button({20, 10, 60, 60}, "")) Open();
//       engine::GUI::DrawTexture({20, 10, 60, 60}, *picture);
//   }
//
// Button returns true once per click: a press and a release inside its rectangle. The first
// button (in call order) under a press takes it, so overlapping buttons drawn later do not see it.
// Buttons are told apart by their call order within a pass.
//
// The GUI is drawn over the canvases, so it also takes input first: a press inside a button of
// the last pass, or inside a rectangle given to BlockInput (a modal picture), never reaches the
// canvases below it.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/Input.h"
#include "engine/render/Rect.h"
#include "engine/render/Texture.h"

namespace engine {

class Painter;

// How a button is drawn: a plain grey face (with its caption), or nothing (a picture drawn over
// it is the face, and its transparent parts stay transparent).
enum class ButtonLook { Plain, None };

// State of the immediate-mode GUI between passes; owned by the UI subsystem.
class ImmediateGui {
  public:
    // Starts a pass with this frame's pointer events; `painter` may be null (nothing drawn).
    void BeginPass(const std::vector<PointerInput>& events, Painter* painter);
    bool Button(const Rect& position, std::string_view caption,
                ButtonLook look = ButtonLook::Plain);
    void DrawTexture(const Rect& position, const Texture& texture);
    void Label(const Rect& position, std::string_view text);
    // Keeps presses inside `position` from the canvases for as long as it is given every pass.
    void BlockInput(const Rect& position);
    // Whether a press at `screen` belongs to the GUI: inside a button or a blocked rectangle of
    // the last pass.
    bool Covers(Vec2 screen) const;

  private:
    std::vector<PointerInput> events_;
    std::vector<bool> used_;
    Painter* painter_ = nullptr;
    int nextId_ = 0;
    int hot_ = 0;  // the button holding a press, by call order + 1
    // Buttons and blocked rectangles of the current pass; between passes, of the last one (what
    // the next frame's events are routed by).
    std::vector<Rect> taking_;
};

namespace GUI {
// True when the button was clicked (an empty caption draws a plain button).
bool Button(const Rect& position, std::string_view caption, ButtonLook look = ButtonLook::Plain);
// The texture stretched over the rectangle; null draws nothing.
void DrawTexture(const Rect& position, const Texture* texture);
inline void DrawTexture(const Rect& position, const Texture& texture) {
    DrawTexture(position, &texture);
}
inline void DrawTexture(const Rect& position, const std::shared_ptr<Texture>& texture) {
    DrawTexture(position, texture.get());
}
// White text, upper left in the rectangle, 16 pixels.
void Label(const Rect& position, std::string_view text);
// Presses inside the rectangle do not reach the canvases (give it every pass while it holds).
void BlockInput(const Rect& position);
}  // namespace GUI

}  // namespace engine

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
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/Input.h"
#include "engine/render/Rect.h"
#include "engine/render/Texture.h"

namespace engine {

class Painter;

// State of the immediate-mode GUI between passes; owned by the UI subsystem.
class ImmediateGui {
  public:
    // Starts a pass with this frame's pointer events; `painter` may be null (nothing drawn).
    void BeginPass(const std::vector<PointerInput>& events, Painter* painter);
    bool Button(const Rect& position, std::string_view caption);
    void DrawTexture(const Rect& position, const Texture& texture);
    void Label(const Rect& position, std::string_view text);

  private:
    std::vector<PointerInput> events_;
    std::vector<bool> used_;
    Painter* painter_ = nullptr;
    int nextId_ = 0;
    int hot_ = 0;  // the button holding a press, by call order + 1
};

namespace GUI {
// True when the button was clicked (an empty caption draws a plain button).
bool Button(const Rect& position, std::string_view caption);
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
}  // namespace GUI

}  // namespace engine

/*
 * Runs immediate-mode buttons, labels and pictures against one frame's pointer events at a time.
 * BeginPass loads the button 0 presses and releases; each Button call then walks them, marks those
 * it takes in used_, and draws itself at once if there is a painter. hot_ carries a held press
 * into later passes by call number, so buttons must be called in the same order from pass to pass.
 * The rectangles gathered in taking_ stay until the next BeginPass, and Covers answers from them.
 * The free functions in GUI forward to the running UI system's instance.
 */
#include "engine/ui/GUI.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/render/Painter.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {
// Half-open test: {20, 10, 60, 60} holds x = 20 but not x = 80, so two rectangles sharing an edge
// never both contain a point.
bool Inside(const Rect& r, Vec2 p) {
    return p.x >= r.xMin() && p.x < r.xMax() && p.y >= r.yMin() && p.y < r.yMax();
}
}  // namespace

void ImmediateGui::BeginPass(const std::vector<PointerInput>& events, Painter* painter) {
    // A press released in the last pass over no button (or one no longer drawn) is over.
    size_t lastDown = 0, lastUp = 0;
    // events_ still holds the previous pass here. Positions are stored plus one, so 0 means none:
    // Down, Up gives 1 and 2 and drops hot_, while Up, Down gives 2 and 1 and keeps the new press.
    for (size_t i = 0; i < events_.size(); ++i) {
        if (events_[i].kind == PointerInput::Kind::Down) lastDown = i + 1;
        if (events_[i].kind == PointerInput::Kind::Up) lastUp = i + 1;
    }
    if (lastUp > lastDown) hot_ = 0;
    events_.clear();
    for (const PointerInput& e : events)
        if (e.button == 0 && e.kind != PointerInput::Kind::Move) events_.push_back(e);
    used_.assign(events_.size(), false);
    taking_.clear();
    painter_ = painter;
    nextId_ = 0;
}

bool ImmediateGui::Button(const Rect& position, std::string_view caption, ButtonLook look) {
    const Rect& r = position;
    const int id = ++nextId_;
    taking_.push_back(r);
    bool clicked = false;
    // Events are taken in order, so a press and release within one frame click in a single call. A
    // release frees hot_ wherever it lands, but clicks only inside the rectangle.
    for (size_t i = 0; i < events_.size(); ++i) {
        const PointerInput& e = events_[i];
        if (e.kind == PointerInput::Kind::Down) {
            if (!used_[i] && Inside(r, e.position)) {
                used_[i] = true;
                hot_ = id;
            }
        } else if (hot_ == id && !used_[i]) {
            used_[i] = true;
            hot_ = 0;
            if (Inside(r, e.position)) clicked = true;
        }
    }
    if (painter_ && look == ButtonLook::Plain) {
        painter_->FillRect(
            r, hot_ == id ? Color(0.45F, 0.45F, 0.45F, 0.85F) : Color(0.25F, 0.25F, 0.25F, 0.75F));
        if (!caption.empty()) {
            TextStyle s;
            s.pixelSize = 16;
            s.alignment = TextAnchor::MiddleCenter;
            painter_->DrawText(caption, s, r);
        }
    }
    return clicked;
}

void ImmediateGui::DrawTexture(const Rect& position, const Texture& texture) {
    if (painter_) painter_->DrawTexture(texture, position);
}

void ImmediateGui::BlockInput(const Rect& position) {
    taking_.push_back(position);
}

bool ImmediateGui::Covers(Vec2 screen) const {
    return std::any_of(taking_.begin(), taking_.end(),
                       [screen](const Rect& r) { return Inside(r, screen); });
}

void ImmediateGui::Label(const Rect& position, std::string_view text) {
    if (!painter_) return;
    TextStyle s;
    s.pixelSize = 16;
    painter_->DrawText(text, s, position);
}

namespace GUI {

namespace {
// Returns null without a UI system, so callers must check; the static flag limits the error to one
// log entry.
ImmediateGui* Gui() {
    UISystem* ui = UISystem::current();
    if (!ui) {
        static bool warned = false;
        if (!warned) Log::Error("GUI: no UI system is running; immediate-mode controls do nothing");
        warned = true;
        return nullptr;
    }
    return &ui->gui();
}
}  // namespace

bool Button(const Rect& position, std::string_view caption, ButtonLook look) {
    ImmediateGui* g = Gui();
    return g && g->Button(position, caption, look);
}

void DrawTexture(const Rect& position, const Texture* texture) {
    ImmediateGui* g = Gui();
    if (g && texture) g->DrawTexture(position, *texture);
}

void Label(const Rect& position, std::string_view text) {
    if (ImmediateGui* g = Gui()) g->Label(position, text);
}

void BlockInput(const Rect& position) {
    if (ImmediateGui* g = Gui()) g->BlockInput(position);
}

}  // namespace GUI

}  // namespace engine

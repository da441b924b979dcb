// The UI subsystem: at the start of each frame it lays out the canvases and routes the frame's
// pointer events (EventSystem); after the world it draws the root canvases in sort order (a pass
// of the render system, when there is one); and it runs the immediate-mode GUI's pass state for
// OnGUI. Works without a window (layout, events and GUI logic; nothing is drawn).
// The render system, when there is one, must outlive the UI's use of it: add it to the same
// engine (before or after the UI).
//
//   engine.AddSubsystem(std::make_unique<engine::RenderSystem>(engine));
//   engine.AddSubsystem(std::make_unique<engine::UISystem>(engine));
#pragma once

#include <optional>
#include <vector>

#include "engine/Engine.h"
#include "engine/render/Layer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GUI.h"

namespace engine {

class Canvas;
class Graphic;
class InputSystem;
class Painter;
class RenderSystem;

class UISystem final : public Subsystem {
  public:
    explicit UISystem(Engine& engine);
    ~UISystem() override;
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;

    // The UI of the running engine, or null.
    static UISystem* current() { return current_; }
    EventSystem& eventSystem() { return events_; }
    ImmediateGui& gui() { return gui_; }

    // Sizes the root canvases to the screen and lays out every element (also done each frame).
    void LayoutCanvases();
    // Lays out and draws one canvas tree now (for a canvas the UI does not draw itself: a root
    // canvas whose Canvas component is disabled, drawn by its owner at a time of its choosing).
    // Returns the graphics drawn.
    static int DrawCanvas(Engine& engine, Canvas& canvas, Painter& painter);
    // Graphics drawn in the last frame.
    int graphicsDrawn() const { return graphicsDrawn_; }

    void BeginFrame() override;
    void Render() override;
    void Shutdown() override;

  private:
    // A root canvas and its graphics (planItems_[first, first + count)) in hierarchy order.
    struct CanvasPlan {
        Canvas* canvas;
        size_t first, count;
        size_t rank;  // the canvas's place in hierarchy order
    };
    void AttachToRenderer();
    void DrawCanvases(Painter& painter, Layer layer);
    // The layer of the canvas or GUI control that takes a press at `screen`, if any.
    std::optional<Layer> HitLayer(Vec2 screen) const;
    std::optional<Layer> CanvasLayerAt(Vec2 screen) const;
    // A press at `screen` is the immediate-mode GUI's.
    bool GuiTakes(Vec2 screen) const;
    // Made again only when canvases or graphics were enabled, disabled or moved.
    void RefreshPlan();
    // The root canvases in drawing order.
    const std::vector<CanvasPlan>& Plan();

    static UISystem* current_;
    Engine& engine_;
    InputSystem* input_ = nullptr;    // owned by the engine, added before this system
    RenderSystem* render_ = nullptr;  // owned by the engine; may be null
    std::vector<int> passIds_;
    std::vector<PointerInput> guiEvents_;  // this frame's, as the GUI gets them
    bool guiPress_ = false;                // the press under way is the GUI's
    bool shutDown_ = false;
    EventSystem events_;
    ImmediateGui gui_;
    int graphicsDrawn_ = 0;
    std::vector<CanvasPlan> plan_, drawScratch_;
    std::vector<Graphic*> planItems_;
    std::vector<Canvas*> layoutScratch_;
    uint64_t planCanvases_ = 0, planGraphics_ = 0;
};

}  // namespace engine

// Routes pointer events to the UI (see PointerEvents.h for the rules): finds the topmost raycast
// target under a screen point over all root canvases (higher layer first, then higher sorting
// order, then later in the hierarchy) and calls the handlers, each guarded so that a throwing
// handler is logged. Under a modal layer (InputSystem::HoldModal) only the canvases of that layer
// and above, and the hold's own objects, are hit.
// Owned by the UI subsystem, which feeds it the frame's pointer events.
#pragma once

#include <functional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/render/Input.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Engine;

class EventSystem {
  public:
    explicit EventSystem(Engine& engine) : engine_(engine) {}

    // The event system of the running engine's UI, or null.
    static EventSystem* current();

    // The topmost raycast target under a screen point, or null.
    GameObject* Raycast(Vec2 screen) const;
    // Whether the pointer is over a UI raycast target now (game code may then ignore the press).
    bool IsPointerOverGameObject() const;
    // The object holding the current press, if any.
    GameObject* pressedObject() const { return pressing_ ? data_.pointerPress.get() : nullptr; }

    // Routes the frame's events; a press for which `takenAbove` answers true (the immediate-mode
    // GUI drawn over the canvases holds that point) is left to it, with its release.
    void Process(const std::vector<PointerInput>& events,
                 const std::function<bool(Vec2)>& takenAbove = {});

  private:
    void Down(Vec2 p);
    void Up(Vec2 p);

    Engine& engine_;
    PointerEventData data_;
    bool pressing_ = false;
    bool skipping_ = false;  // the current press belongs to the GUI
};

}  // namespace engine

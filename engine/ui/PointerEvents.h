// Pointer events of the UI: what a handler is told, and the handler interfaces that behaviours
// implement to receive them (several may be implemented by one behaviour):
//
//   class Touchwj : public engine::Behaviour, public engine::IPointerDownHandler,
//                   public engine::IPointerUpHandler { ... };
//
// A press goes to the topmost raycast target under the pointer, then up the parent chain to the
// first object with a handler (inactive objects, disabled behaviours and graphics that are not
// raycast targets are passed through). The release goes to the object that received the press,
// wherever the pointer is then; a click follows when the release is over the same object's click
// handler. Handlers run on the main thread at the start of the frame.
#pragma once

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

struct PointerEventData {
    Vec2 position;                          // screen pixels, origin at the top left, y down
    Vec2 pressPosition;                     // where the press began
    int button = 0;                         // 0: left button or touch
    Ref<GameObject> pointerPress;           // the object that took the press
    Ref<GameObject> pointerCurrentRaycast;  // the raycast target under the pointer
};

class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

}  // namespace engine

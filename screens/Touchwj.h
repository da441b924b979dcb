// The touch widget over the play field: a press on it sets the bow's `down` flag, the release
// sets `up`.
#pragma once

#include "engine/Behaviour.h"
#include "engine/ui/PointerEvents.h"

class Touchwj : public engine::Behaviour,
                public engine::IPointerDownHandler,
                public engine::IPointerUpHandler {
  public:
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
};

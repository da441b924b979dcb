/*
 * Passes presses and releases to the current bow as two flags kept opposite to each other; with no
 * bow present the event is dropped.
 */
#include "screens/Touchwj.h"

#include "game/BowAndArrow.h"

void Touchwj::OnPointerDown(engine::PointerEventData& eventData) {
    (void)eventData;
    if (BowAndArrow* bow = BowAndArrow::Instance.get()) {
        bow->down = true;
        bow->up = false;
    }
}

void Touchwj::OnPointerUp(engine::PointerEventData& eventData) {
    (void)eventData;
    if (BowAndArrow* bow = BowAndArrow::Instance.get()) {
        bow->down = false;
        bow->up = true;
    }
}

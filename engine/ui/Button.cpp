/*
 * Keeps the button's pressed and interactable flags in step with pointer events and calls, and
 * invokes onClick for a click. Changes of state end in RefreshTint, which derives the colour from
 * the flags alone, so it can be called at any time.
 */
#include "engine/ui/Button.h"

#include "engine/Fields.h"
#include "engine/GameObject.h"

namespace engine {

void Button::Awake() {
    if (!targetGraphic_) targetGraphic_ = GetComponent<Graphic>();
    RefreshTint();
}

void Button::OnEnable() {
    RefreshTint();
}

void Button::OnDisable() {
    // A disabled button gets no OnPointerUp from the EventSystem, so a press under way must end
    // here.
    pressed_ = false;
    RefreshTint();
}

void Button::SetInteractable(bool on) {
    interactable_ = on;
    if (!on) pressed_ = false;
    RefreshTint();
}

void Button::SetTargetGraphic(Graphic* g) {
    // The old graphic would otherwise keep this button's last tint.
    if (Graphic* old = targetGraphic_.get()) old->SetTint(Color::White());
    targetGraphic_ = g;
    RefreshTint();
}

void Button::RefreshTint() {
    Graphic* g = targetGraphic_.get();
    if (!g) return;
    // Not interactable wins over pressed.
    if (!interactable_)
        g->SetTint(disabledColor_);
    else if (pressed_)
        g->SetTint(pressedColor_);
    else
        g->SetTint(normalColor_);
}

void Button::OnPointerDown(PointerEventData&) {
    if (!interactable_) return;
    pressed_ = true;
    RefreshTint();
}

void Button::OnPointerUp(PointerEventData&) {
    pressed_ = false;
    RefreshTint();
}

void Button::OnPointerClick(PointerEventData&) {
    if (!interactable_ || !isActiveAndEnabled()) return;
    onClick.Invoke();
}

void Button::Describe() {
    engine::Describe<Button>("Button")
        .Field("interactable", &Button::interactable_)
        .Field("targetGraphic", &Button::targetGraphic_)
        .Field("normalColor", &Button::normalColor_)
        .Field("pressedColor", &Button::pressedColor_)
        .Field("disabledColor", &Button::disabledColor_);
}

}  // namespace engine

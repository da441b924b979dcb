// A push button: calls its onClick listeners when clicked (pressed and released on it) while
// interactable, and tints its target graphic (by default the Image on its own object) while
// pressed or not interactable. A button that is not interactable still takes the pointer, so the
// press does not reach what lies under it.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Button : public Behaviour,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
  public:
    UIEvent<> onClick;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    Graphic* targetGraphic() const { return targetGraphic_.get(); }
    void SetTargetGraphic(Graphic* g);
    Color normalColor() const { return normalColor_; }
    void SetNormalColor(Color c) {
        normalColor_ = c;
        RefreshTint();
    }
    Color pressedColor() const { return pressedColor_; }
    void SetPressedColor(Color c) { pressedColor_ = c; }
    Color disabledColor() const { return disabledColor_; }
    void SetDisabledColor(Color c) {
        disabledColor_ = c;
        RefreshTint();
    }
    bool pressed() const { return pressed_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;

    static void Describe();

  private:
    void RefreshTint();

    bool interactable_ = true;
    bool pressed_ = false;
    Ref<Graphic> targetGraphic_;
    Color normalColor_ = Color::White();
    Color pressedColor_ = Color::FromBytes(200, 200, 200);
    Color disabledColor_ = Color(0.78F, 0.78F, 0.78F, 0.5F);
};

}  // namespace engine

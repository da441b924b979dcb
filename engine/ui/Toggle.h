// A sliding on/off switch: a click flips `isOn` (while interactable) and tells the
// onValueChanged listeners; the handle slides across the switch's rectangle to its right end
// (on) or left end (off) over `slideTime` seconds of real time, and the background graphic takes
// the on or off colour. Layout: the toggle's object is the track (its Image is usually the
// background); the handle is a child element anchored in the middle.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Toggle : public Behaviour, public IPointerClickHandler {
  public:
    UIEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Tells the listeners when the value changes; the handle slides there.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    RectTransform* handle() const { return handle_.get(); }
    void SetHandle(RectTransform* h) {
        handle_ = h;
        SnapHandle();
    }
    Graphic* background() const { return background_.get(); }
    void SetBackground(Graphic* g) {
        background_ = g;
        SnapHandle();
    }
    Color onColor() const { return onColor_; }
    void SetOnColor(Color c) { onColor_ = c; }
    Color offColor() const { return offColor_; }
    void SetOffColor(Color c) { offColor_ = c; }
    float slideTime() const { return slideTime_; }  // seconds
    void SetSlideTime(float s) { slideTime_ = s; }
    // Puts the handle and colour at the current value at once (no slide).
    void SnapHandle();
    // 0 at the off end, 1 at the on end.
    float handleProgress() const { return progress_; }

    void Awake() override;
    void Update() override;
    void OnPointerClick(PointerEventData& e) override;

    static void Describe();

  private:
    void ShowProgress();

    bool isOn_ = false;
    bool interactable_ = true;
    Ref<RectTransform> handle_;
    Ref<Graphic> background_;
    Color onColor_ = Color::FromBytes(76, 175, 80);
    Color offColor_ = Color::FromBytes(158, 158, 158);
    float slideTime_ = 0.15F;
    float progress_ = 0;
};

}  // namespace engine

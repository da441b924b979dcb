/*
 * Keeps a switch's value apart from what it shows: isOn_ changes at once, while progress_ follows
 * it in Update and sets the handle's place and the background colour. Clicks go through SetIsOn,
 * which calls the listeners after the value is stored.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

namespace engine {

void Toggle::Awake() {
    if (!background_) background_ = GetComponent<Graphic>();
    SnapHandle();
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    // A slide needs Update, so an inactive toggle jumps to its end instead.
    if (!isActiveAndEnabled() || slideTime_ <= 0) SnapHandle();
}

void Toggle::SetIsOn(bool on) {
    // This also ends the recursion when a listener sets the value it was just given.
    if (on == isOn_) return;
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(on);
}

void Toggle::SnapHandle() {
    progress_ = isOn_ ? 1.0F : 0.0F;
    ShowProgress();
}

void Toggle::ShowProgress() {
    if (Graphic* bg = background_.get()) bg->SetColor(Color::Lerp(offColor_, onColor_, progress_));
    RectTransform* h = handle_.get();
    auto* track = dynamic_cast<RectTransform*>(&transform());
    if (!h || !track) return;
    // A track 60 wide with a handle 20 wide leaves a travel of 40, so x runs from -20 to 20. A
    // handle wider than its track stays centred.
    float travel = std::max(0.0F, track->rect().width - h->rect().width);
    Vec2 p = h->anchoredPosition();
    h->SetAnchoredPosition({mathf::LerpUnclamped(-travel / 2, travel / 2, progress_), p.y});
}

void Toggle::Update() {
    float target = isOn_ ? 1.0F : 0.0F;
    if (progress_ == target) return;
    // With a slide time of 0.15, a frame of 0.03 seconds moves progress_ by 0.2. The clamp below
    // lands exactly on the target, which the equality test above relies on to stop.
    float step = slideTime_ > 0 ? Time::unscaledDeltaTime() / slideTime_ : 1.0F;
    progress_ = target > progress_ ? std::min(target, progress_ + step)
                                   : std::max(target, progress_ - step);
    ShowProgress();
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (interactable_) SetIsOn(!isOn_);
}

void Toggle::Describe() {
    engine::Describe<Toggle>("Toggle")
        .Field("isOn", &Toggle::isOn_)
        .Field("interactable", &Toggle::interactable_)
        .Field("handle", &Toggle::handle_)
        .Field("background", &Toggle::background_)
        .Field("onColor", &Toggle::onColor_)
        .Field("offColor", &Toggle::offColor_)
        .Field("slideTime", &Toggle::slideTime_);
}

}  // namespace engine

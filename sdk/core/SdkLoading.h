// The loading overlay that covers the game while an ad is fetched on demand: a dimmed
// full-screen tap area, a dark card with a spinning ring and a text line, on a canvas of its own
// above every other. Show starts a wait: "Loading..." until the wait runs out, then the time-out
// message; two seconds after that the overlay gives up on its own, runs the time-out action and
// hides. A tap after the wait has run out hides it at once and runs the action; a tap during the
// wait does nothing. Everything runs on unscaled time, so a paused game (time scale 0) does not
// stop it.
//
// Built from the layout template "SdkLoading" (assets/Resources/SdkLoading.json) on the first
// Show and kept across scene loads; it must hold "ImgLoading/TxtLoading" (a Text),
// "ImgLoading/ImgLoadBg/ImgLoad" (the spinner) and the tap area named by the field "tapArea"
// (a Button). Without a usable layout (logged) the wait still runs unseen and its action still
// runs when it is over. Main thread only.
//
//   VelSDK::SdkLoading::Show("No video right now", 5, [] { GiveUp(); });
//   VelSDK::SdkLoading::Hide();  // the ad opened: the pending action stays stored, unrun
#pragma once

#include <optional>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "sdk/tools/Action.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace VelSDK {

class SdkLoading : public engine::Behaviour {
  public:
    // The overlay, or null before the first Show (and once its engine is gone).
    static SdkLoading* Instance();

    // Shows the overlay for a new wait of `timeIndex` seconds, replacing the message and the
    // action of an earlier one. A null message blanks the text when the wait runs out.
    static void Show(std::optional<std::string> timeOutTips, float timeIndex, Action timeOutAction);
    // Hides the overlay if it exists; a pending action stays stored and is not run.
    static void Hide();

    // The tap handler of the overlay.
    void ClickHide();
    // The last wait ended by running out (not changed by a tap).
    bool IsTimeOut() const { return m_IsTimeOut; }

    void Awake() override;
    void Start() override;
    void Update() override;
    // Registers the type "SdkLoading" for layout files. Idempotent.
    static void Describe();

  private:
    // The overlay from its layout; without a usable layout, a bare object that only keeps the
    // time (logged).
    static SdkLoading* Create();
    void RunTimeOutAction();

    static engine::Ref<SdkLoading> instance_;

    engine::Ref<engine::Transform> loadAni;
    float timeIndex = 0;
    engine::Ref<engine::Text> txtLoading;
    bool m_IsTimeOut = false;
    std::optional<std::string> m_TimeOutTips;
    Action m_TimeOutAction;
    engine::Ref<engine::Button> tapArea_;  // from the layout
    unsigned shows_ = 0;                   // Show calls so far
};

}  // namespace VelSDK

// What the three self-ad panels share: the callback types, showing and hiding together with
// their canvas, the click handlers put on their buttons when they first open, the refresh wait
// and the helpers that fill pictures. Panels find their parts in the layout by name. While a
// panel is up it takes the platform's back key (Esc), which acts like its close button, so the
// screen below never sees it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/render/Input.h"
#include "engine/render/Sprite.h"
#include "sdk/ad/AdEnums.h"
#include "sdk/selfads/SelfAd.h"

namespace engine {
class Image;
class Text;
class Transform;
}  // namespace engine

namespace VelSDK::SelfAds {

class SelfAdsPanel : public engine::Behaviour {
  public:
    // Hears how a self ad goes: OnAdDidRecordImpression, OnAdClick, OnAdReward, OnAdClosed.
    using ActionAdState = std::function<void(Ad::AdState)>;
    // The weighted pick: a game, or null.
    using GetSelfAd = std::function<SelfAdPtr()>;
    // The pick for a panel showing two games: a game other than `unlike` where there is one.
    using GetOtherSelfAd = std::function<SelfAdPtr(const SelfAdPtr& unlike)>;

    // Activates the canvas above the panel, then the panel.
    void Show();
    // Stops the panel's routines, deactivates the panel, then its canvas.
    virtual void Hide();
    // A button below the panel was clicked.
    virtual void BtnClick(const std::string& btnName) = 0;

    // Runs once, when the panel first becomes active: hooks its buttons and looks up its parts.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  protected:
    virtual void LookUpParts() = 0;
    // The back key while the panel is up: what its close button does.
    virtual void BackKey() = 0;
    void Report(Ad::AdState state) const;
    // The part at `path` below the panel (null when missing).
    engine::Transform* Part(const char* path) const;
    template <class T>
    T* PartWith(const char* path) const;
    // Attaches the pulsing animator to an icon button, where the game registered one.
    static void AttachIconAni(engine::Transform* element);
    // Shows `sprite` on `image`, or nothing (the image is not drawn) without one.
    static void ShowSprite(engine::Image* image, std::shared_ptr<engine::Sprite> sprite);
    static void ShowName(engine::Text* text, const SelfAdPtr& selfAd);
    // The game's picture (Image) with the fallback `defaultImage`, made for showing on `on`;
    // nothing without a game.
    static std::shared_ptr<engine::Sprite> ImageOf(const SelfAdPtr& selfAd,
                                                   const char* defaultImage,
                                                   const engine::Image* on);
    static std::shared_ptr<engine::Sprite> IconOf(const SelfAdPtr& selfAd, const engine::Image* on);
    // Opens the store page of the game (an empty link without one).
    static void OpenStore(const SelfAdPtr& selfAd);

    ActionAdState m_ActionAdState;
    float waitForSecondsRealtime = 10;  // the refresh period, real seconds

  private:
    // Takes the back key from the game while the panel is enabled.
    class BackKeyTaker : public engine::InputInterceptor {
      public:
        engine::Layer inputLayer() const override { return engine::Layer::Promotion; }
        bool InterceptPointer(const engine::PointerInput&) override { return false; }
        bool InterceptKey(engine::Key key, bool down) override;
        bool pressed = false;
    };
    BackKeyTaker backKey_;
    bool intercepting_ = false;
};

}  // namespace VelSDK::SelfAds

// A self-ad icon or banner button: a pressable picture of one promoted game (its icon, or for
// a medium rectangle its large picture) and optionally its name, picked again every refresh
// period of real time while the button is active. Made from the layouts
// "SelfAds/BtnIconSelfAds", "SelfAds/BtnBannerSelfAds1" (standard strip) and
// "SelfAds/BtnBannerSelfAds2" (medium rectangle); each has a Button on its root and an Image
// "ImgIcon", optionally a Text "TxtName". The caller owns the object and may hide or destroy it.
#pragma once

#include <functional>
#include <limits>
#include <memory>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "sdk/selfads/RectTransformExtensions.h"
#include "sdk/selfads/SelfAdsPanel.h"

namespace engine {
class Transform;
}

namespace VelSDK::SelfAds {

class SdkSelfAds : public engine::Behaviour {
  public:
    static constexpr const char* BtnIconSelfAdsPath = "SelfAds/BtnIconSelfAds";
    static constexpr const char* BtnBanner1SelfAdsPath = "SelfAds/BtnBannerSelfAds1";
    static constexpr const char* BtnBanner2SelfAdsPath = "SelfAds/BtnBannerSelfAds2";

    enum class BannerPosition { TOP = 0, BOTTOM = 1, CENTER = 2 };
    enum class BannerSize { Banner = 0, MediumRectangle = 1 };

    using ActionAdState = SelfAdsPanel::ActionAdState;
    using GetSelfAd = SelfAdsPanel::GetSelfAd;
    using BtnClickAction = std::function<void(const SelfAdPtr&)>;

    // A new icon under `parent`, anchored by `anchorPresets` at the whole-unit offsets of `pos`;
    // null (logged) when the layout is missing.
    static SdkSelfAds* CreateSelfAdIcon(AnchorPresets anchorPresets, engine::Vec2 pos,
                                        engine::Transform* parent, engine::Vec3 scale);
    // A new banner under `parent`, at its top, bottom or centre; null (logged) when the layout is
    // missing.
    static SdkSelfAds* CreateSelfAdBanner(BannerPosition position, BannerSize bannerSize,
                                          engine::Transform* parent, engine::Vec3 scale);

    // Reports OnAdDidRecordImpression; a click reports OnAdClick and then calls
    // `btnClickAction` with the game shown (null when none).
    void Show(ActionAdState actionAdState, BtnClickAction btnClickAction, float refreshTime,
              GetSelfAd refreshGetSelfAd);

    void Update() override;

    // The size (the property _BannerSize; a leading underscore and capital is reserved in C++).
    BannerSize Get_BannerSize() const { return bannerSize_; }
    void Set_BannerSize(BannerSize size) { bannerSize_ = size; }
    const SelfAdPtr& selfAd() const { return m_SelfAd; }

  private:
    void Refresh();

    BannerSize bannerSize_ = BannerSize::Banner;
    ActionAdState m_ActionAdState;
    GetSelfAd m_refreshGetSelfAd;
    float m_RefreshTime = 10;
    SelfAdPtr m_SelfAd;
    double preTime = std::numeric_limits<float>::lowest();  // the first frame refreshes
};

}  // namespace VelSDK::SelfAds

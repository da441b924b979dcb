/*
 * Builds self-ad icon and banner buttons from layouts and keeps their picture fresh. A Create
 * function instantiates the layout, places it and adds this component; Show then stores the
 * callbacks and the source of games and wires the click. The picture itself comes later: Update
 * asks the source on its first frame and again after each period, and the click listener passes on
 * the game held at that moment.
 */
#include "sdk/selfads/SdkSelfAds.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "sdk/selfads/SelfAdsXml.h"

namespace VelSDK::SelfAds {

namespace {

// A new instance of the layout `path` under `parent`, keeping its world position.
engine::GameObject* MakeButton(const char* path, engine::Transform* parent) {
    engine::Engine& engine = engine::Engine::current();
    auto layout = engine.resources().Load<engine::Template>(path);
    if (!layout) {
        engine::Log::Error(std::string("SelfAds: the layout ") + path + " is missing");
        return nullptr;
    }
    // The object is placed at the origin before it is attached, so its kept world position is the
    // origin wherever the parent stands. The callers then set the local placement themselves.
    engine::GameObject& object = engine.Instantiate(*layout);
    object.transform().SetPosition({0, 0, 0});
    object.transform().SetParent(parent, true);
    return &object;
}

// Null when the layout's root is not a UI rectangle; the callers then skip the anchoring.
engine::RectTransform* RectOf(engine::GameObject& object) {
    return dynamic_cast<engine::RectTransform*>(&object.transform());
}

}  // namespace

SdkSelfAds* SdkSelfAds::CreateSelfAdIcon(AnchorPresets anchorPresets, engine::Vec2 pos,
                                         engine::Transform* parent, engine::Vec3 scale) {
    engine::GameObject* object = MakeButton(BtnIconSelfAdsPath, parent);
    if (!object) return nullptr;
    object->transform().SetLocalScale(scale);
    // The casts cut the offsets toward zero: 12.9 becomes 12 and -12.9 becomes -12.
    if (engine::RectTransform* rect = RectOf(*object))
        RectTransformExtensions::SetAnchor(*rect, anchorPresets, static_cast<int32_t>(pos.x),
                                           static_cast<int32_t>(pos.y));
    // Keeping the world position may have left a depth offset against the parent; clearing z puts
    // the icon in the parent's plane.
    engine::Vec3 local = object->transform().localPosition();
    object->transform().SetLocalPosition({local.x, local.y, 0});
    // Looked up by name, so a program without this type registered still gets its icon, without
    // that component.
    if (engine::TypeRegistry::Find("IconAni")) object->AddComponent("IconAni");
    return &object->AddComponent<SdkSelfAds>();
}

SdkSelfAds* SdkSelfAds::CreateSelfAdBanner(BannerPosition position, BannerSize bannerSize,
                                           engine::Transform* parent, engine::Vec3 scale) {
    engine::GameObject* object = MakeButton(
        bannerSize == BannerSize::MediumRectangle ? BtnBanner2SelfAdsPath : BtnBanner1SelfAdsPath,
        parent);
    if (!object) return nullptr;
    object->transform().SetLocalPosition({0, 0, 0});
    object->transform().SetLocalScale({1, 1, 1});
    if (engine::RectTransform* rect = RectOf(*object)) {
        switch (position) {
            case BannerPosition::TOP:
                // The pivot lies on the same edge as the anchor, so an offset of 0 puts the
                // banner's top edge on the parent's top edge. The other two cases pair pivot and
                // anchor in the same way.
                rect->SetPivot({0.5F, 1});
                RectTransformExtensions::SetAnchor(*rect, AnchorPresets::TopCenter, 0, 0);
                break;
            case BannerPosition::BOTTOM:
                rect->SetPivot({0.5F, 0});
                RectTransformExtensions::SetAnchor(*rect, AnchorPresets::BottomCenter, 0, 0);
                break;
            case BannerPosition::CENTER:
                rect->SetPivot({0.5F, 0.5F});
                RectTransformExtensions::SetAnchor(*rect, AnchorPresets::MiddleCenter, 0, 0);
                break;
        }
    }
    object->transform().SetLocalScale(scale);
    SdkSelfAds& banner = object->AddComponent<SdkSelfAds>();
    // Must be set before the first Refresh, which chooses between the large picture and the icon
    // by this size.
    banner.Set_BannerSize(bannerSize);
    return &banner;
}

void SdkSelfAds::Show(ActionAdState actionAdState, BtnClickAction btnClickAction, float refreshTime,
                      GetSelfAd refreshGetSelfAd) {
    m_RefreshTime = refreshTime;
    m_ActionAdState = std::move(actionAdState);
    m_refreshGetSelfAd = std::move(refreshGetSelfAd);
    if (auto* button = GetComponent<engine::Button>()) {
        // Show may be called again on the same button; without this, one press would run the
        // listeners of every earlier call too.
        button->onClick.RemoveAllListeners();
        engine::Ref<SdkSelfAds> self = this;
        button->onClick.AddListener([self, click = std::move(btnClickAction)] {
            SdkSelfAds* me = self.get();
            if (!me) return;
            SelfAdPtr shown = me->m_SelfAd;  // the listener may destroy or refresh the button
            if (me->m_ActionAdState) me->m_ActionAdState(Ad::AdState::OnAdClick);
            if (click) click(shown);
        });
    } else {
        engine::Log::Error("SelfAds: the self-ad button " + name() + " has no Button");
    }
    engine::Log::Info("SelfAds: RefreshTime: " + SelfAdsXml::FloatText(refreshTime));
    if (m_ActionAdState) m_ActionAdState(Ad::AdState::OnAdDidRecordImpression);
}

// Unscaled time keeps the refresh going while the game is stopped. The comparison is strict: after
// a pick at 100 s with a period of 10, a frame at exactly 110 s does nothing and the next one
// refreshes.
void SdkSelfAds::Update() {
    double now = engine::Time::unscaledTime();
    if (now - preTime > m_RefreshTime) {
        preTime = now;
        Refresh();
    }
}

void SdkSelfAds::Refresh() {
    m_SelfAd = m_refreshGetSelfAd ? m_refreshGetSelfAd() : nullptr;
    // Without a game the last picture and name stay drawn, while a click passes null to its
    // listener.
    if (!m_SelfAd) return;
    engine::Transform* icon = transform().Find("ImgIcon");
    if (auto* image = icon ? icon->GetComponent<engine::Image>() : nullptr)
        image->SetSprite(bannerSize_ == BannerSize::MediumRectangle
                             ? SelfAd::GetSprite(m_SelfAd->IsRemote, m_SelfAd->Image,
                                                 SelfAd::DefaultImage1, image)
                             : m_SelfAd->GetSpriteIcon(image));
    engine::Transform* name = transform().Find("TxtName");
    if (auto* text = name ? name->GetComponent<engine::Text>() : nullptr)
        text->SetText(SelfAd::Str(m_SelfAd->Name));
}

}  // namespace VelSDK::SelfAds

// The consent dialog for personalised ads, and the EEA query that decides whether it is needed.
//
// The dialog is built from the layout template "GDPRConsentDialogCanvasWidth" (landscape) or
// "GDPRConsentDialogCanvasHight" (portrait), whose root holds this behaviour with its parts set:
// "m_PrivacyPolicies" (the container of the link rows), "m_LinkRowTemplate" (an inactive link
// row copied once per address), "m_SlidingToggle" (the personalised-ads switch) and "m_BtnClose".
// Closing stores the switch in the engine's preference "IsAdsPersonalization" and tells the
// caller; there is no other way to dismiss it. When the window turns between landscape and
// portrait the dialog is built again from the other template, with the switch as the player left
// it; at other shapes its panel is fitted inside the screen.
//
// The EEA query GETs EU_QUERY_URL (the setting "eu_query_url") on the engine's web worker and
// looks for `is_request_in_eea_or_unknown":` in the body: only an explicit false answers false;
// no member, nothing after it, any other value, and every failure answer true.
//
//   SdkGDPRConsentDialog::IsGDPRApplicable2([](bool inEea) { ... });  // next frames
//   SdkGDPRConsentDialog::Show({privacyUrl}, [](bool personalised) { ... });
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "sdk/consent/ConsentDialogLayout.h"

namespace engine {
class GameObject;
}  // namespace engine

class SdkGDPRConsentDialog : public engine::Behaviour {
  public:
    static constexpr const char* kLandscapeTemplate = "GDPRConsentDialogCanvasWidth";
    static constexpr const char* kPortraitTemplate = "GDPRConsentDialogCanvasHight";
    static constexpr const char* kDefaultEuQueryUrl =
        "https://sandbox-ads.example/getconfig/pubvendors";
    // The setting "eu_query_url" (ARROW_EU_QUERY_URL), default kDefaultEuQueryUrl.
    static std::string EU_QUERY_URL();

    // The stored answer; when there is none yet, runs the query blocking the calling (main)
    // thread and stores its answer first.
    static bool IsGDPRApplicable();
    // Starts the query anew without blocking; the answer is stored and handed to
    // `downFinishAction` on the main thread when it arrives.
    static void IsGDPRApplicable2(std::function<void(bool)> downFinishAction);
    // The answer for a response body (steps 3 to 5 of the query).
    static bool AnswerFromBody(std::string_view body);
    // The last answer; empty until a query has finished.
    static std::optional<bool> m_isGDPRApplicable;
    // Forgets the last answer and the stored switch "IsAdsPersonalization" (developer reset).
    static void ResetStored();

    // Opens the dialog with one link row per address; `action` gets the choice on close (true:
    // personalised ads allowed). A missing or broken layout is logged and answers the stored
    // choice at once, so that start-up goes on.
    static void Show(const std::vector<std::string>& urls, const std::function<void(bool)>& action);

    // The preference "IsAdsPersonalization" (absent: true).
    bool m_IsAdsPersonalization() const;
    void Setm_IsAdsPersonalization(bool value);
    static constexpr const char* kAdsPersonalizationKey = "IsAdsPersonalization";
    const std::string AdsPersonalizationKey = kAdsPersonalizationKey;

    engine::RectTransform* privacyPolicies() const { return m_PrivacyPolicies.get(); }
    engine::Toggle* slidingToggle() const { return m_SlidingToggle.get(); }
    engine::Button* closeButton() const { return m_BtnClose.get(); }

    static void Describe();
    void OnEnable() override { backKey_.Take(); }
    void OnDisable() override { backKey_.Release(); }
    void Update() override;

  private:
    static void Finish(bool answer, std::function<void(bool)>& action);
    // A dialog for the screen's shape with the switch at `choice` (the stored one when empty);
    // null, logged, when the layout is broken.
    static SdkGDPRConsentDialog* Build(const std::vector<std::string>& urls,
                                       const std::function<void(bool)>& action,
                                       std::optional<bool> choice);

    engine::Ref<engine::RectTransform> m_PrivacyPolicies;
    engine::Ref<engine::GameObject> linkRowTemplate_;
    engine::Ref<engine::Toggle> m_SlidingToggle;
    engine::Ref<engine::Button> m_BtnClose;
    VelSDK::DialogBackKey backKey_;
    // What a rebuild for another shape needs, and the shape it was built for.
    std::vector<std::string> urls_;
    std::function<void(bool)> action_;
    bool portrait_ = false;
    int screenWidth_ = 0, screenHeight_ = 0;
};

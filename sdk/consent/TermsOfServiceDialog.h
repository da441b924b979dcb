// The terms-of-service dialog: two link rows ("Terms of Service", "Privacy Policy") and a close
// button that records acceptance (the engine's preference "IsTermsOfServiceAccepted", saved at
// once) and runs the action of the latest Show. Built from "GDPRDialogCanvasWidth" (landscape)
// or "GDPRDialogCanvasHight" (portrait), whose root holds this behaviour with "m_TermsOfService",
// "m_PrivacyPolicy" (link rows) and "m_BtnClose" set; built again from the other template when
// the window turns between landscape and portrait, fitted inside the screen at other shapes.
#pragma once

#include <functional>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/LinkRow.h"
#include "sdk/consent/ConsentDialogLayout.h"

class TermsOfServiceDialog : public engine::Behaviour {
  public:
    static constexpr const char* kLandscapeTemplate = "GDPRDialogCanvasWidth";
    static constexpr const char* kPortraitTemplate = "GDPRDialogCanvasHight";
    static constexpr const char* IsTermsOfServiceAcceptedStr = "IsTermsOfServiceAccepted";

    // The preference (absent: false); writing saves the preference store at once.
    static bool IsTermsOfServiceAccepted();
    static void SetIsTermsOfServiceAccepted(bool accepted);

    // Opens the dialog; closing any open terms dialog runs the action of the latest Show.
    static void Show(std::string url1, std::string url2, std::function<void()> closeAction);
    static std::function<void()> m_CloseAction;

    const std::string m_UrlTermsOfServiceName = "Terms of Service";
    const std::string m_UrlPrivacyPolicyName = "Privacy Policy";

    engine::LinkRow* termsOfService() const { return m_TermsOfService.get(); }
    engine::LinkRow* privacyPolicy() const { return m_PrivacyPolicy.get(); }
    engine::Button* closeButton() const { return m_BtnClose.get(); }

    static void Describe();
    void OnEnable() override { backKey_.Take(); }
    void OnDisable() override { backKey_.Release(); }
    void Update() override;

  private:
    // A dialog for the screen's shape; null, logged, when the layout is broken.
    static TermsOfServiceDialog* Build(std::string url1, std::string url2);

    engine::Ref<engine::LinkRow> m_TermsOfService, m_PrivacyPolicy;
    engine::Ref<engine::Button> m_BtnClose;
    VelSDK::DialogBackKey backKey_;
    std::string url1_, url2_;
    bool portrait_ = false;
    int screenWidth_ = 0, screenHeight_ = 0;
};

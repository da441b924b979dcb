/*
 * Shows the terms dialog and records acceptance when its close button is pressed. Show stores the
 * close action in a static, registers the fields and calls Build, which fills the two links and
 * attaches the close handler. Update builds a replacement when the orientation flips and then
 * destroys the old dialog. Because the action is static rather than held by a dialog, a
 * replacement needs only the two addresses.
 */
#include "sdk/consent/TermsOfServiceDialog.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/LinkRow.h"
#include "sdk/consent/ConsentDialogLayout.h"

std::function<void()> TermsOfServiceDialog::m_CloseAction;

// Only a stored 1 counts as accepted; an absent key reads as 0.
bool TermsOfServiceDialog::IsTermsOfServiceAccepted() {
    return engine::Engine::current().prefs().GetInt(IsTermsOfServiceAcceptedStr, 0) == 1;
}

void TermsOfServiceDialog::SetIsTermsOfServiceAccepted(bool accepted) {
    engine::PrefStore& prefs = engine::Engine::current().prefs();
    prefs.SetInt(IsTermsOfServiceAcceptedStr, accepted ? 1 : 0);
    prefs.Save();
}

void TermsOfServiceDialog::Show(std::string url1, std::string url2,
                                std::function<void()> closeAction) {
    m_CloseAction = std::move(closeAction);
    Describe();
    Build(std::move(url1), std::move(url2));
}

TermsOfServiceDialog* TermsOfServiceDialog::Build(std::string url1, std::string url2) {
    engine::Engine& engine = engine::Engine::current();
    engine::GameObject* root =
        VelSDK::OpenConsentDialogLayout(kLandscapeTemplate, kPortraitTemplate);
    TermsOfServiceDialog* dialog = root ? root->GetComponent<TermsOfServiceDialog>() : nullptr;
    // Build stops before touching any part if one is absent, and removes the root so that no
    // dialog without a way to close it stays on screen.
    if (!dialog || !dialog->m_TermsOfService || !dialog->m_PrivacyPolicy || !dialog->m_BtnClose) {
        engine::Log::Error(
            "AD: the terms dialog's layout lacks its dialog, links or close button; not shown");
        if (root) engine.Destroy(root);
        return nullptr;
    }
    dialog->m_TermsOfService->SetText(dialog->m_UrlTermsOfServiceName);
    dialog->m_TermsOfService->SetUrl(url1);
    dialog->m_PrivacyPolicy->SetText(dialog->m_UrlPrivacyPolicyName);
    dialog->m_PrivacyPolicy->SetUrl(url2);
    // The links take their addresses first, because these moves empty url1 and url2. The copies
    // kept here feed a later rebuild.
    dialog->url1_ = std::move(url1);
    dialog->url2_ = std::move(url2);
    dialog->portrait_ = VelSDK::IsPortraitScreen();
    dialog->screenWidth_ = engine.app().screenWidth();
    dialog->screenHeight_ = engine.app().screenHeight();
    VelSDK::FitDialogPanel(*root);
    engine::Ref<TermsOfServiceDialog> self = dialog;
    // Acceptance is written and saved before the action runs, so the action already sees the terms
    // as accepted. A rebuild destroys the old dialog without passing through here and therefore
    // records nothing.
    dialog->m_BtnClose->onClick.AddListener([self] {
        TermsOfServiceDialog* d = self.get();
        if (!d) return;
        SetIsTermsOfServiceAccepted(true);
        engine::Engine::current().Destroy(&d->gameObject());
        // The latest Show's action, whichever dialog is closed.
        if (m_CloseAction) m_CloseAction();
    });
    return dialog;
}

void TermsOfServiceDialog::Update() {
    if (!VelSDK::ScreenSizeChanged(screenWidth_, screenHeight_)) return;
    // The addresses are passed as copies, so this dialog keeps its own if Build fails and it has
    // to stay open.
    if (VelSDK::IsPortraitScreen() != portrait_ && Build(url1_, url2_)) {
        engine::Engine::current().Destroy(&gameObject());
        return;
    }
    VelSDK::FitDialogPanel(gameObject());
}

void TermsOfServiceDialog::Describe() {
    engine::Describe<TermsOfServiceDialog>("TermsOfServiceDialog")
        .Field("m_TermsOfService", &TermsOfServiceDialog::m_TermsOfService)
        .Field("m_PrivacyPolicy", &TermsOfServiceDialog::m_PrivacyPolicy)
        .Field("m_BtnClose", &TermsOfServiceDialog::m_BtnClose);
}

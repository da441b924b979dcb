/*
 * Answers whether consent must be asked and runs the dialog that asks it. A query result passes
 * from MakeQuery through AnswerOf and AnswerFromBody into the static m_isGDPRApplicable, which the
 * blocking path reads before asking again and the asynchronous path overwrites. Show registers the
 * fields and then calls Build, which fills a new dialog and hangs the store-and-notify step on its
 * close button. Update watches the screen size and calls Build again when the orientation flips,
 * handing over the addresses, the action and the switch's current position. The choice itself
 * lives in the engine's preferences, so it outlasts the dialog.
 */
#include "sdk/consent/SdkGDPRConsentDialog.h"

#include <cctype>
#include <memory>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Strings.h"
#include "engine/ui/Button.h"
#include "engine/ui/LinkRow.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "engine/web/WebRequest.h"
#include "platform/settings/Settings.h"
#include "sdk/consent/ConsentDialogLayout.h"

namespace {

// The closing quote and colon are part of the search text, so a body with a space before the colon
// does not match and counts as having no answer.
constexpr std::string_view kMember = "is_request_in_eea_or_unknown\":";  // 30 characters
// The answer is a small JSON document; anything far larger is not it.
constexpr std::size_t kMaxBodyBytes = std::size_t{256} * 1024;
// IsGDPRApplicable waits for this request on the calling thread, so these limits also bound how
// long that caller can stand still.
constexpr double kConnectTimeoutSeconds = 5;
constexpr double kTimeoutSeconds = 10;

engine::WebRequest MakeQuery() {
    auto request = engine::WebRequest::Get(SdkGDPRConsentDialog::EU_QUERY_URL());
    request.SetConnectTimeout(kConnectTimeoutSeconds);
    request.SetTimeout(kTimeoutSeconds);
    request.SetMaxBodyBytes(kMaxBodyBytes);
    return request;
}

// The answer of a finished query: the body's answer after a success, true after any failure
// (`error` then says why).
bool AnswerOf(const engine::WebRequest& request, std::string& error) {
    // Doubt counts as being in the EEA. The text built here always holds at least ": ", so callers
    // can take an empty `error` to mean success.
    if (request.result() != engine::WebResult::Success) {
        error = std::string(engine::WebResultName(request.result())) + ": " + request.error();
        return true;
    }
    // The body comes from the network, so its control characters are escaped before they reach the
    // log.
    engine::Log::Info("AD: Download EU_QUERY_URL: " + engine::EscapeControl(request.text()));
    return SdkGDPRConsentDialog::AnswerFromBody(request.text());
}

void LogQueryError(const std::string& error) {
    engine::Log::Error("AD: EU query failed, treated as in the EEA: " +
                       engine::EscapeControl(error));
}

}  // namespace

std::optional<bool> SdkGDPRConsentDialog::m_isGDPRApplicable;

// Clears both the in-memory answer and the stored switch: the next IsGDPRApplicable queries again,
// and the next dialog opens with its switch on, the default for an absent key.
void SdkGDPRConsentDialog::ResetStored() {
    m_isGDPRApplicable.reset();
    engine::Engine::current().prefs().DeleteKey(kAdsPersonalizationKey);
}

std::string SdkGDPRConsentDialog::EU_QUERY_URL() {
    return platform::Settings::Instance().GetString("eu_query_url", kDefaultEuQueryUrl);
}

// For {"is_request_in_eea_or_unknown": false} the match starts at index 2, the rest starts at 2 +
// 30 = 32, the one space is skipped and "false" follows, so the result is false. With true, null
// or a quoted "false" there, the result is true.
bool SdkGDPRConsentDialog::AnswerFromBody(std::string_view body) {
    const std::size_t i = body.find(kMember);
    if (i == std::string_view::npos) return true;
    std::string_view rest = body.substr(i + kMember.size());
    // The cast is needed because isspace is undefined for negative char values, which bytes above
    // 127 can be.
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
        rest.remove_prefix(1);
    return !rest.starts_with("false");
}

bool SdkGDPRConsentDialog::IsGDPRApplicable() {
    if (m_isGDPRApplicable) return *m_isGDPRApplicable;
    auto request = MakeQuery();
    request.SendBlocking();
    std::string error;
    const bool answer = AnswerOf(request, error);
    // A failure is stored as true like a real answer, so later calls here return it without a new
    // query until ResetStored or a finished IsGDPRApplicable2 changes it.
    m_isGDPRApplicable = answer;
    if (!error.empty()) LogQueryError(error);
    return answer;
}

// Stores the answer before running the action, so an action that calls IsGDPRApplicable gets this
// answer without a second, blocking query.
void SdkGDPRConsentDialog::Finish(bool answer, std::function<void(bool)>& action) {
    m_isGDPRApplicable = answer;
    if (action) action(answer);
}

void SdkGDPRConsentDialog::IsGDPRApplicable2(std::function<void(bool)> downFinishAction) {
    // The completion lambda is const inside, while Finish wants a modifiable function; the shared
    // pointer gives it one and keeps the action alive until the answer arrives.
    auto action = std::make_shared<std::function<void(bool)>>(std::move(downFinishAction));
    engine::WebRequest::SendDetached(MakeQuery(), [action](engine::WebRequest& request) {
        std::string error;
        const bool answer = AnswerOf(request, error);
        Finish(answer, *action);
        if (!error.empty()) LogQueryError(error);
    });
}

bool SdkGDPRConsentDialog::m_IsAdsPersonalization() const {
    return engine::Engine::current().prefs().GetInt(AdsPersonalizationKey, 1) == 1;
}

void SdkGDPRConsentDialog::Setm_IsAdsPersonalization(bool value) {
    engine::Engine::current().prefs().SetInt(AdsPersonalizationKey, value ? 1 : 0);
}

void SdkGDPRConsentDialog::Show(const std::vector<std::string>& urls,
                                const std::function<void(bool)>& action) {
    Describe();
    // An empty choice makes Build start from the stored preference. If it fails, the action runs
    // below before Show returns, with the preference read directly because there is no dialog
    // object to ask.
    if (Build(urls, action, std::nullopt)) return;
    if (action) action(engine::Engine::current().prefs().GetInt("IsAdsPersonalization", 1) == 1);
}

SdkGDPRConsentDialog* SdkGDPRConsentDialog::Build(const std::vector<std::string>& urls,
                                                  const std::function<void(bool)>& action,
                                                  std::optional<bool> choice) {
    engine::Engine& engine = engine::Engine::current();
    engine::GameObject* root =
        VelSDK::OpenConsentDialogLayout(kLandscapeTemplate, kPortraitTemplate);
    SdkGDPRConsentDialog* dialog = root ? root->GetComponent<SdkGDPRConsentDialog>() : nullptr;
    // All parts are checked before anything is filled in, so the code below can use them freely.
    // On failure the root is destroyed, since a dialog without a working close button could not be
    // dismissed.
    if (!dialog || !dialog->m_SlidingToggle || !dialog->m_BtnClose || !dialog->m_PrivacyPolicies ||
        !dialog->linkRowTemplate_) {
        engine::Log::Error(
            "AD: the consent dialog's layout lacks its dialog, toggle, close button, link "
            "container or link row; the stored choice stands");
        if (root) engine.Destroy(root);
        return nullptr;
    }
    engine::Toggle& toggle = *dialog->m_SlidingToggle;
    // A rebuild passes the switch as it stands on screen, which may differ from the preference
    // because that is written only on close.
    const bool shown = choice.value_or(dialog->m_IsAdsPersonalization());
    if (toggle.isOn() != shown) {
        toggle.SetIsOnWithoutNotify(shown);
        toggle.SnapHandle();
    }

    engine::GameObject& rowTemplate = *dialog->linkRowTemplate_;
    // The template stays hidden and serves only as the source of copies; each copy is switched on
    // after it has been scaled and placed.
    rowTemplate.SetActive(false);
    engine::RectTransform& container = *dialog->m_PrivacyPolicies;
    // Rows stack down from the container's top, one row height apart, closer together when
    // there are more than the container holds.
    float rowHeight = 0;
    if (auto* rt = dynamic_cast<engine::RectTransform*>(&rowTemplate.transform()))
        rowHeight = rt->sizeDelta().y;
    // With a container 100 high and four rows of 40, 160 exceeds 100, so the step becomes 25 and
    // the rows sit at 0, -25, -50 and -75 from the template's position. Only the spacing shrinks,
    // not the rows. The check for an empty list keeps the count from being a zero divisor.
    if (!urls.empty() && rowHeight * static_cast<float>(urls.size()) > container.sizeDelta().y)
        rowHeight = container.sizeDelta().y / static_cast<float>(urls.size());
    int index = 0;
    for (const std::string& url : urls) {
        engine::GameObject& row = engine.Instantiate(rowTemplate, &container);
        row.transform().SetLocalScale({1, 1, 1});
        if (auto* rt = dynamic_cast<engine::RectTransform*>(&row.transform()))
            rt->SetAnchoredPosition(
                {rt->anchoredPosition().x,
                 rt->anchoredPosition().y - rowHeight * static_cast<float>(index)});
        row.SetActive(true);
        if (auto* link = row.GetComponent<engine::LinkRow>()) {
            link->SetText(url);
            link->SetUrl(url);
        }
        ++index;
    }

    // Kept for Update. Recording the current size here means that the first Update sees a change
    // only if the screen really changed since.
    dialog->urls_ = urls;
    dialog->action_ = action;
    dialog->portrait_ = VelSDK::IsPortraitScreen();
    dialog->screenWidth_ = engine.app().screenWidth();
    dialog->screenHeight_ = engine.app().screenHeight();
    VelSDK::FitDialogPanel(*root);

    engine::Ref<SdkGDPRConsentDialog> self = dialog;
    // The listener holds a Ref and checks it, so a press that finds the dialog gone does nothing.
    // The switch is read before the dialog is destroyed, and the action runs last, when the choice
    // is already stored.
    dialog->m_BtnClose->onClick.AddListener([self, action] {
        SdkGDPRConsentDialog* d = self.get();
        if (!d || !d->m_SlidingToggle) return;
        const bool chosen = d->m_SlidingToggle->isOn();
        d->Setm_IsAdsPersonalization(chosen);
        engine::Engine::current().Destroy(&d->gameObject());
        if (action) action(chosen);
    });
    return dialog;
}

void SdkGDPRConsentDialog::Update() {
    // This check also records the new size, so a rebuild that fails below is tried again only at
    // the next size change.
    if (!VelSDK::ScreenSizeChanged(screenWidth_, screenHeight_)) return;
    // The other shape has its own template; this dialog gives way to one built from it (the
    // close action goes with it, so it still runs once).
    if (VelSDK::IsPortraitScreen() != portrait_ && m_SlidingToggle &&
        Build(urls_, action_, m_SlidingToggle->isOn())) {
        // The old dialog goes only once its replacement exists; if Build returns null, this one
        // stays open and is merely fitted to the new shape.
        engine::Engine::current().Destroy(&gameObject());
        return;
    }
    VelSDK::FitDialogPanel(gameObject());
}

void SdkGDPRConsentDialog::Describe() {
    engine::Describe<SdkGDPRConsentDialog>("SdkGDPRConsentDialog")
        .Field("m_PrivacyPolicies", &SdkGDPRConsentDialog::m_PrivacyPolicies)
        .Field("m_LinkRowTemplate", &SdkGDPRConsentDialog::linkRowTemplate_)
        .Field("m_SlidingToggle", &SdkGDPRConsentDialog::m_SlidingToggle)
        .Field("m_BtnClose", &SdkGDPRConsentDialog::m_BtnClose);
}

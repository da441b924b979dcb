// The bootstrap's default consent services: the dialogs and the EEA query of sdk/consent.
#include "sdk/ad/AdMgr.h"

#ifdef ARROW_HAVE_CONSENT
// The dialogs' headers hold handles of these widgets.
#include "engine/ui/Button.h"
#include "engine/ui/LinkRow.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "sdk/consent/SdkGDPRConsentDialog.h"
#include "sdk/consent/TermsOfServiceDialog.h"
#endif

namespace VelSDK::Ad {

AdMgr::ConsentPrompts AdMgr::DefaultConsentPrompts() {
    ConsentPrompts prompts;
#ifdef ARROW_HAVE_CONSENT
    prompts.isGDPRApplicable2 = [](std::function<void(bool)> done) {
        SdkGDPRConsentDialog::IsGDPRApplicable2(std::move(done));
    };
    prompts.showConsent = [](const std::vector<std::string>& urls, std::function<void(bool)> done) {
        SdkGDPRConsentDialog::Show(urls, std::move(done));
    };
    prompts.showTerms = [](const std::string& url1, const std::string& url2, Action closed) {
        TermsOfServiceDialog::Show(url1, url2, std::move(closed));
    };
#endif
    return prompts;
}

}  // namespace VelSDK::Ad

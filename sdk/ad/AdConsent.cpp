// The bootstrap's default consent services: the dialogs and the EEA query of sdk/consent.
#include "sdk/ad/AdMgr.h"
#include "sdk/consent/SdkGDPRConsentDialog.h"
#include "sdk/consent/TermsOfServiceDialog.h"

namespace VelSDK::Ad {

AdMgr::ConsentPrompts AdMgr::DefaultConsentPrompts() {
    ConsentPrompts prompts;
    prompts.isGDPRApplicable2 = [](std::function<void(bool)> done) {
        SdkGDPRConsentDialog::IsGDPRApplicable2(std::move(done));
    };
    prompts.showConsent = [](const std::vector<std::string>& urls, std::function<void(bool)> done) {
        SdkGDPRConsentDialog::Show(urls, std::move(done));
    };
    prompts.showTerms = [](const std::string& url1, const std::string& url2, Action closed) {
        TermsOfServiceDialog::Show(url1, url2, std::move(closed));
    };
    return prompts;
}

}  // namespace VelSDK::Ad

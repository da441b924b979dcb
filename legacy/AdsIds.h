// Older ad-network identifiers that the legacy cross-promotion catalogue may overwrite. Nothing in
// the game reads them. The values are the operator's account data: settings (legacy_*_id, see
// platform/settings/Settings.h) over sandbox placeholders; the signature is a secret and comes
// only from the settings key "legacy_chartboost_sign_secret" (or a catalogue), and is never
// logged.
#pragma once

#include <string>

class AdsIds {
  public:
    static std::string admobBannerId;
    static std::string admobFullId;
    static std::string admobRewardId;
    static std::string videoAdsId;
    static std::string googleAnalysisId;
    static std::string chartboostAppId;
    static std::string chartboostAppSign;  // empty unless the settings supply it

    // Takes the identifiers and the signature from the operator's settings (platform::Settings).
    static void LoadFromSettings();
};

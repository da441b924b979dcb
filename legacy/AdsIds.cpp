/*
 * Holds the identifiers as shared static strings that start from built-in placeholders and can be
 * replaced from the settings.
 */
#include "legacy/AdsIds.h"

#include "platform/settings/Settings.h"

std::string AdsIds::admobBannerId = "sandbox-pub~4817203956/2000000001";
std::string AdsIds::admobFullId = "sandbox-pub~4817203956/2000000002";
std::string AdsIds::admobRewardId = "sandbox-pub~4817203956/2000000003";
std::string AdsIds::videoAdsId = "1000001";
std::string AdsIds::googleAnalysisId = "UA-00000000-1";
std::string AdsIds::chartboostAppId = "000000000000000000000000";
std::string AdsIds::chartboostAppSign;

void AdsIds::LoadFromSettings() {
    const platform::Settings& s = platform::Settings::Instance();
    // The current value is the fallback, so an absent key leaves the identifier as it stands, even
    // one a catalogue has set.
    admobBannerId = s.GetString("legacy_admob_banner_id", admobBannerId);
    admobFullId = s.GetString("legacy_admob_full_id", admobFullId);
    admobRewardId = s.GetString("legacy_admob_reward_id", admobRewardId);
    videoAdsId = s.GetString("legacy_video_ads_id", videoAdsId);
    googleAnalysisId = s.GetString("legacy_analysis_id", googleAnalysisId);
    chartboostAppId = s.GetString("legacy_chartboost_app_id", chartboostAppId);
    // The fallback is not the current value here, so an earlier signature is not carried over.
    chartboostAppSign = s.GetString("legacy_chartboost_sign_secret", "");
}

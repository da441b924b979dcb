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
    chartboostAppSign =
        platform::Settings::current().GetString("legacy_chartboost_sign_secret", "");
}

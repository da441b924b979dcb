/*
 * Prints the identifiers held as statics in AdsIds, overwrites five of them and prints again, so
 * the log shows both sets.
 */
#include "legacy/devtest/AdsIdsTest.h"

#include <string>

#include "engine/Log.h"
#include "legacy/AdsIds.h"

void AdsIdsTest::LogIds(const char* when) {
    // An empty signature prints as "<empty>" and one of 40 characters as "****(40 characters)".
    const std::string sign =
        AdsIds::chartboostAppSign.empty()
            ? std::string("<empty>")
            : "****(" + std::to_string(AdsIds::chartboostAppSign.size()) + " characters)";
    engine::Log::Info(
        std::string("AdsIdsTest: ") + when + " admobBannerId=" + AdsIds::admobBannerId +
        " admobFullId=" + AdsIds::admobFullId + " admobRewardId=" + AdsIds::admobRewardId +
        " videoAdsId=" + AdsIds::videoAdsId + " googleAnalysisId=" + AdsIds::googleAnalysisId +
        " chartboostAppId=" + AdsIds::chartboostAppId + " chartboostAppSign=" + sign);
}

void AdsIdsTest::Test() {
    LogIds("before");
    // The new values outlast this object, being statics; googleAnalysisId and chartboostAppSign
    // are not replaced.
    AdsIds::admobBannerId = "sandbox-app~0000000000/banner";
    AdsIds::admobFullId = "sandbox-app~0000000000/interstitial";
    AdsIds::admobRewardId = "sandbox-app~0000000000/rewarded";
    AdsIds::videoAdsId = "0000000";
    AdsIds::chartboostAppId = "000000000000000000000000";
    LogIds("after");
}

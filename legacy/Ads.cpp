/*
 * Passes ad requests to the one SDKMgr instance, which Start equips with the game's SDKImp and
 * SDKConfigImp; the static calls go to that instance and not through the ads reference.
 */
#include "legacy/Ads.h"

#include <memory>
#include <utility>

#include "engine/Fields.h"
#include "legacy/SDKConfigImp.h"
#include "legacy/SDKImp.h"
#include "sdk/core/SDKMgr.h"

engine::Ref<Ads> Ads::ads;

void Ads::Start() {
    ads = this;
    // Both objects are handed over as unique_ptr, so this class keeps no hold on them.
    VelSDK::SDKMgr::Instance().InitSDK(std::make_unique<SDKImp>(),
                                       std::make_unique<SDKConfigImp>());
}

void Ads::showAdMobInterstitial(VelSDK::Action action, float showInterstitialCDTime) {
    VelSDK::SDKMgr::Instance().ShowInterstitial("", std::move(action), true,
                                                showInterstitialCDTime);
}

void Ads::ShowReward(VelSDK::Action rewardAction) {
    VelSDK::SDKMgr::Instance().ShowReward(std::move(rewardAction), "", nullptr, "Network Error");
}

void Ads::displayAdmob() {
    VelSDK::SDKMgr::Instance().ShowBanner("");
}

void Ads::hideAdmob() {
    VelSDK::SDKMgr::Instance().HideBanner();
}

void Ads::Describe() {
    engine::Describe<Ads>("Ads");
}

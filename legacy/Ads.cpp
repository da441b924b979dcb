/*
 * Gives the SDK manager its two implementation objects when the behaviour starts, then passes each
 * ad call straight to that singleton, so no state about loaded or visible ads is kept here.
 */
#include "legacy/Ads.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "game/GameMgr.h"
#include "legacy/SDKConfigImp.h"
#include "legacy/SDKImp.h"
#include "sdk/core/SDKMgr.h"

engine::Ref<Ads> Ads::ads;

namespace {

// Made once and reused for every rewarded request.
const VelSDK::Action& RewardAction() {
    static const VelSDK::Action action = [] {
        GameMgr* mgr = GameMgr::Instance();
        if (!mgr) return;
        // The arrow is destroyed and its reference cleared before ContinueGame runs, so the game
        // goes on with mgr->arrow already empty. If there is no GameMgr when the reward arrives,
        // the action does nothing.
        if (engine::GameObject* stuck = mgr->arrow.get()) engine::Destroy(stuck);
        mgr->arrow = nullptr;
        mgr->ContinueGame();
    };
    return action;
}

}  // namespace

void Ads::Start() {
    ads = this;
    VelSDK::SDKMgr::Instance().InitSDK(std::make_unique<SDKImp>(),
                                       std::make_unique<SDKConfigImp>());
}

void Ads::showAdMobInterstitial(VelSDK::Action action, float showInterstitialCDTime) {
    VelSDK::SDKMgr::Instance().ShowInterstitial("", std::move(action), true,
                                                showInterstitialCDTime);
}

void Ads::ShowReward() {
    VelSDK::SDKMgr::Instance().ShowReward(RewardAction(), "", nullptr, "Network Error");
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

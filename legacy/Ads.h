// The game's ads bridge: starts the SDK on its first frame and forwards the game's few ad
// requests to the SDK facade with fixed arguments. The operations use no instance state, so they
// are static; `ads` is the live behaviour, for callers that look for it.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "sdk/tools/Action.h"

class Ads : public engine::Behaviour {
  public:
    static engine::Ref<Ads> ads;

    void Start() override;

    // An interstitial; `action` runs once, when it closes or at once when none can be shown.
    static void showAdMobInterstitial(VelSDK::Action action, float showInterstitialCDTime);
    // A rewarded advertisement; `rewardAction` (the game's free continue) runs only when the
    // player has earned the reward.
    static void ShowReward(VelSDK::Action rewardAction);
    static void displayAdmob();
    static void hideAdmob();

    static void Describe();
};

// Puts the self-ad units at the end of the ad system's chains: each banner chain a Banner with
// the manager's size and position, the interstitial chain an InterstitialCenter, the rewarded
// chain a Reward. Call before the ad bootstrap creates its managers.
#pragma once

namespace VelSDK::Ad::SelfAds {

void RegisterSelfAdUnits();

}  // namespace VelSDK::Ad::SelfAds

// The ad system's enumerations. Member names double as log text and analytics words; values are
// numbered from 0 in this order.
#pragma once

#include <string>

namespace VelSDK {

// Event words for actions of the ad system (only ever text inside event names).
enum class AdState {
    Create,
    RequestAd,
    TriggerShow,
    Show,
    Hide,
    RequestAdTimeOut,
    CanRequestAd,
    LoadAds,
    Locate,
    IsEUAccpetPAds
};

// Event words for callbacks of the ad network client.
enum class OnAdState {
    OnAdLoaded,
    OnAdFailedToLoad,
    OnAdOpening,
    OnAdClosed,
    OnPaidEvent,
    OnAdFailedToShow,
    OnAdDidRecordImpression,
    OnUserEarnedReward,
    OnAdClick
};

const char* ToString(AdState v);
const char* ToString(OnAdState v);

}  // namespace VelSDK

namespace VelSDK::Ad {

// The state of one ad unit, also the code of every state report.
enum class AdState {
    None,
    OnNoAdLoaded,
    OnAdLoading,
    OnAdLoaded,
    OnAdFailedToLoad,
    OnAdTimeOutLoad,
    OnAdShow,
    OnAdFailedShow,
    OnAdOpening,
    OnAdDidRecordImpression,
    OnPaidEvent,
    OnAdClosed,
    OnAdHided,
    OnAdReward,
    OnRemoveAds,
    OnAdClick
};

// The format of a slot: banner, interstitial ("Itt"), rewarded.
enum class ADType { Banner, Itt, Reward };

// What the caller last asked a manager for.
enum class TriggerAdState { None, Show, Hide };

const char* ToString(AdState v);
const char* ToString(ADType v);
const char* ToString(TriggerAdState v);

// "True" or "False", as the ad system's logs and events spell a flag.
inline const char* BoolText(bool value) {
    return value ? "True" : "False";
}

// The default text form of a float in the ad system's logs: every digit it needs ("30",
// "1.5", "1234.5671").
std::string FloatText(float value);

}  // namespace VelSDK::Ad

/*
 * Turns the ad system's enumerators into the words that log lines and analytics events are built
 * from. Each overload pairs one enum with a static table in the enumerators' order and hands both
 * to VocabularyName, so an enum in the header and its table here have to change together. Two
 * enums are called AdState: VelSDK's names actions, VelSDK::Ad's names unit states. Inside
 * VelSDK::Ad the unqualified name means the unit state, so event code there writes
 * VelSDK::AdState.
 */
#include "sdk/ad/AdEnums.h"

#include <array>
#include <charconv>

#include "engine/Strings.h"
#include "sdk/analytics/Vocabulary.h"

namespace VelSDK {

const char* ToString(AdState v) {
    // An entry's index is the enumerator's value: Locate is 8, the ninth word. These words go into
    // event names, so respelling one starts a different event.
    static constexpr std::array<const char*, 10> kNames = {
        "Create",           "RequestAd",    "TriggerShow", "Show",   "Hide",
        "RequestAdTimeOut", "CanRequestAd", "LoadAds",     "Locate", "IsEUAccpetPAds"};
    return VocabularyName(kNames, v);
}

const char* ToString(OnAdState v) {
    // The size is written out: a tenth word would not compile, while a missing one would leave a
    // null pointer at the end.
    static constexpr std::array<const char*, 9> kNames = {"OnAdLoaded",
                                                          "OnAdFailedToLoad",
                                                          "OnAdOpening",
                                                          "OnAdClosed",
                                                          "OnPaidEvent",
                                                          "OnAdFailedToShow",
                                                          "OnAdDidRecordImpression",
                                                          "OnUserEarnedReward",
                                                          "OnAdClick"};
    return VocabularyName(kNames, v);
}

}  // namespace VelSDK

namespace VelSDK::Ad {

const char* ToString(AdState v) {
    // OnAdLoaded is 3 here but 0 in VelSDK::OnAdState, so values cannot be cast between the two.
    static constexpr std::array<const char*, 16> kNames = {"None",
                                                           "OnNoAdLoaded",
                                                           "OnAdLoading",
                                                           "OnAdLoaded",
                                                           "OnAdFailedToLoad",
                                                           "OnAdTimeOutLoad",
                                                           "OnAdShow",
                                                           "OnAdFailedShow",
                                                           "OnAdOpening",
                                                           "OnAdDidRecordImpression",
                                                           "OnPaidEvent",
                                                           "OnAdClosed",
                                                           "OnAdHided",
                                                           "OnAdReward",
                                                           "OnRemoveAds",
                                                           "OnAdClick"};
    return VocabularyName(kNames, v);
}

const char* ToString(ADType v) {
    static constexpr std::array<const char*, 3> kNames = {"Banner", "Itt", "Reward"};
    return VocabularyName(kNames, v);
}

const char* ToString(TriggerAdState v) {
    static constexpr std::array<const char*, 3> kNames = {"None", "Show", "Hide"};
    return VocabularyName(kNames, v);
}

std::string FloatText(float value) {
    // The shortest text that reads back as the same float: no digits cut off.
    return engine::ShortestText(value);
}

}  // namespace VelSDK::Ad

/*
 * Turns the ad enums into the words used for analytics and logs, and floats into text. Each
 * ToString holds a fixed name table and hands it with the value to VocabularyName, so a table has
 * to follow the declaration order of its enum. Two enums are called AdState: the one in VelSDK
 * names steps of the ad flow, the one in VelSDK::Ad names the states a unit reports, and the
 * namespace decides which overload is meant.
 */
#include "sdk/ad/AdTypes.h"

#include <array>
#include <charconv>

#include "engine/Strings.h"
#include "sdk/analytics/Vocabulary.h"

namespace VelSDK {

const char* ToString(AdState v) {
    // The array size is written out, so a surplus name does not compile, but a forgotten one
    // leaves a null pointer in the last place. Raise the size and add the name together with a new
    // enum value.
    static constexpr std::array<const char*, 10> names = {
        "Create",           "RequestAd",    "TriggerShow", "Show",   "Hide",
        "RequestAdTimeOut", "CanRequestAd", "LoadAds",     "Locate", "IsEUAccpetPAds"};
    return VocabularyName(names, v);
}

const char* ToString(OnAdState v) {
    static constexpr std::array<const char*, 9> names = {"OnAdLoaded",
                                                         "OnAdFailedToLoad",
                                                         "OnAdOpening",
                                                         "OnAdClosed",
                                                         "OnPaidEvent",
                                                         "OnAdFailedToShow",
                                                         "OnAdDidRecordImpression",
                                                         "OnUserEarnedReward",
                                                         "OnAdClick"};
    return VocabularyName(names, v);
}

}  // namespace VelSDK

namespace VelSDK::Ad {

const char* ToString(AdState v) {
    // None comes first, so the other names sit one place later than in a table without it.
    static constexpr std::array<const char*, 16> names = {"None",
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
    return VocabularyName(names, v);
}

const char* ToString(ADType v) {
    static constexpr std::array<const char*, 3> names = {"Banner", "Itt", "Reward"};
    return VocabularyName(names, v);
}

const char* ToString(TriggerAdState v) {
    static constexpr std::array<const char*, 3> names = {"None", "Show", "Hide"};
    return VocabularyName(names, v);
}

std::string FloatText(float value) {
    // The shortest text that reads back as the same float: no digits cut off.
    return engine::ShortestText(value);
}

}  // namespace VelSDK::Ad

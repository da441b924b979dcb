/*
 * Turns members of the analytics vocabulary enumerations into the words that event names are built
 * from. Each ToString overload hands its own table and the value to VocabularyName, which uses the
 * value's number as the index. The tables repeat the enumerations of the header in the same order,
 * so the two must be changed together.
 */
#include "sdk/analytics/Vocabulary.h"

#include <array>
#include <cstddef>

namespace VelSDK {

const char* ToString(EventType v) {
    // The length must match the number of words: an eighth word would not compile, but a missing
    // one would leave a null pointer that the range check lets through.
    static constexpr std::array<const char*, 7> kWords = {
        "InitSDK", "AD", "Firebase", "SelfAds", "FireMgr", "HttpDownload", "Other"};
    return VocabularyName(kWords, v);
}

const char* ToString(InitSDKEnum v) {
    static constexpr std::array<const char*, 6> kWords = {
        "All", "InitAppConfig", "InitSelfAds", "InitFirebase", "InitADMgr", "InitSDKFirst"};
    return VocabularyName(kWords, v);
}

const char* ToString(Result v) {
    // Result::TimeOut is 2 and gives "TimeOut"; a cast value of 4, or a negative one, which
    // becomes a huge size_t, gives "".
    static constexpr std::array<const char*, 4> kWords = {"Success", "Failed", "TimeOut",
                                                          "ConfigFileIsNull"};
    return VocabularyName(kWords, v);
}

const char* ToString(OtherEnum v) {
    static constexpr std::array<const char*, 3> kWords = {"Download", "ShareOther", "Rate"};
    return VocabularyName(kWords, v);
}

const char* ToString(HttpDownloadEnum v) {
    static constexpr std::array<const char*, 2> kWords = {"Success", "Failed"};
    return VocabularyName(kWords, v);
}

const char* ToString(FireMgrEnum v) {
    static constexpr std::array<const char*, 2> kWords = {"ReadFile", "SaveFile"};
    return VocabularyName(kWords, v);
}

const char* ToString(SelfAdsEnum v) {
    // Position alone pairs a word with its member, so a member inserted mid-enumeration without
    // its word here shifts the later names, and nothing fails to compile.
    static constexpr std::array<const char*, 13> kWords = {"ShowSelfAd",
                                                           "ShowMoreSelfAd",
                                                           "UpdateRemoteSelfAdsXMLData",
                                                           "GetSelfAdsXMLDataVersion",
                                                           "ParsingXMLData",
                                                           "DownloadRemoteData",
                                                           "ShowSelfAdReward",
                                                           "ShowSelfFullAd",
                                                           "ShowSelfFullCenterAd",
                                                           "ShowBannerSelfAdCanvas",
                                                           "ShowSelfAdBanner",
                                                           "ShowSelfAdIcon",
                                                           "Click"};
    return VocabularyName(kWords, v);
}

const char* ToString(FirebaseEnum v) {
    static constexpr std::array<const char*, 3> kWords = {"FetchData", "GetValue", "FetchComplete"};
    return VocabularyName(kWords, v);
}

}  // namespace VelSDK

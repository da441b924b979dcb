/*
 * Maps each vocabulary enumeration to its words through a table indexed by the enumerator's value.
 * VocabularyName does the lookup and bounds check for all of them, so a function here is only its
 * table. The order must match the enum in the header: nothing checks it, and a swapped pair would
 * send wrong event names without an error.
 */
#include "sdk/analytics/Vocabulary.h"

#include <array>
#include <cstddef>

namespace VelSDK {

const char* ToString(EventType v) {
    // Raise the array size together with the entries. A size larger than the list leaves null
    // pointers at the end, which the bounds check would let through.
    static constexpr std::array<const char*, 7> k = {
        "InitSDK", "AD", "Firebase", "SelfAds", "FireMgr", "HttpDownload", "Other"};
    return VocabularyName(k, v);
}

const char* ToString(InitSDKEnum v) {
    static constexpr std::array<const char*, 6> k = {
        "All", "InitAppConfig", "InitSelfAds", "InitFirebase", "InitADMgr", "InitSDKFirst"};
    return VocabularyName(k, v);
}

const char* ToString(Result v) {
    // "Success" and "Failed" are also words of HttpDownloadEnum, so only the words before them
    // tell such events apart.
    static constexpr std::array<const char*, 4> k = {"Success", "Failed", "TimeOut",
                                                     "ConfigFileIsNull"};
    return VocabularyName(k, v);
}

const char* ToString(OtherEnum v) {
    static constexpr std::array<const char*, 3> k = {"Download", "ShareOther", "Rate"};
    return VocabularyName(k, v);
}

const char* ToString(HttpDownloadEnum v) {
    static constexpr std::array<const char*, 2> k = {"Success", "Failed"};
    return VocabularyName(k, v);
}

const char* ToString(FireMgrEnum v) {
    static constexpr std::array<const char*, 2> k = {"ReadFile", "SaveFile"};
    return VocabularyName(k, v);
}

const char* ToString(SelfAdsEnum v) {
    // These words are long and use up the event name's length:
    // "SelfAds_UpdateRemoteSelfAdsXMLData" has 34 characters, so only 5 more fit, the next "_"
    // included, before the name is cut to 39.
    static constexpr std::array<const char*, 13> k = {"ShowSelfAd",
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
    return VocabularyName(k, v);
}

const char* ToString(FirebaseEnum v) {
    static constexpr std::array<const char*, 3> k = {"FetchData", "GetValue", "FetchComplete"};
    return VocabularyName(k, v);
}

}  // namespace VelSDK

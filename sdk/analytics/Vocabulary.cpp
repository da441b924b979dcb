#include "sdk/analytics/Vocabulary.h"

#include <array>
#include <cstddef>

namespace VelSDK {

namespace {
template <size_t N, class E>
const char* Name(const std::array<const char*, N>& names, E v) {
    auto i = static_cast<size_t>(v);
    return i < N ? names[i] : "";
}
}  // namespace

const char* ToString(EventType v) {
    static constexpr std::array<const char*, 7> k = {
        "InitSDK", "AD", "Firebase", "SelfAds", "FireMgr", "HttpDownload", "Other"};
    return Name(k, v);
}

const char* ToString(InitSDKEnum v) {
    static constexpr std::array<const char*, 6> k = {
        "All", "InitAppConfig", "InitSelfAds", "InitFirebase", "InitADMgr", "InitSDKFirst"};
    return Name(k, v);
}

const char* ToString(Result v) {
    static constexpr std::array<const char*, 4> k = {"Success", "Failed", "TimeOut",
                                                     "ConfigFileIsNull"};
    return Name(k, v);
}

const char* ToString(OtherEnum v) {
    static constexpr std::array<const char*, 3> k = {"Download", "ShareOther", "Rate"};
    return Name(k, v);
}

const char* ToString(HttpDownloadEnum v) {
    static constexpr std::array<const char*, 2> k = {"Success", "Failed"};
    return Name(k, v);
}

const char* ToString(FireMgrEnum v) {
    static constexpr std::array<const char*, 2> k = {"ReadFile", "SaveFile"};
    return Name(k, v);
}

const char* ToString(SelfAdsEnum v) {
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
    return Name(k, v);
}

const char* ToString(FirebaseEnum v) {
    static constexpr std::array<const char*, 3> k = {"FetchData", "GetValue", "FetchComplete"};
    return Name(k, v);
}

}  // namespace VelSDK

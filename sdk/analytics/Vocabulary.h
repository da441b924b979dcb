// The words of analytics event names. The member names are the words (and log text); the
// values are numbered from 0 in this order.
#pragma once

#include <array>
#include <cstddef>

namespace VelSDK {

// The name of `v` in a table of member names in value order; "" for a value outside it.
template <size_t N, class E>
const char* VocabularyName(const std::array<const char*, N>& names, E v) {
    auto i = static_cast<size_t>(v);
    return i < N ? names[i] : "";
}

enum class EventType { InitSDK, AD, Firebase, SelfAds, FireMgr, HttpDownload, Other };
enum class InitSDKEnum { All, InitAppConfig, InitSelfAds, InitFirebase, InitADMgr, InitSDKFirst };
enum class Result { Success, Failed, TimeOut, ConfigFileIsNull };
enum class OtherEnum { Download, ShareOther, Rate };
enum class HttpDownloadEnum { Success, Failed };
enum class FireMgrEnum { ReadFile, SaveFile };
enum class SelfAdsEnum {
    ShowSelfAd,
    ShowMoreSelfAd,
    UpdateRemoteSelfAdsXMLData,
    GetSelfAdsXMLDataVersion,
    ParsingXMLData,
    DownloadRemoteData,
    ShowSelfAdReward,
    ShowSelfFullAd,
    ShowSelfFullCenterAd,
    ShowBannerSelfAdCanvas,
    ShowSelfAdBanner,
    ShowSelfAdIcon,
    Click
};
enum class FirebaseEnum { FetchData, GetValue, FetchComplete };

// The member's name ("InitSDK"); "" for a value outside the enumeration.
const char* ToString(EventType v);
const char* ToString(InitSDKEnum v);
const char* ToString(Result v);
const char* ToString(OtherEnum v);
const char* ToString(HttpDownloadEnum v);
const char* ToString(FireMgrEnum v);
const char* ToString(SelfAdsEnum v);
const char* ToString(FirebaseEnum v);

}  // namespace VelSDK

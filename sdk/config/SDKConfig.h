// The SDK's configuration: every ad unit identifier (release "r_" and test "t_"), the two
// links, the package names and the ad switches. SDKConfig holds the SDK's defaults; the game's
// subclass overrides some settings with storage of its own. Selectors pick the test or the
// release identifier by IsTest, reading both through the virtual getters.
//
// Identifiers of the sandbox ad network (and defaults of the settings that supply them):
//   sample (test) units: "sandbox-app~0000000000/<format>", format banner, interstitial or
//     rewarded; always filled with labelled test creatives;
//   live units: "sandbox-pub~<10-digit publisher>/<10-digit unit>".
// Sample identifiers and links come from the settings (adnet_sample_*_id, sdk_privacy_url,
// sdk_service_link; see platform/settings/Settings.h).
//
//   auto& config = VelSDK::Config::SDKConfig::Instance();
//   std::optional<std::string> unit = config.BannerID1();  // null: no ad unit
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sdk/config/AdLayout.h"

namespace VelSDK::Config {

// An identifier or a link; null means unset.
using Text = std::optional<std::string>;

// Default identifiers of the sandbox ad network's sample units.
inline constexpr const char* kSampleBannerID = "sandbox-app~0000000000/banner";
inline constexpr const char* kSampleInterstitialID = "sandbox-app~0000000000/interstitial";
inline constexpr const char* kSampleRewardedID = "sandbox-app~0000000000/rewarded";

class SDKConfig {
  public:
    using Factory = std::function<std::unique_ptr<SDKConfig>()>;

    SDKConfig();
    virtual ~SDKConfig() = default;

    // The process-wide configuration, made on first use by the registered factory (the game's
    // SDKConfigImp); without one, a plain SDKConfig (logged as an error). Lives until the end of
    // the process: references to it stay valid across Reset.
    static SDKConfig& Instance();
    // Gives the process-wide configuration its fresh values again (release mode), in place.
    static void Reset();
    // The game registers how its configuration is made, before the SDK starts.
    static void SetFactory(Factory factory);

    // Settings, getter then setter, in this order.
    virtual bool IsTest() const { return IsTest_; }
    virtual void SetIsTest(bool value) { IsTest_ = value; }
    virtual Text Url_Privacy() const { return Url_Privacy_; }
    virtual void SetUrl_Privacy(Text value) { Url_Privacy_ = std::move(value); }
    virtual Text ServiceLink() const { return ServiceLink_; }
    virtual void SetServiceLink(Text value) { ServiceLink_ = std::move(value); }
    virtual Text r_BannerID1() const { return r_BannerID1_; }
    virtual void Set_r_BannerID1(Text value) { r_BannerID1_ = std::move(value); }
    virtual Text r_BannerID2() const { return r_BannerID2_; }
    virtual void Set_r_BannerID2(Text value) { r_BannerID2_ = std::move(value); }
    virtual Text r_BannerID3() const { return r_BannerID3_; }
    virtual void Set_r_BannerID3(Text value) { r_BannerID3_ = std::move(value); }
    virtual Text r_BannerID2_1() const { return r_BannerID2_1_; }
    virtual void Set_r_BannerID2_1(Text value) { r_BannerID2_1_ = std::move(value); }
    virtual Text r_BannerID2_2() const { return r_BannerID2_2_; }
    virtual void Set_r_BannerID2_2(Text value) { r_BannerID2_2_ = std::move(value); }
    virtual Text r_BannerID2_3() const { return r_BannerID2_3_; }
    virtual void Set_r_BannerID2_3(Text value) { r_BannerID2_3_ = std::move(value); }
    virtual Text r_InterstitialAdID1() const { return r_InterstitialAdID1_; }
    virtual void Set_r_InterstitialAdID1(Text value) { r_InterstitialAdID1_ = std::move(value); }
    virtual Text r_InterstitialAdID2() const { return r_InterstitialAdID2_; }
    virtual void Set_r_InterstitialAdID2(Text value) { r_InterstitialAdID2_ = std::move(value); }
    virtual Text r_InterstitialAdID3() const { return r_InterstitialAdID3_; }
    virtual void Set_r_InterstitialAdID3(Text value) { r_InterstitialAdID3_ = std::move(value); }
    virtual Text r_RewardedAdID1() const { return r_RewardedAdID1_; }
    virtual void Set_r_RewardedAdID1(Text value) { r_RewardedAdID1_ = std::move(value); }
    virtual Text r_RewardedAdID2() const { return r_RewardedAdID2_; }
    virtual void Set_r_RewardedAdID2(Text value) { r_RewardedAdID2_ = std::move(value); }
    virtual Text r_RewardedAdID3() const { return r_RewardedAdID3_; }
    virtual void Set_r_RewardedAdID3(Text value) { r_RewardedAdID3_ = std::move(value); }
    virtual Text r_SelfAds_BannerID() const { return r_SelfAds_BannerID_; }
    virtual void Set_r_SelfAds_BannerID(Text value) { r_SelfAds_BannerID_ = std::move(value); }
    virtual Text r_SelfAds_InterstitialAdID() const { return r_SelfAds_InterstitialAdID_; }
    virtual void Set_r_SelfAds_InterstitialAdID(Text value) {
        r_SelfAds_InterstitialAdID_ = std::move(value);
    }
    virtual Text r_SelfAds_RewardAdID() const { return r_SelfAds_RewardAdID_; }
    virtual void Set_r_SelfAds_RewardAdID(Text value) { r_SelfAds_RewardAdID_ = std::move(value); }
    virtual Text r_PackageName() const { return r_PackageName_; }
    virtual void Set_r_PackageName(Text value) { r_PackageName_ = std::move(value); }
    virtual Text t_BannerID1() const { return t_BannerID1_; }
    virtual void Set_t_BannerID1(Text value) { t_BannerID1_ = std::move(value); }
    virtual Text t_BannerID2() const { return t_BannerID2_; }
    virtual void Set_t_BannerID2(Text value) { t_BannerID2_ = std::move(value); }
    virtual Text t_BannerID3() const { return t_BannerID3_; }
    virtual void Set_t_BannerID3(Text value) { t_BannerID3_ = std::move(value); }
    virtual Text t_BannerID2_1() const { return t_BannerID2_1_; }
    virtual void Set_t_BannerID2_1(Text value) { t_BannerID2_1_ = std::move(value); }
    virtual Text t_BannerID2_2() const { return t_BannerID2_2_; }
    virtual void Set_t_BannerID2_2(Text value) { t_BannerID2_2_ = std::move(value); }
    virtual Text t_BannerID2_3() const { return t_BannerID2_3_; }
    virtual void Set_t_BannerID2_3(Text value) { t_BannerID2_3_ = std::move(value); }
    virtual Text t_InterstitialAdID1() const { return t_InterstitialAdID1_; }
    virtual void Set_t_InterstitialAdID1(Text value) { t_InterstitialAdID1_ = std::move(value); }
    virtual Text t_InterstitialAdID2() const { return t_InterstitialAdID2_; }
    virtual void Set_t_InterstitialAdID2(Text value) { t_InterstitialAdID2_ = std::move(value); }
    virtual Text t_InterstitialAdID3() const { return t_InterstitialAdID3_; }
    virtual void Set_t_InterstitialAdID3(Text value) { t_InterstitialAdID3_ = std::move(value); }
    virtual Text t_RewardedAdID1() const { return t_RewardedAdID1_; }
    virtual void Set_t_RewardedAdID1(Text value) { t_RewardedAdID1_ = std::move(value); }
    virtual Text t_RewardedAdID2() const { return t_RewardedAdID2_; }
    virtual void Set_t_RewardedAdID2(Text value) { t_RewardedAdID2_ = std::move(value); }
    virtual Text t_RewardedAdID3() const { return t_RewardedAdID3_; }
    virtual void Set_t_RewardedAdID3(Text value) { t_RewardedAdID3_ = std::move(value); }
    virtual Text t_SelfAds_BannerID() const { return t_SelfAds_BannerID_; }
    virtual void Set_t_SelfAds_BannerID(Text value) { t_SelfAds_BannerID_ = std::move(value); }
    virtual Text t_SelfAds_InterstitialAdID() const { return t_SelfAds_InterstitialAdID_; }
    virtual void Set_t_SelfAds_InterstitialAdID(Text value) {
        t_SelfAds_InterstitialAdID_ = std::move(value);
    }
    virtual Text t_SelfAds_RewardAdID() const { return t_SelfAds_RewardAdID_; }
    virtual void Set_t_SelfAds_RewardAdID(Text value) { t_SelfAds_RewardAdID_ = std::move(value); }
    virtual Text t_PackageName() const { return t_PackageName_; }
    virtual void Set_t_PackageName(Text value) { t_PackageName_ = std::move(value); }
    virtual bool IsBannerLoadedShow() const { return IsBannerLoadedShow_; }
    virtual void SetIsBannerLoadedShow(bool value) { IsBannerLoadedShow_ = value; }
    virtual bool IsBannerLoadedShow_2() const { return IsBannerLoadedShow_2_; }
    virtual void SetIsBannerLoadedShow_2(bool value) { IsBannerLoadedShow_2_ = value; }
    virtual AdSize BannerSize() const { return BannerSize_; }
    virtual void SetBannerSize(AdSize value) { BannerSize_ = value; }
    virtual AdSize BannerSize_2() const { return BannerSize_2_; }
    virtual void SetBannerSize_2(AdSize value) { BannerSize_2_ = value; }
    virtual AdPosition BannerAdPosition() const { return BannerAdPosition_; }
    virtual void SetBannerAdPosition(AdPosition value) { BannerAdPosition_ = value; }
    virtual AdPosition BannerAdPosition_2() const { return BannerAdPosition_2_; }
    virtual void SetBannerAdPosition_2(AdPosition value) { BannerAdPosition_2_ = value; }
    virtual bool IsLoadReward_AtStartGame() const { return IsLoadReward_AtStartGame_; }
    virtual void SetIsLoadReward_AtStartGame(bool value) { IsLoadReward_AtStartGame_ = value; }
    virtual bool IsLoadReward_AtClose() const { return IsLoadReward_AtClose_; }
    virtual void SetIsLoadReward_AtClose(bool value) { IsLoadReward_AtClose_ = value; }
    virtual bool IsLoadBanner_AtStartGame() const { return IsLoadBanner_AtStartGame_; }
    virtual void SetIsLoadBanner_AtStartGame(bool value) { IsLoadBanner_AtStartGame_ = value; }
    virtual bool IsLoadBanner_AtStartGame_2() const { return IsLoadBanner_AtStartGame_2_; }
    virtual void SetIsLoadBanner_AtStartGame_2(bool value) { IsLoadBanner_AtStartGame_2_ = value; }
    virtual bool IsLoadInterstitial_AtStartGame() const { return IsLoadInterstitial_AtStartGame_; }
    virtual void SetIsLoadInterstitial_AtStartGame(bool value) {
        IsLoadInterstitial_AtStartGame_ = value;
    }
    virtual bool IsLoadInterstitial_AtClose() const { return IsLoadInterstitial_AtClose_; }
    virtual void SetIsLoadInterstitial_AtClose(bool value) { IsLoadInterstitial_AtClose_ = value; }

    // Selectors: the test identifier when IsTest() is true, else the release one.
    Text BannerID1() const;
    Text BannerID2() const;
    Text BannerID3() const;
    Text BannerID2_1() const;
    Text BannerID2_2() const;
    Text BannerID2_3() const;
    Text InterstitialAdID1() const;
    Text InterstitialAdID2() const;
    Text InterstitialAdID3() const;
    Text RewardedAdID1() const;
    Text RewardedAdID2() const;
    Text RewardedAdID3() const;
    Text SelfAds_BannerID() const;
    Text SelfAds_InterstitialAdID() const;
    Text SelfAds_RewardedAdID() const;
    Text PackageName() const;

  protected:
    SDKConfig(const SDKConfig&) = default;
    SDKConfig& operator=(const SDKConfig&) = default;
    // Takes every setting of `fresh`, an object of the same class (Reset in place). A subclass
    // with storage of its own overrides it to copy that storage too.
    virtual void AssignFrom(const SDKConfig& fresh) { *this = fresh; }

  private:
    static std::unique_ptr<SDKConfig> instance;

    bool IsTest_;
    Text Url_Privacy_;
    Text ServiceLink_;
    Text r_BannerID1_;
    Text r_BannerID2_;
    Text r_BannerID3_;
    Text r_BannerID2_1_;
    Text r_BannerID2_2_;
    Text r_BannerID2_3_;
    Text r_InterstitialAdID1_;
    Text r_InterstitialAdID2_;
    Text r_InterstitialAdID3_;
    Text r_RewardedAdID1_;
    Text r_RewardedAdID2_;
    Text r_RewardedAdID3_;
    Text r_SelfAds_BannerID_;
    Text r_SelfAds_InterstitialAdID_;
    Text r_SelfAds_RewardAdID_;
    Text r_PackageName_;
    Text t_BannerID1_;
    Text t_BannerID2_;
    Text t_BannerID3_;
    Text t_BannerID2_1_;
    Text t_BannerID2_2_;
    Text t_BannerID2_3_;
    Text t_InterstitialAdID1_;
    Text t_InterstitialAdID2_;
    Text t_InterstitialAdID3_;
    Text t_RewardedAdID1_;
    Text t_RewardedAdID2_;
    Text t_RewardedAdID3_;
    Text t_SelfAds_BannerID_;
    Text t_SelfAds_InterstitialAdID_;
    Text t_SelfAds_RewardAdID_;
    Text t_PackageName_;
    bool IsBannerLoadedShow_;
    bool IsBannerLoadedShow_2_;
    AdSize BannerSize_;
    AdSize BannerSize_2_;
    AdPosition BannerAdPosition_;
    AdPosition BannerAdPosition_2_;
    bool IsLoadReward_AtStartGame_;
    bool IsLoadReward_AtClose_;
    bool IsLoadBanner_AtStartGame_;
    bool IsLoadBanner_AtStartGame_2_;
    bool IsLoadInterstitial_AtStartGame_;
    bool IsLoadInterstitial_AtClose_;
};

}  // namespace VelSDK::Config

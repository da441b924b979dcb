// The game's configuration: its live ad unit identifiers, its privacy page (also its terms
// link), its package, and its own ad switches, each overriding the SDK's default with storage
// of its own. Live identifiers and the privacy address come from the settings
// (adnet_live_*_id, game_privacy_url; see platform/settings/Settings.h).
#pragma once

#include "sdk/config/SDKConfig.h"

// Defaults of the game's live unit identifiers on the sandbox ad network.
inline constexpr const char* kLiveBannerID = "sandbox-pub~4817203956/1000000001";
inline constexpr const char* kLiveInterstitialID = "sandbox-pub~4817203956/1000000002";
inline constexpr const char* kLiveRewardedID = "sandbox-pub~4817203956/1000000003";

class SDKConfigImp : public VelSDK::Config::SDKConfig {
  public:
    SDKConfigImp();

    using Text = VelSDK::Config::Text;

    Text Url_Privacy() const override { return Url_Privacy_; }
    void SetUrl_Privacy(Text value) override { Url_Privacy_ = std::move(value); }
    Text ServiceLink() const override { return ServiceLink_; }
    void SetServiceLink(Text value) override { ServiceLink_ = std::move(value); }
    Text r_BannerID1() const override { return r_BannerID1_; }
    void Set_r_BannerID1(Text value) override { r_BannerID1_ = std::move(value); }
    Text r_BannerID2_1() const override { return r_BannerID2_1_; }
    void Set_r_BannerID2_1(Text value) override { r_BannerID2_1_ = std::move(value); }
    Text r_InterstitialAdID1() const override { return r_InterstitialAdID1_; }
    void Set_r_InterstitialAdID1(Text value) override { r_InterstitialAdID1_ = std::move(value); }
    Text r_RewardedAdID1() const override { return r_RewardedAdID1_; }
    void Set_r_RewardedAdID1(Text value) override { r_RewardedAdID1_ = std::move(value); }
    Text r_PackageName() const override { return r_PackageName_; }
    void Set_r_PackageName(Text value) override { r_PackageName_ = std::move(value); }
    bool IsBannerLoadedShow_2() const override { return IsBannerLoadedShow_2_; }
    void SetIsBannerLoadedShow_2(bool value) override { IsBannerLoadedShow_2_ = value; }
    bool IsLoadReward_AtStartGame() const override { return IsLoadReward_AtStartGame_; }
    void SetIsLoadReward_AtStartGame(bool value) override { IsLoadReward_AtStartGame_ = value; }
    bool IsLoadReward_AtClose() const override { return IsLoadReward_AtClose_; }
    void SetIsLoadReward_AtClose(bool value) override { IsLoadReward_AtClose_ = value; }
    bool IsLoadBanner_AtStartGame() const override { return IsLoadBanner_AtStartGame_; }
    void SetIsLoadBanner_AtStartGame(bool value) override { IsLoadBanner_AtStartGame_ = value; }

  protected:
    void AssignFrom(const VelSDK::Config::SDKConfig& fresh) override {
        *this = static_cast<const SDKConfigImp&>(fresh);
    }

  private:
    Text Url_Privacy_;
    Text ServiceLink_;
    Text r_BannerID1_;
    Text r_BannerID2_1_;  // never assigned: the second banner has no network unit
    Text r_InterstitialAdID1_;
    Text r_RewardedAdID1_;
    Text r_PackageName_;
    bool IsBannerLoadedShow_2_ = false;
    bool IsLoadReward_AtStartGame_ = false;
    bool IsLoadReward_AtClose_ = false;
    bool IsLoadBanner_AtStartGame_ = true;
};

// Makes SDKConfig::Instance create an SDKConfigImp. The game calls it once at start-up.
void RegisterSDKConfigImp();

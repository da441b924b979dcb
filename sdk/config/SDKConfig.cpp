/*
 * Builds the process-wide configuration and picks the test or release identifiers from it.
 * Instance() makes the object on first use through the registered factory, or as a plain SDKConfig
 * when there is none or it returns null. The constructor fills in the defaults, partly from the
 * platform settings. Reset() makes a fresh object and copies its values into the current one, or
 * replaces that one when the class differs. A factory therefore has to be registered before the
 * first Instance() call to take effect without a Reset().
 */
#include "sdk/config/SDKConfig.h"

#include <typeinfo>
#include <vector>

#include "engine/Log.h"
#include "platform/settings/Settings.h"

namespace VelSDK::Config {

namespace {

// A function-local static is constructed on first use, so SetFactory also works when called from
// another file's static initializer.
SDKConfig::Factory& RegisteredFactory() {
    static SDKConfig::Factory factory;
    return factory;
}

std::unique_ptr<SDKConfig> Make() {
    if (auto& factory = RegisteredFactory()) {
        if (auto made = factory()) return made;
        engine::Log::Error("VelSDK: the configuration factory made nothing; using SDKConfig");
    } else {
        // Another package name and sample identifiers: not a configuration to ship with.
        engine::Log::Error(
            "VelSDK: no game configuration (SDKConfigImp) registered; using SDKConfig defaults");
    }
    return std::make_unique<SDKConfig>();
}

}  // namespace

std::unique_ptr<SDKConfig> SDKConfig::instance;

SDKConfig::SDKConfig() {
    // The settings are read only here, so a later change to them reaches the configuration through
    // a Reset(), not by itself.
    const platform::Settings& s = platform::Settings::current();
    std::string banner = s.GetString("adnet_sample_banner_id", kSampleBannerID);
    std::string interstitial = s.GetString("adnet_sample_interstitial_id", kSampleInterstitialID);
    std::string rewarded = s.GetString("adnet_sample_rewarded_id", kSampleRewardedID);

    // The switches have no initializers in the class, so a new one must be given a value in this
    // constructor or it stays indeterminate.
    IsTest_ = false;
    Url_Privacy_ = s.GetString("sdk_privacy_url", "https://sandbox-ads.example/privacy");
    ServiceLink_ = s.GetString("sdk_service_link", "https://sandbox-ads.example/terms");
    // Only the first release slot of each format is filled; the others stay null. With the
    // defaults, BannerID2() is thus null in release mode but the sample banner in test mode.
    r_BannerID1_ = banner;
    r_InterstitialAdID1_ = interstitial;
    r_RewardedAdID1_ = rewarded;
    r_SelfAds_BannerID_ = "SelfAd_Banner";
    r_SelfAds_InterstitialAdID_ = "SelfAd_Inters";
    r_SelfAds_RewardAdID_ = "SelfAd_Reward";
    r_PackageName_ = "com.tallowby.strike.tw";
    t_BannerID1_ = t_BannerID2_ = t_BannerID3_ = banner;
    t_BannerID2_1_ = t_BannerID2_2_ = t_BannerID2_3_ = banner;
    t_InterstitialAdID1_ = t_InterstitialAdID2_ = t_InterstitialAdID3_ = interstitial;
    t_RewardedAdID1_ = t_RewardedAdID2_ = t_RewardedAdID3_ = rewarded;
    t_SelfAds_BannerID_ = "SelfAd_Banner";
    t_SelfAds_InterstitialAdID_ = "SelfAd_Inters";
    t_SelfAds_RewardAdID_ = "SelfAd_Reward";
    t_PackageName_ = "com.test.sdktools.test";
    IsBannerLoadedShow_ = true;
    IsBannerLoadedShow_2_ = false;
    BannerSize_ = kAdSizeBanner;
    BannerSize_2_ = kAdSizeMediumRectangle;
    BannerAdPosition_ = AdPosition::Bottom;
    BannerAdPosition_2_ = AdPosition::Top;
    IsLoadReward_AtStartGame_ = true;
    IsLoadReward_AtClose_ = true;
    IsLoadBanner_AtStartGame_ = true;
    IsLoadBanner_AtStartGame_2_ = true;
    IsLoadInterstitial_AtStartGame_ = true;
    IsLoadInterstitial_AtClose_ = true;
}

SDKConfig& SDKConfig::Instance() {
    if (!instance) instance = Make();
    return *instance;
}

// When no configuration exists yet, this simply installs the fresh one.
void SDKConfig::Reset() {
    std::unique_ptr<SDKConfig> fresh = Make();
    // Plain pointers: typeid of a call's result would run the call (compilers warn of it).
    const SDKConfig* current = instance.get();
    const SDKConfig* made = fresh.get();
    // SDKConfig has virtual functions, so typeid compares the classes of the objects themselves,
    // not of the pointers. Only equal classes may be assigned in place, since AssignFrom expects
    // an object of its own class.
    if (current && typeid(*current) == typeid(*made)) {
        instance->AssignFrom(*fresh);
        return;
    }
    // Another class now (a factory registered since): earlier holders keep a live object.
    static std::vector<std::unique_ptr<SDKConfig>> retired;
    // A reference obtained earlier still points to the retired object and keeps its old values;
    // only a new Instance() call returns the replacement.
    if (instance) retired.push_back(std::move(instance));
    instance = std::move(fresh);
}

// Leaves an existing configuration untouched; the factory is next used by Reset(), or by
// Instance() if nothing has been made yet.
void SDKConfig::SetFactory(Factory factory) {
    RegisteredFactory() = std::move(factory);
}

// The mode and the identifier both come from virtual getters at each call, so a subclass's
// overrides count and SetIsTest takes effect at once. A null identifier is passed on as it is,
// with no fallback to the other mode.
Text SDKConfig::BannerID1() const {
    return IsTest() ? t_BannerID1() : r_BannerID1();
}
Text SDKConfig::BannerID2() const {
    return IsTest() ? t_BannerID2() : r_BannerID2();
}
Text SDKConfig::BannerID3() const {
    return IsTest() ? t_BannerID3() : r_BannerID3();
}
Text SDKConfig::BannerID2_1() const {
    return IsTest() ? t_BannerID2_1() : r_BannerID2_1();
}
Text SDKConfig::BannerID2_2() const {
    return IsTest() ? t_BannerID2_2() : r_BannerID2_2();
}
Text SDKConfig::BannerID2_3() const {
    return IsTest() ? t_BannerID2_3() : r_BannerID2_3();
}
Text SDKConfig::InterstitialAdID1() const {
    return IsTest() ? t_InterstitialAdID1() : r_InterstitialAdID1();
}
Text SDKConfig::InterstitialAdID2() const {
    return IsTest() ? t_InterstitialAdID2() : r_InterstitialAdID2();
}
Text SDKConfig::InterstitialAdID3() const {
    return IsTest() ? t_InterstitialAdID3() : r_InterstitialAdID3();
}
Text SDKConfig::RewardedAdID1() const {
    return IsTest() ? t_RewardedAdID1() : r_RewardedAdID1();
}
Text SDKConfig::RewardedAdID2() const {
    return IsTest() ? t_RewardedAdID2() : r_RewardedAdID2();
}
Text SDKConfig::RewardedAdID3() const {
    return IsTest() ? t_RewardedAdID3() : r_RewardedAdID3();
}
Text SDKConfig::SelfAds_BannerID() const {
    return IsTest() ? t_SelfAds_BannerID() : r_SelfAds_BannerID();
}
Text SDKConfig::SelfAds_InterstitialAdID() const {
    return IsTest() ? t_SelfAds_InterstitialAdID() : r_SelfAds_InterstitialAdID();
}
Text SDKConfig::SelfAds_RewardedAdID() const {
    return IsTest() ? t_SelfAds_RewardAdID() : r_SelfAds_RewardAdID();
}
Text SDKConfig::PackageName() const {
    return IsTest() ? t_PackageName() : r_PackageName();
}

}  // namespace VelSDK::Config

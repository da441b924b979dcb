// [SDK][Config] the SDK's configuration defaults, selectors and the process-wide instance.
#include "sdk/config/SDKConfig.h"
#include "tests/sdk/SdkTestWorld.h"

namespace {

using VelSDK::Config::AdPosition;
using VelSDK::Config::SDKConfig;
using VelSDK::Config::Text;

class SDKConfigTest : public sdktest::SdkTest {};

// The selectors ask IsTest() on each call, so changing `test` on one live object switches its
// answers without any reset.
TEST_F(SDKConfigTest, SelectorsFollowIsTestThroughTheVirtualGetters) {
    // A subclass that overrides one release identifier and the switch itself.
    class Override : public SDKConfig {
      public:
        bool IsTest() const override { return test; }
        // Only the release side of slot 2 is replaced. BannerID2() gives "mine" while `test` is
        // false and the sandbox banner once it is true.
        Text r_BannerID2() const override { return std::string("mine"); }
        bool test = false;
    } config;

    EXPECT_EQ(config.BannerID1(), "sandbox-app~0000000000/banner");
    EXPECT_EQ(config.BannerID2(), "mine");
    // A release slot with no identifier answers std::nullopt, not an empty string.
    EXPECT_EQ(config.BannerID3(), std::nullopt);
    EXPECT_EQ(config.InterstitialAdID1(), "sandbox-app~0000000000/interstitial");
    EXPECT_EQ(config.RewardedAdID2(), std::nullopt);
    EXPECT_EQ(config.PackageName(), "com.tallowby.strike.tw");
    // From here the slots that were empty or overridden in release mode all give the sample
    // identifiers, and the package name changes too.
    config.test = true;
    EXPECT_EQ(config.BannerID2(), "sandbox-app~0000000000/banner");
    EXPECT_EQ(config.BannerID2_3(), "sandbox-app~0000000000/banner");
    EXPECT_EQ(config.InterstitialAdID3(), "sandbox-app~0000000000/interstitial");
    EXPECT_EQ(config.RewardedAdID3(), "sandbox-app~0000000000/rewarded");
    EXPECT_EQ(config.PackageName(), "com.test.sdktools.test");
    for (bool test : {false, true}) {
        config.test = test;
        EXPECT_EQ(config.SelfAds_BannerID(), "SelfAd_Banner");
        EXPECT_EQ(config.SelfAds_InterstitialAdID(), "SelfAd_Inters");
        EXPECT_EQ(config.SelfAds_RewardedAdID(), "SelfAd_Reward");
    }
    // The loop above ended with `test` true, so these defaults are read in test mode.
    EXPECT_EQ(config.BannerSize(), VelSDK::Config::kAdSizeBanner);
    EXPECT_EQ(config.BannerSize_2(), VelSDK::Config::kAdSizeMediumRectangle);
    EXPECT_EQ(config.BannerAdPosition(), AdPosition::Bottom);
    EXPECT_EQ(config.BannerAdPosition_2(), AdPosition::Top);
    EXPECT_FALSE(config.IsBannerLoadedShow_2());
    EXPECT_TRUE(config.IsLoadReward_AtClose());
}

TEST_F(SDKConfigTest, SampleIdentifiersAndLinksComeFromTheSettings) {
    world.dir().Write("data/settings.json",
                      R"({"adnet_sample_banner_id": "sandbox-app~0000000001/banner",
                          "sdk_privacy_url": "https://privacy.example/p"})");
    // The settings file is written before the restart, so the new engine starts with it in place.
    world.Restart();
    SDKConfig config;
    // One sample banner setting feeds both a release getter and a test getter. The terms link is
    // not in the file and keeps its default.
    EXPECT_EQ(config.r_BannerID1(), "sandbox-app~0000000001/banner");
    EXPECT_EQ(config.t_BannerID3(), "sandbox-app~0000000001/banner");
    EXPECT_EQ(config.Url_Privacy(), "https://privacy.example/p");
    EXPECT_EQ(config.ServiceLink(), "https://sandbox-ads.example/terms");
}

TEST_F(SDKConfigTest, WithoutAGameFactoryInstanceIsAPlainConfigLoggedAsAnError) {
    engine::LogCapture log;
    // The capture is opened first because Reset() itself has to log the error, before Instance()
    // is called.
    SDKConfig::Reset();
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "no game configuration"), 1U);
    EXPECT_EQ(SDKConfig::Instance().PackageName(), "com.tallowby.strike.tw");
}

TEST_F(SDKConfigTest, ResetDropsTestModeInPlaceSoEarlierReferencesStayValid) {
    SDKConfig::Reset();
    SDKConfig& first = SDKConfig::Instance();
    EXPECT_EQ(&SDKConfig::Instance(), &first);
    first.SetIsTest(true);
    // This changes a release value while test mode is on. After the reset the default package name
    // must be back, which shows that set values are dropped along with the switch.
    first.Set_r_PackageName(std::string("changed"));
    EXPECT_EQ(SDKConfig::Instance().BannerID2(), "sandbox-app~0000000000/banner");
    SDKConfig::Reset();
    // The address must be the same as before, so code that holds a reference sees the defaults
    // through it.
    EXPECT_EQ(&SDKConfig::Instance(), &first);
    EXPECT_FALSE(first.IsTest());
    EXPECT_EQ(first.BannerID2(), std::nullopt);
    EXPECT_EQ(first.PackageName(), "com.tallowby.strike.tw");
}

}  // namespace

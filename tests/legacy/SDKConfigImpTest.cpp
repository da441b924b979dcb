// [Legacy][Config] the game's configuration over the SDK's defaults.
#include <cstdlib>

#include <gtest/gtest.h>

#include "legacy/SDKConfigImp.h"
#include "tests/support/TestWorld.h"

namespace {

using VelSDK::Config::SDKConfig;

class SDKConfigImpTest : public ::testing::Test {
  protected:
    SDKConfigImpTest() {
        RegisterSDKConfigImp();
        SDKConfig::Reset();
    }
    testsupport::TestWorld world;
};

TEST_F(SDKConfigImpTest, ReleaseModeUsesTheGamesOwnValuesOverTheDefaults) {
    SDKConfig& config = SDKConfig::Instance();
    ASSERT_NE(dynamic_cast<SDKConfigImp*>(&config), nullptr);
    EXPECT_FALSE(config.IsTest());
    EXPECT_EQ(config.BannerID1(), kLiveBannerID);
    EXPECT_EQ(config.InterstitialAdID1(), kLiveInterstitialID);
    EXPECT_EQ(config.RewardedAdID1(), kLiveRewardedID);
    EXPECT_EQ(config.InterstitialAdID2(), std::nullopt);
    // The second banner has no network unit in release mode.
    EXPECT_EQ(config.BannerID2_1(), std::nullopt);
    EXPECT_EQ(config.BannerID2_2(), std::nullopt);
    EXPECT_EQ(config.BannerID2_3(), std::nullopt);
    // Own storage wins even where its value is false and the SDK's default is true.
    EXPECT_FALSE(config.IsLoadReward_AtStartGame());
    EXPECT_FALSE(config.IsLoadReward_AtClose());
    EXPECT_TRUE(config.IsLoadInterstitial_AtClose());  // inherited
    EXPECT_EQ(config.PackageName(), "com.tallowby.arrow.tw");
    EXPECT_EQ(config.ServiceLink(), config.Url_Privacy());
    EXPECT_EQ(config.Url_Privacy(), "https://tallowby.example/privacy");
}

TEST_F(SDKConfigImpTest, TestModeHasThreeSampleUnitsPerListAndTheTestPackage) {
    SDKConfig& config = SDKConfig::Instance();
    config.SetIsTest(true);
    for (const auto& id : {config.BannerID1(), config.BannerID2(), config.BannerID3(),
                           config.BannerID2_1(), config.BannerID2_2(), config.BannerID2_3()})
        EXPECT_EQ(id, VelSDK::Config::kSampleBannerID);
    EXPECT_EQ(config.RewardedAdID3(), VelSDK::Config::kSampleRewardedID);
    EXPECT_EQ(config.PackageName(), "com.test.sdktools.test");
    EXPECT_EQ(config.SelfAds_RewardedAdID(), "SelfAd_Reward");

    // An overridden setter writes the game's own storage, which the selector reads.
    config.Set_r_BannerID2_1(std::string("set later"));
    config.SetIsTest(false);
    EXPECT_EQ(config.BannerID2_1(), "set later");
    SDKConfig::Reset();
    // In place: the reference taken before Reset reads the fresh game values.
    EXPECT_EQ(&SDKConfig::Instance(), &config);
    EXPECT_FALSE(config.IsTest());
    EXPECT_EQ(config.BannerID2_1(), std::nullopt);
    EXPECT_EQ(config.PackageName(), "com.tallowby.arrow.tw");
    ASSERT_NE(dynamic_cast<SDKConfigImp*>(&config), nullptr);
}

TEST_F(SDKConfigImpTest, LiveIdentifiersAndThePrivacyPageComeFromTheSettings) {
    setenv("ARROW_ADNET_LIVE_BANNER_ID", "sandbox-pub~1111111111/2222222222", 1);
    setenv("ARROW_GAME_PRIVACY_URL", "https://game.example/privacy", 1);
    SDKConfigImp config;
    unsetenv("ARROW_ADNET_LIVE_BANNER_ID");
    unsetenv("ARROW_GAME_PRIVACY_URL");
    EXPECT_EQ(config.r_BannerID1(), "sandbox-pub~1111111111/2222222222");
    EXPECT_EQ(config.ServiceLink(), "https://game.example/privacy");
}

}  // namespace

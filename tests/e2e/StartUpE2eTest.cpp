// [E2E][InitSDK][SelfAds] the SDK's start-up read back from the analytics event store, and a
// bumped remote self-ads catalogue, with the game headless against the development server. The
// ad bootstrap's and the self-promotion manager's steps are checked once the game holds them
// (their log lines "AD: Init" and "SelfAds: " show it).
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/E2eSupport.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace e2e;

// Whether `expected` occurs in `events` in this order (other events may come between).
::testing::AssertionResult InOrder(const std::vector<std::string>& events,
                                   const std::vector<std::string>& expected) {
    auto at = events.begin();
    for (const std::string& e : expected) {
        at = std::find(at, events.end(), e);
        if (at == events.end()) {
            std::string all;
            for (const std::string& x : events)
                all += "\n  " + x;
            return ::testing::AssertionFailure()
                   << "\"" << e << "\" missing or out of order in:" << all;
        }
        ++at;
    }
    return ::testing::AssertionSuccess();
}

bool Has(const std::string& log, const char* text) {
    return log.find(text) != std::string::npos;
}

TEST(E2eStartUp, InitSdkRunsItsStepsInOrderAndMarksTheFirstStart) {
    ServedFolder f({"--eea", "false"});
    ASSERT_GT(f.server.port(), 0);
    const fs::path& data = f.data;
    GameRun first = RunGame(data);
    ASSERT_EQ(first.exitCode, 0);
    const std::vector<std::string> events = StoredEvents(data);
    const bool selfAds = Has(first.log, "SelfAds: ");
    const bool adSystem = Has(first.log, "AD: Init");

    std::vector<std::string> steps = {"InitSDK", "InitSDK_InitSDKFirst", "InitSDK_InitAppConfig",
                                      "InitSDK_InitAppConfig_Success"};
    if (selfAds) steps.insert(steps.end(), {"InitSDK_InitSelfAds", "InitSDK_InitSelfAds_Success"});
    steps.push_back("InitSDK_InitFirebase");
    if (adSystem)
        steps.insert(steps.end(), {"InitSDK_InitADMgr", "AD_LocateGDPR_False",
                                   "InitSDK_InitADMgr_Success", "AD_LoadAds"});
    EXPECT_TRUE(InOrder(events, steps));
    // The app-services check and the fetch run beside the ad bootstrap.
    EXPECT_TRUE(InOrder(
        events, {"InitSDK_InitFirebase", "Firebase_FetchData", "InitSDK_InitFirebase_Available",
                 "Firebase_FetchData_FetchComplete", "Firebase_FetchData_FetchComplete_Succes"}));
    if (!selfAds)
        std::cout << "  (no self-promotion manager in this build: its steps are left out)\n";
    if (!adSystem) std::cout << "  (no ad bootstrap in this build: its steps are left out)\n";

    // The next start is not a first start.
    GameRun second = RunGame(data);
    ASSERT_EQ(second.exitCode, 0);
    const std::vector<std::string> both = StoredEvents(data);
    EXPECT_EQ(std::count(both.begin(), both.end(), "InitSDK"), 2);
    EXPECT_EQ(std::count(both.begin(), both.end(), "InitSDK_InitSDKFirst"), 1);
}

TEST(E2eStartUp, ABumpedRemoteCatalogueIsSavedWithItsPicturesAndUsedWithoutTheNetwork) {
    ServedFolder f({"--selfads-version", "5"});
    ASSERT_GT(f.server.port(), 0);
    const fs::path& data = f.data;
    GameRun first = RunGame(data);
    ASSERT_EQ(first.exitCode, 0);
    if (!Has(first.log, "SelfAds: ")) GTEST_SKIP() << "no self-promotion manager in this build";
    ASSERT_TRUE(fs::exists(data / "RemoteSelfAdsXMLData"));
    EXPECT_TRUE(Has(ReadText(data / "RemoteSelfAdsXMLData"), "<Version>5</Version>"));

    // Raised while the server runs: the next fetch brings version 6 and its pictures.
    ::kill(f.server.pid(), SIGUSR1);
    for (const char* picture : {"orchard_dash_icon.png", "orchard_dash_image.jpg"})
        fs::remove(data / picture);
    GameRun second = RunGame(data);
    ASSERT_EQ(second.exitCode, 0);
    EXPECT_TRUE(Has(ReadText(data / "RemoteSelfAdsXMLData"), "<Version>6</Version>"));
    EXPECT_TRUE(fs::exists(data / "orchard_dash_icon.png"));
    EXPECT_TRUE(fs::exists(data / "orchard_dash_image.jpg"));

    // Without the network the saved catalogue stays in use.
    f.server.Stop();
    GameRun third = RunGame(data);
    ASSERT_EQ(third.exitCode, 0);
    EXPECT_TRUE(Has(ReadText(data / "RemoteSelfAdsXMLData"), "<Version>6</Version>"));
    EXPECT_TRUE(Has(third.log, "SelfAds: "));
}

}  // namespace

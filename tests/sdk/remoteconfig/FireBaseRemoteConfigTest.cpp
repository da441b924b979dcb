// [SDK][RemoteConfig] the wrapper's fetch outcomes, their logs and events, and value reads.
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "sdk/remoteconfig/FireBaseRemoteConfig.h"
#include "tests/sdk/SdkWebTest.h"

namespace {

using platform::LastFetchStatus;
using VelSDK::RemoteConfig::FireBaseRemoteConfig;

class FireBaseRemoteConfigTest : public sdktest::SdkWebTest {
  protected:
    // Fetches once and runs frames until the callback has been called `calls` times in all.
    void FetchAndWait(size_t calls = 1) {
        remoteConfig.FetchDataAsync([this](LastFetchStatus s) { statuses.push_back(s); });
        ASSERT_TRUE(PumpUntil([&] { return statuses.size() >= calls; }));
    }

    FireBaseRemoteConfig remoteConfig;
    std::vector<LastFetchStatus> statuses;
};

TEST_F(FireBaseRemoteConfigTest, ASuccessfulFetchIsActivatedBeforeTheCallback) {
    server.ServeText("/rc.json", R"({"Key": "remote", "Empty": ""})", "application/json");
    WriteSettings(R"({"remoteconfig_url": ")" + server.url("/rc.json") + R"("})");
    engine::LogCapture log;
    FetchAndWait();
    EXPECT_EQ(statuses, std::vector{LastFetchStatus::Success});
    // The last name is 40 characters long and goes cut to the service's 39.
    const std::vector<std::string> events = {"Firebase_FetchData",
                                             "Firebase_FetchData_FetchComplete",
                                             "Firebase_FetchData_FetchComplete_Succes"};
    EXPECT_EQ(Waiting(), events);
    for (const char* line :
         {"Firebase: Fetching data...", "Firebase: FetchComplete",
          "Firebase: Fetch completed successfully!", "Firebase LastFetchStatus: Success",
          "Firebase: Remote data loaded and ready (last fetch time "})
        EXPECT_EQ(log.Count(line), 1U) << line;

    ResetAnalytics();
    EXPECT_EQ(remoteConfig.GetValue("Key"), "remote");
    EXPECT_EQ(remoteConfig.GetValue("Empty", "fallback"), "fallback");  // empty counts as absent
    EXPECT_EQ(remoteConfig.GetValue("Missing", "fallback"), "fallback");
    EXPECT_EQ(remoteConfig.GetValue("Missing"), std::nullopt);
    const std::vector<std::string> reads = {"Firebase_GetValue", "Firebase_GetValue_Key",
                                            "Firebase_GetValue", "Firebase_GetValue_Empty",
                                            "Firebase_GetValue", "Firebase_GetValue_Missing",
                                            "Firebase_GetValue", "Firebase_GetValue_Missing"};
    EXPECT_EQ(Waiting(), reads);
    EXPECT_EQ(log.Count("Firebase: Fetching Data: remote"), 1U);
    EXPECT_EQ(log.Count("Firebase: Fetching Data: fallback"), 2U);
}

TEST_F(FireBaseRemoteConfigTest, FailedThrottledAndPendingFetchesReachTheCallback) {
    // The first fetch gets a server error; the second is held until the test lets it go.
    std::atomic<int> calls = 0;
    server.Get("/rc.json", [&](const httplib::Request&, httplib::Response& res) {
        int call = ++calls;
        if (call == 1) {
            res.status = 500;
            return;
        }
        if (call == 2) server.WaitGate("second");
        res.set_content(R"({"Key": "v"})", "application/json");
    });
    WriteSettings(R"({"remoteconfig_url": ")" + server.url("/rc.json") + R"("})");
    engine::LogCapture log;
    FetchAndWait();
    EXPECT_EQ(statuses, std::vector{LastFetchStatus::Failure});
    EXPECT_EQ(Waiting().back(), "Firebase_FetchData_FetchComplete_Failur");  // cut at 39
    EXPECT_EQ(log.Count("Firebase: Fetch encountered an error."), 1U);
    EXPECT_EQ(log.Count("Firebase: Fetch failed for unknown reason"), 1U);

    // Within the client's minimum interval the next fetch is throttled.
    FetchAndWait(2);
    EXPECT_EQ(statuses.back(), LastFetchStatus::Failure);
    EXPECT_EQ(log.Count("Firebase: Fetch throttled until 20"), 1U);
    EXPECT_EQ(log.Count("Firebase: Fetch failed for unknown reason"), 1U);
    EXPECT_EQ(calls, 1);

    // Once the interval is over a fetch reaches the server; one more right after it is
    // throttled and ends while the first still runs: the last status is still pending.
    world->Advance(61, 1);
    remoteConfig.FetchDataAsync([this](LastFetchStatus s) { statuses.push_back(s); });
    FetchAndWait(3);
    EXPECT_EQ(statuses.back(), LastFetchStatus::Pending);
    EXPECT_EQ(log.Count("Firebase: Latest Fetch call still pending."), 1U);
    server.OpenGate("second");
    ASSERT_TRUE(PumpUntil([&] { return statuses.size() == 4; }));
    EXPECT_EQ(statuses.back(), LastFetchStatus::Success);
}

}  // namespace

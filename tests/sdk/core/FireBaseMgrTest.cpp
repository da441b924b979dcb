// [SDK][FireBaseMgr] the app-services start-up: dependency check, analytics, one fetch.
#include <string>
#include <vector>

#include "sdk/core/FireBaseMgr.h"
#include "tests/sdk/SdkWebTest.h"

namespace {

using platform::LastFetchStatus;
using VelSDK::FireBaseMgr;

class FireBaseMgrTest : public sdktest::SdkWebTest {
  protected:
    // The events handed to the analytics client, in order (each is logged when sent).
    static std::vector<std::string> Sent(const engine::LogCapture& log) {
        std::vector<std::string> out;
        const std::string prefix = "Firebase Event: ";
        // Keeps the rest of each matching line: "Firebase Event: Firebase_FetchData" becomes
        // "Firebase_FetchData". Events sent before the capture was opened are not in it.
        for (const std::string& line : log.messages())
            if (line.starts_with(prefix)) out.push_back(line.substr(prefix.size()));
        return out;
    }
    std::vector<LastFetchStatus> statuses;
    // Each report adds one entry, so the length of `statuses` shows how often the fetch was
    // reported as well as how it ended.
    FireBaseMgr::RemoteConfigCallBack Record() {
        return [this](LastFetchStatus s) { statuses.push_back(s); };
    }
};

TEST_F(FireBaseMgrTest, AFirstStartWithoutNetworkReportsAFailedFetch) {
    WriteSettings(R"({"remoteconfig_url": ")" + DeadUrl() + R"("})");
    engine::LogCapture log;
    FireBaseMgr& mgr = FireBaseMgr::Instance();
    mgr.Init(Record());
    // Init() returns before the dependency check has finished, so the flag turns true only in
    // later frames.
    EXPECT_FALSE(mgr.FirebaseInitialized());
    ASSERT_TRUE(PumpUntil([&] { return !statuses.empty(); }));
    // The extra frames give a second report time to arrive, which the exact comparison below would
    // catch.
    Frames(2);
    EXPECT_EQ(statuses, std::vector{LastFetchStatus::Failure});
    EXPECT_TRUE(mgr.FirebaseInitialized());
    EXPECT_TRUE(mgr.FirebaseInitializedAvailable());
    // The order matters: the fetch starts before the availability event is sent. The last name
    // would have 40 characters and loses its final "e".
    const std::vector<std::string> sent = {"InitSDK_InitFirebase", "Firebase_FetchData",
                                           "InitSDK_InitFirebase_Available",
                                           "Firebase_FetchData_FetchComplete",
                                           "Firebase_FetchData_FetchComplete_Failur"};  // cut at 39
    EXPECT_EQ(Sent(log), sent);
    EXPECT_EQ(log.Count("Firebase: Initialize Analytics"), 1U);
    EXPECT_TRUE(Waiting().empty());
}

TEST_F(FireBaseMgrTest, AfterASuccessfulCheckInitStartsNoSecondFetch) {
    server.ServeText("/rc.json", R"({"Key": "v"})");
    WriteSettings(R"({"remoteconfig_url": ")" + server.url("/rc.json") + R"("})");
    FireBaseMgr::Instance().Init(Record());
    ASSERT_TRUE(PumpUntil([&] { return !statuses.empty(); }));
    // The check already succeeded, so this call neither fetches nor runs its callback. One status
    // and one request remain after five more frames.
    FireBaseMgr::Instance().Init(Record());
    Frames(5);
    EXPECT_EQ(statuses, std::vector{LastFetchStatus::Success});
    EXPECT_EQ(server.requestCount("/rc.json"), 1U);
}

TEST_F(FireBaseMgrTest, UnavailableDependenciesFetchNothingAndALaterInitChecksAgain) {
    // The server offers a valid document, so a count of zero requests means that no fetch was
    // tried, not that one failed.
    server.ServeText("/rc.json", R"({"Key": "v"})");
    WriteSettings(R"({"remoteconfig_url": ")" + server.url("/rc.json") +
                  R"(", "appservices_dependency_status": "UnavilableMissing"})");
    engine::LogCapture log;
    FireBaseMgr& mgr = FireBaseMgr::Instance();
    mgr.Init(Record());
    Frames(3);
    // The two flags differ here: the first says that the check has finished, the second that the
    // services can be used.
    EXPECT_TRUE(mgr.FirebaseInitialized());
    EXPECT_FALSE(mgr.FirebaseInitializedAvailable());
    EXPECT_EQ(log.Count(engine::LogLevel::Error,
                        "Firebase: Could not resolve all Firebase dependencies: UnavilableMissing"),
              1U);
    // Availability is still false, so the check runs again and the same pair of events is sent a
    // second time.
    mgr.Init(Record());
    Frames(3);
    const std::vector<std::string> sent = {
        "InitSDK_InitFirebase", "InitSDK_InitFirebase_UnavilableMissing", "InitSDK_InitFirebase",
        "InitSDK_InitFirebase_UnavilableMissing"};
    EXPECT_EQ(Sent(log), sent);
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(server.requestCount("/rc.json"), 0U);
}

}  // namespace

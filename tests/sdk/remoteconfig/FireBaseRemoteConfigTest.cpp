// [SDK][RemoteConfig] the wrapper's fetch outcomes, their logs and events, and value reads.
#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "sdk/remoteconfig/FireBaseRemoteConfig.h"
#include "tests/sdk/SdkWebTest.h"

namespace {

using platform::LastFetchStatus;
using VelSDK::RemoteConfig::FireBaseRemoteConfig;

// Drives the remote config wrapper against a local web server and checks what a fetch leaves
// behind: the status given to the callback, the analytics event names and the log lines. A test
// first writes the settings with the server's address, then fetches through FetchAndWait, which
// gathers the statuses in one list that grows for the whole test. Value reads come after a
// finished fetch. The engine clock is moved by hand, so a test steps over the client's minimum
// interval between fetches instead of waiting for it.
class FireBaseRemoteConfigTest : public sdktest::SdkWebTest {
  protected:
    // Fetches once and runs frames until the callback has been called `calls` times in all.
    void FetchAndWait(size_t calls = 1) {
        remoteConfig.FetchDataAsync([this](LastFetchStatus s) { statuses.push_back(s); });
        // The count is cumulative: a test's second fetch passes 2, its third 3. A failed ASSERT
        // returns from this helper alone, so the test's next line still runs.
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
    // The last entry stops before the time it prints, because that part differs from run to run.
    for (const char* line :
         {"Firebase: Fetching data...", "Firebase: FetchComplete",
          "Firebase: Fetch completed successfully!", "Firebase LastFetchStatus: Success",
          "Firebase: Remote data loaded and ready (last fetch time "})
        EXPECT_EQ(log.Count(line), 1U) << line;

    // Drops the events of the fetch, so that the list compared below holds those of the reads
    // alone.
    ResetAnalytics();
    EXPECT_EQ(remoteConfig.GetValue("Key"), "remote");
    EXPECT_EQ(remoteConfig.GetValue("Empty", "fallback"), "fallback");  // empty counts as absent
    EXPECT_EQ(remoteConfig.GetValue("Missing", "fallback"), "fallback");
    EXPECT_EQ(remoteConfig.GetValue("Missing"), std::nullopt);
    // A read reports two events, the plain name and one with the key, whether or not a value was
    // found: four reads give eight names.
    const std::vector<std::string> reads = {"Firebase_GetValue", "Firebase_GetValue_Key",
                                            "Firebase_GetValue", "Firebase_GetValue_Empty",
                                            "Firebase_GetValue", "Firebase_GetValue_Missing",
                                            "Firebase_GetValue", "Firebase_GetValue_Missing"};
    EXPECT_EQ(Waiting(), reads);
    EXPECT_EQ(log.Count("Firebase: Fetching Data: remote"), 1U);
    // Two of the four reads end in the fallback text. The read of Missing without a fallback
    // returns nullopt and adds to neither count.
    EXPECT_EQ(log.Count("Firebase: Fetching Data: fallback"), 2U);
}

TEST_F(FireBaseRemoteConfigTest, FailedThrottledAndPendingFetchesReachTheCallback) {
    // The first fetch gets a server error; the second is held until the test lets it go.
    std::atomic<int> calls = 0;
    // The handler runs on a server thread, hence the atomic. It counts requests that reached the
    // server, not calls of FetchDataAsync, which is how a throttled fetch can be told from a sent
    // one.
    server.Get("/rc.json", [&](const httplib::Request&, httplib::Response& res) {
        int call = ++calls;
        if (call == 1) {
            res.status = 500;
            return;
        }
        // Holding the reply keeps this fetch running for as long as the test needs a pending one.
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
    // A throttled fetch reports the same status as a failed one. The log tells them apart: the
    // throttle line appears, and the count of unknown reasons stays at 1.
    EXPECT_EQ(statuses.back(), LastFetchStatus::Failure);
    EXPECT_EQ(log.Count("Firebase: Fetch throttled until 20"), 1U);
    EXPECT_EQ(log.Count("Firebase: Fetch failed for unknown reason"), 1U);
    EXPECT_EQ(calls, 1);

    // Once the interval is over a fetch reaches the server; one more right after it is
    // throttled and ends while the first still runs: the last status is still pending.
    world->Advance(61, 1);
    // Called directly, because this callback cannot come before the gate opens and FetchAndWait
    // would wait for it in vain.
    remoteConfig.FetchDataAsync([this](LastFetchStatus s) { statuses.push_back(s); });
    // Two statuses are in the list already; the third is that of the throttled fetch, while the
    // held one has still to report.
    FetchAndWait(3);
    EXPECT_EQ(statuses.back(), LastFetchStatus::Pending);
    EXPECT_EQ(log.Count("Firebase: Latest Fetch call still pending."), 1U);
    // The gate opens after the pending status has been checked; the held fetch then succeeds and
    // brings the fourth status.
    server.OpenGate("second");
    ASSERT_TRUE(PumpUntil([&] { return statuses.size() == 4; }));
    EXPECT_EQ(statuses.back(), LastFetchStatus::Success);
}

TEST_F(FireBaseRemoteConfigTest, EveryKindOfFailureLogsTheClientsErrorAndNoSecretOfTheAddress) {
    std::atomic<int> calls = 0;
    server.Get("/rc.json", [&](const httplib::Request&, httplib::Response& res) {
        // The three replies fail at different stages: an HTTP error status, a body that does not
        // parse, and valid JSON whose top level is an array.
        switch (++calls) {
            case 1:
                res.status = 503;
                res.set_content("busy", "text/plain");
                break;
            case 2:
                res.set_content("{not json", "application/json");
                break;
            default:
                res.set_content("[1, 2]", "application/json");
        }
    });
    std::string url = server.url("/rc.json");
    // The 3 skips the "://" itself, so the user name and password land right before the host.
    url.insert(url.find("://") + 3, "ops:pa55word@");
    WriteSettings(R"({"remoteconfig_url": ")" + url + R"(?api_key=K3Y-123&v=2"})");
    engine::LogCapture log;
    // Entry i belongs to reply i + 1 of the handler above, so the two must keep the same order.
    const std::vector<std::string> errors = {"503", "JSON", "not a JSON object"};
    for (size_t i = 0; i < errors.size(); ++i) {
        FetchAndWait(i + 1);
        EXPECT_EQ(statuses.back(), LastFetchStatus::Failure);
        EXPECT_EQ(log.Count("Firebase: Fetch failed for unknown reason"), i + 1);
        auto lines = log.messages();
        // Searches from the end to find this round's line, as earlier rounds logged the same text.
        auto unknown =
            std::find(lines.rbegin(), lines.rend(), "Firebase: Fetch failed for unknown reason");
        ASSERT_NE(unknown, lines.rend());
        // On a reverse iterator, minus 1 moves towards the end of the list: this is the message
        // logged right after the one found.
        const std::string& next = *(unknown - 1);
        EXPECT_TRUE(next.starts_with("Firebase: Fetch error: ")) << next;
        EXPECT_NE(next.find(errors[i]), std::string::npos) << next;
        world->Advance(61, 1);  // past the client's throttle
    }
    // Three requests for three fetches: none of them was held back by the throttle, so the
    // failures came from the replies.
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(log.Contains("remoteconfig_url = http://***@127.0.0.1:"));
    // Every query value is masked, the harmless v=2 as well; the parameter names stay readable.
    EXPECT_TRUE(log.Contains("/rc.json?api_key=***&v=***"));
    // Looks through all captured messages, since an error text could carry the address as well as
    // the settings line.
    for (const auto& line : log.messages()) {
        EXPECT_EQ(line.find("pa55word"), std::string::npos) << line;
        EXPECT_EQ(line.find("K3Y-123"), std::string::npos) << line;
    }
}

TEST_F(FireBaseRemoteConfigTest, ARemoteValueCannotForgeLogLinesOrReachTheTerminal) {
    // In this raw string the backslash sequences are JSON escapes, so the parsed value holds a
    // real newline, an ESC and U+009B, a control character that some terminals take as the start
    // of a command.
    server.ServeText("/rc.json", R"({"Key": "ok\n12:00:00.000 E forged line\u001b[2J\u009b31m"})",
                     "application/json");
    WriteSettings(R"({"remoteconfig_url": ")" + server.url("/rc.json") + R"("})");
    FetchAndWait();
    // Starts after the fetch, so the checks below see the lines of the read alone.
    engine::LogCapture log;
    // The expected literal is split before 31 because a hex escape takes in every hex digit that
    // follows it. U+009B is the two bytes C2 9B in UTF-8.
    EXPECT_EQ(remoteConfig.GetValue("Key"),
              "ok\n12:00:00.000 E forged line\x1b[2J\xc2\x9b"
              "31m");  // the value itself is kept
    EXPECT_EQ(
        log.Count("Firebase: Fetching Data: ok\\n12:00:00.000 E forged line\\x1b[2J\\xc2\\x9b31m"),
        1U)
        << testing::PrintToString(log.messages());
    // The cast matters where char is signed: a byte of 0x80 or more would be negative there and
    // count as below 0x20.
    for (const auto& line : log.messages())
        for (char c : line)
            EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << line;
}

}  // namespace

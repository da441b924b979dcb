// [Platform][RemoteConfig] the remote-configuration client against a real local server: fetch,
// failure, pending, throttling, cache expiration, activation, values kept across a restart.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/web/WebRequests.h"
#include "platform/appservices/RemoteConfigClient.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestWorld.h"

namespace {

using platform::FetchFailureReason;
using platform::LastFetchStatus;
using platform::RemoteConfigClient;
using platform::Task;
using platform::ValueSource;

// Runs the remote configuration client against a local server and local files, in a world whose
// frames move the requests along. A fetch gives a task that ends while frames are pumped, and the
// values it brings are set aside until ActivateAsync makes them the active ones and saves them to
// a file. Lookups go to the active values first, then to the defaults, and last to an empty static
// value. The usual order is therefore fetch, pump, activate, read; a new client on the same file
// starts with what was activated before.
class RemoteConfigClientTest : public ::testing::Test {
  protected:
    // The body runs after all members are built, so the world is there to take the subsystem.
    RemoteConfigClientTest() { Install(); }

    // Also needed after a restart: web is a plain pointer to an object the world owns, and has to
    // be set again for the restarted world.
    void Install() {
        web = &world->AddSubsystem(std::make_unique<engine::WebRequests>(world.engine()));
    }
    // All clients made here share one active file, so a later one starts with what an earlier one
    // activated. The test owns the client, which is not part of the world.
    std::unique_ptr<RemoteConfigClient> MakeClient(const std::string& source,
                                                   double interval = 60) {
        RemoteConfigClient::Options o;
        o.source = source;
        o.activeFile = world.dataDir() / "remote_config.json";
        o.minimumFetchIntervalSeconds = interval;
        return std::make_unique<RemoteConfigClient>(o);
    }
    // Frames until `done`, waiting for the web worker between them; false after 5 s.
    bool PumpUntil(const std::function<bool()>& done) {
        // Real time, not simulated time, because the server answers at its own pace. A steady
        // clock is not moved by changes to the system time.
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            // Gives the worker up to 0.02 s so that the loop does not race through frames while a
            // request is out. With nothing pending it only steps.
            if (web->pendingCount() > 0) web->WaitForCompletions(1, 0.02);
            world->Step(1.0 / 60);
        }
        return true;
    }
    // True once the task has ended, whether well or with a fault; the caller has to check which.
    bool Finish(const Task<bool>& task) {
        return PumpUntil([&] { return task.IsCompleted(); });
    }

    // Declared first so that it outlives the engine and its requests.
    testsupport::LocalHttpServer server;
    testsupport::TestWorld world;
    engine::WebRequests* web = nullptr;
};

TEST_F(RemoteConfigClientTest, FetchedValuesServeOnlyOnceActivatedAndDefaultsFillTheGaps) {
    server.ServeText("/rc.json", R"({"Key": "remote", "Empty": "", "Number": 3, "Map": {"a": 1}})",
                     "application/json");
    auto client = MakeClient(server.url("/rc.json"));
    client->SetDefaults({{"Key", "default"}, {"OnlyDefault", "d"}});

    Task<bool> fetch = client->FetchAsync(0);
    // The status changes within the call itself, before any frame has run.
    EXPECT_EQ(client->info().lastFetchStatus, LastFetchStatus::Pending);
    ASSERT_TRUE(Finish(fetch));
    EXPECT_TRUE(fetch.IsCompletedSuccessfully());
    EXPECT_TRUE(fetch.Result());
    EXPECT_EQ(client->info().lastFetchStatus, LastFetchStatus::Success);
    EXPECT_GT(client->info().fetchTime.time_since_epoch().count(), 0);
    EXPECT_EQ(client->GetValue("Key").stringValue, "default");  // fetched, not yet active

    Task<bool> activate = client->ActivateAsync();
    // The result is read without pumping: activation has ended by the time the call returns.
    EXPECT_TRUE(activate.Result());
    EXPECT_FALSE(client->ActivateAsync().Result());  // nothing new to activate

    struct Case {
        const char* key;
        const char* value;
        ValueSource source;
    };
    // An empty remote string still counts as a remote value and does not fall through to the
    // defaults. Values that are not strings are turned into text: 3 becomes "3", and the map is
    // written without its space.
    for (const Case& c : {Case{"Key", "remote", ValueSource::RemoteValue},
                          Case{"Empty", "", ValueSource::RemoteValue},
                          Case{"Number", "3", ValueSource::RemoteValue},
                          Case{"Map", R"({"a":1})", ValueSource::RemoteValue},
                          Case{"OnlyDefault", "d", ValueSource::DefaultValue},
                          Case{"Missing", "", ValueSource::StaticValue}}) {
        EXPECT_EQ(client->GetValue(c.key).stringValue, c.value) << c.key;
        EXPECT_EQ(client->GetValue(c.key).source, c.source) << c.key;
    }
}

TEST_F(RemoteConfigClientTest, FailedFetchesFaultAndKeepTheActiveValues) {
    server.ServeText("/good.json", R"({"Key": "kept"})");
    // Well-formed JSON, but an array where an object of keys is needed.
    server.ServeText("/broken.json", "[1, 2]");
    server.ServeText("/error.json", "oops", "text/plain", 500);
    // 200 KB, well under the size limit, but written back out it would overflow the stack.
    server.ServeText("/deep.json",
                     R"({"Key": )" + std::string(100000, '[') + std::string(100000, ']') + "}");
    // The number is far past the range of a double.
    server.ServeText("/overflow.json", R"({"Key": 1e999999})");
    auto fifo = world.dataDir() / "fifo.json";
    // Opening a FIFO to read normally blocks until a writer comes, and none does here, so a plain
    // open would hang the fetch.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Puts the good value into the shared active file, where each client below finds it. The zero
    // interval keeps throttling out of this test.
    auto seed = MakeClient(server.url("/good.json"), 0);
    Task<bool> first = seed->FetchAsync(0);
    ASSERT_TRUE(Finish(first));
    seed->ActivateAsync();

    for (const std::string& source :
         {"http://127.0.0.1:" + std::to_string(testsupport::LocalHttpServer::UnusedPort()) + "/x",
          server.url("/error.json"), server.url("/broken.json"), server.url("/deep.json"),
          server.url("/overflow.json"), (world.dataDir() / "no-such-file.json").string(),
          fifo.string()}) {
        // A new client for each source, so no status or failure reason is left over from the one
        // before.
        auto client = MakeClient(source, 0);
        Task<bool> fetch = client->FetchAsync(0);
        ASSERT_TRUE(Finish(fetch)) << source;
        EXPECT_TRUE(fetch.IsFaulted()) << source;
        EXPECT_FALSE(fetch.Exception().empty()) << source;
        EXPECT_EQ(client->info().lastFetchStatus, LastFetchStatus::Failure) << source;
        EXPECT_EQ(client->info().lastFetchFailureReason, FetchFailureReason::Error) << source;
        // A failed fetch leaves nothing to activate, so the call changes no values.
        EXPECT_FALSE(client->ActivateAsync().Result()) << source;
        EXPECT_EQ(client->GetValue("Key").stringValue, "kept") << source;
    }
}

TEST_F(RemoteConfigClientTest, TheStatusStaysPendingWhileAnotherFetchRuns) {
    // Atomic because the handler runs on the server's threads, possibly two at once.
    std::atomic<int> calls = 0;
    server.Get("/rc.json", [&](const httplib::Request&, httplib::Response& res) {
        if (++calls == 2) server.WaitGate("second");  // whichever request comes second
        res.set_content(R"({"Key": "v"})", "application/json");
    });
    // With an interval above zero the second fetch could be throttled instead of reaching the
    // server.
    auto client = MakeClient(server.url("/rc.json"), 0);
    Task<bool> a = client->FetchAsync(0);
    Task<bool> b = client->FetchAsync(0);
    ASSERT_TRUE(PumpUntil([&] { return a.IsCompleted() || b.IsCompleted(); }));
    // Exactly one has ended. Which one depends on the order of arrival, so the checks treat a and
    // b alike.
    EXPECT_NE(a.IsCompleted(), b.IsCompleted());
    EXPECT_TRUE(a.IsCompletedSuccessfully() || b.IsCompletedSuccessfully());
    // The fetch that ended well must not write Success over the state of the one still running.
    EXPECT_EQ(client->info().lastFetchStatus, LastFetchStatus::Pending);

    // Opened before pumping, or the held request could not end and the loop would run into its
    // time limit.
    server.OpenGate("second");
    ASSERT_TRUE(PumpUntil([&] { return a.IsCompleted() && b.IsCompleted(); }));
    EXPECT_EQ(client->info().lastFetchStatus, LastFetchStatus::Success);
}

TEST_F(RemoteConfigClientTest, FetchesWithinTheIntervalAreThrottledUntilItEnds) {
    server.ServeText("/rc.json", R"({"Key": "v"})");
    auto client = MakeClient(server.url("/rc.json"), 60);
    // Later waits are measured from here, so time spent pumping counts: if 0.2 s have gone by, the
    // wait to 59.5 is 59.3 s.
    const double t0 = world->realtimeSinceStartup();
    Task<bool> first = client->FetchAsync(0);
    auto started = std::chrono::system_clock::now();
    ASSERT_TRUE(Finish(first));

    // A fresh enough cache answers without the server, and is not throttled.
    Task<bool> cached = client->FetchAsync(3600);
    ASSERT_TRUE(Finish(cached));
    EXPECT_TRUE(cached.IsCompletedSuccessfully());
    // The task succeeds, but false tells that no new values were fetched.
    EXPECT_FALSE(cached.Result());
    EXPECT_EQ(client->info().lastFetchStatus, LastFetchStatus::Success);

    // An age of 0 accepts no cached values, so this fetch would need the server, and the window of
    // 60 s is still open.
    Task<bool> throttled = client->FetchAsync(0);
    ASSERT_TRUE(Finish(throttled));
    EXPECT_TRUE(throttled.IsFaulted());
    EXPECT_EQ(client->info().lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(client->info().lastFetchFailureReason, FetchFailureReason::Throttled);
    // Taken from the system clock just after the first fetch began. The window is 60 s, and the
    // bounds of 59 and 62 leave room for the gap between the clock readings.
    auto end = client->info().throttledEndTime - started;
    EXPECT_GT(end, std::chrono::seconds(59));
    EXPECT_LT(end, std::chrono::seconds(62));
    // Three fetches, one request: neither the cached nor the throttled one reached the server.
    EXPECT_EQ(server.requestCount("/rc.json"), 1U);

    // Near the end of the window: still throttled.
    world->Advance(t0 + 59.5 - world->realtimeSinceStartup(), 0.5);
    Task<bool> nearEnd = client->FetchAsync(0);
    ASSERT_TRUE(Finish(nearEnd));
    EXPECT_TRUE(nearEnd.IsFaulted());
    EXPECT_EQ(client->info().lastFetchFailureReason, FetchFailureReason::Throttled);
    EXPECT_EQ(server.requestCount("/rc.json"), 1U);

    // Just past it: the server is asked again.
    world->Advance(t0 + 60.2 - world->realtimeSinceStartup(), 0.5);
    Task<bool> later = client->FetchAsync(0);
    ASSERT_TRUE(Finish(later));
    EXPECT_TRUE(later.IsCompletedSuccessfully());
    EXPECT_EQ(server.requestCount("/rc.json"), 2U);
}

TEST_F(RemoteConfigClientTest, ActivatedValuesAreKeptForTheNextStart) {
    server.ServeText("/rc.json", R"({"Key": "activated"})");
    std::chrono::system_clock::time_point fetchTime;
    {
        auto client = MakeClient(server.url("/rc.json"));
        Task<bool> fetch = client->FetchAsync(0);
        ASSERT_TRUE(Finish(fetch));
        client->ActivateAsync();
        fetchTime = client->info().fetchTime;
    }
    // Saving must leave no temporary file behind in the data directory.
    for (const auto& entry : std::filesystem::directory_iterator(world.dataDir()))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();

    world.Restart();
    Install();
    // Nothing is served at this address and nothing is fetched, so the value can only come from
    // the saved file.
    auto client = MakeClient(server.url("/unused"));
    EXPECT_EQ(client->GetValue("Key").stringValue, "activated");
    EXPECT_EQ(client->GetValue("Key").source, ValueSource::RemoteValue);
    // Compared in whole seconds, as a saved time may lose its fraction. The cast cuts towards
    // zero, so a difference of 0.9 s counts as 0.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(client->info().fetchTime - fetchTime)
                  .count(),
              0);

    // A kept fetch time past the clock's range (64-bit nanoseconds: some 292 years from 1970)
    // is left unset; the values still serve. The second was found by fuzzing.
    for (const char* time : {"1e300", "-66666666660"}) {
        // As seconds, -66666666660 lies some 2100 years before 1970, far outside the 292 that fit;
        // 1e300 is too large for any 64-bit integer.
        world.dir().Write("data/remote_config.json", std::string(R"({"fetchTime": )") + time +
                                                         R"(, "values": {"Key": "activated"}})");
        engine::LogCapture log;
        auto kept = MakeClient(server.url("/unused"));
        EXPECT_EQ(kept->GetValue("Key").stringValue, "activated");
        // A count of zero, the epoch itself, stands for a fetch time that is not set.
        EXPECT_EQ(kept->info().fetchTime.time_since_epoch().count(), 0);
        EXPECT_TRUE(log.Contains("holds a fetch time out of range"));
    }

    // A kept file that is not a saved configuration is ignored.
    world.dir().Write("data/remote_config.json", "not json");
    // No defaults are set on this client, so the lookup ends at the empty static value.
    EXPECT_EQ(MakeClient(server.url("/unused"))->GetValue("Key").stringValue, "");
}

// Activation keeps its values through the engine's atomic writer: while the new file is written
// and not yet renamed, the kept file still holds the values activated before.
TEST_F(RemoteConfigClientTest, ActivationWritesTheKeptFileAtomically) {
    static std::filesystem::path kept;
    static std::vector<std::pair<engine::WriteStage, std::string>> seen;
    kept = world.dataDir() / "remote_config.json";
    seen.clear();
    auto client = MakeClient(server.url("/rc.json"), 0);
    for (const char* value : {"first", "second"}) {
        server.ServeText("/rc.json", std::string(R"({"Key": ")") + value + "\"}");
        Task<bool> fetch = client->FetchAsync(0);
        ASSERT_TRUE(Finish(fetch));
        engine::atomicWriteHook = [](engine::WriteStage stage) {
            std::ifstream in(kept);
            seen.emplace_back(stage, std::string(std::istreambuf_iterator<char>(in), {}));
        };
        client->ActivateAsync();
        engine::atomicWriteHook = nullptr;
    }
    auto at = [](engine::WriteStage stage) {
        std::vector<std::string> texts;
        for (const auto& [s, text] : seen)
            if (s == stage) texts.push_back(text);
        return texts;
    };
    ASSERT_EQ(at(engine::WriteStage::Written).size(), 2U);
    ASSERT_EQ(at(engine::WriteStage::Renamed).size(), 2U);
    EXPECT_EQ(at(engine::WriteStage::Written)[0], "");
    EXPECT_NE(at(engine::WriteStage::Written)[1].find("first"), std::string::npos);
    EXPECT_NE(at(engine::WriteStage::Renamed)[1].find("second"), std::string::npos);
}

TEST_F(RemoteConfigClientTest, TheDefaultInstanceReadsTheShippedDocumentWithoutSettings) {
    world.dir().Write("assets/StreamingAssets/RemoteConfig.json", R"({"Key": "shipped"})");
    RemoteConfigClient& client = RemoteConfigClient::Instance();
    EXPECT_EQ(&client, &RemoteConfigClient::Instance());
    EXPECT_EQ(client.options().source,
              (world.assetsDir() / "StreamingAssets" / "RemoteConfig.json").string());
    Task<bool> fetch = client.FetchAsync(0);
    ASSERT_TRUE(Finish(fetch));
    client.ActivateAsync();
    EXPECT_EQ(client.GetValue("Key").stringValue, "shipped");
}

}  // namespace

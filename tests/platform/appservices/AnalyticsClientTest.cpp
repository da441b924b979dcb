// [Platform][Analytics] the analytics client's store, sessions and batched upload.
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/Log.h"
#include "platform/appservices/AnalyticsClient.h"
#include "platform/appservices/EventsCommand.h"
#include "tests/support/TestWorld.h"

namespace {

using platform::AnalyticsClient;
using platform::AnalyticsStore;
using platform::StoredEvent;

std::vector<std::string> Names(const std::vector<StoredEvent>& events) {
    std::vector<std::string> out;
    out.reserve(events.size());
    for (const auto& e : events)
        out.push_back(e.name);
    return out;
}

// Keeps every upload it is given; the test answers them.
class FakeUploader : public platform::EventUploader {
  public:
    struct Call {
        nlohmann::json body;
        std::function<void(int)> done;
    };
    explicit FakeUploader(std::vector<Call>& calls) : calls_(calls) {}
    void Upload(std::string jsonBody, std::function<void(int)> done) override {
        calls_.push_back({nlohmann::json::parse(jsonBody), std::move(done)});
    }

  private:
    std::vector<Call>& calls_;
};

class AnalyticsClientTest : public ::testing::Test {
  protected:
    AnalyticsClient& Install(int64_t maxEvents = 1000) {
        AnalyticsClient::Options o;
        o.database = world.dataDir() / "analytics.db";
        o.maxEvents = maxEvents;
        o.uploadIntervalSeconds = 5;
        o.uploadBatchSize = 3;
        return world->AddSubsystem(std::make_unique<AnalyticsClient>(o));
    }
    void Frame() { world->Step(1.0 / 60); }

    testsupport::TestWorld world;
};

TEST_F(AnalyticsClientTest, OneFramesEventsAreWrittenInOneTransaction) {
    AnalyticsClient& client = Install();
    AnalyticsStore& store = *client.store();
    uint64_t before = store.commits();
    for (int i = 0; i < 5; ++i)
        client.LogEvent("event_" + std::to_string(i));
    EXPECT_EQ(store.Count(), 0);  // nothing is written before the frame ends
    Frame();
    EXPECT_EQ(store.commits(), before + 1);
    EXPECT_EQ(Names(store.Recent(10)),
              (std::vector<std::string>{"event_0", "event_1", "event_2", "event_3", "event_4"}));
    Frame();  // a frame without events writes nothing
    EXPECT_EQ(store.commits(), before + 1);
}

TEST_F(AnalyticsClientTest, TheOldestEventsArePrunedPastTheLimit) {
    AnalyticsClient& client = Install(4);
    for (int frame = 0; frame < 3; ++frame) {
        for (int i = 0; i < 3; ++i)
            client.LogEvent("e" + std::to_string(frame * 3 + i));
        Frame();
    }
    EXPECT_EQ(client.store()->Count(), 4);
    EXPECT_EQ(Names(client.store()->Recent(10)),
              (std::vector<std::string>{"e5", "e6", "e7", "e8"}));
}

TEST_F(AnalyticsClientTest, CommittedEventsSurviveAProcessThatDiesWithoutClosing) {
    std::filesystem::path db = world.dataDir() / "crash.db";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AnalyticsClient::Options o;
        o.database = db;
        AnalyticsClient client(o);
        client.LogEvent("kept_1");
        client.LogEvent("kept_2");
        client.Flush();
        client.LogEvent("never_flushed");
        _exit(0);  // no destructor, no checkpoint, no close
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));

    std::string error;
    auto store = AnalyticsStore::Open(db, error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(Names(store->Recent(10)), (std::vector<std::string>{"kept_1", "kept_2"}));
}

TEST_F(AnalyticsClientTest, RefusedNamesAreStoredAndCountedInAWarning) {
    AnalyticsClient& client = Install();
    engine::LogCapture log;
    client.LogEvent("Good_Name_1");
    client.LogEvent("9_starts_with_a_digit");
    client.LogEvent("has.dot");
    client.LogEvent(std::string(41, 'a'));
    client.LogEvent("fine", "bad-parameter", 1L);
    Frame();
    EXPECT_EQ(client.store()->Count(), 5);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "stored 4 of 5 events"), 1U);
    EXPECT_TRUE(log.Contains("(first: \"9_starts_with_a_digit\")"));

    for (std::string_view ok : {"a", "A_b_9", "x234567890123456789012345678901234567890"})
        EXPECT_EQ(AnalyticsClient::IsValidName(ok), ok.size() <= 40) << ok;
    for (std::string_view bad : {"", "_x", "a b", "é"})
        EXPECT_FALSE(AnalyticsClient::IsValidName(bad)) << bad;
}

TEST_F(AnalyticsClientTest, ParametersSessionsAndTheCollectionSwitch) {
    AnalyticsClient& client = Install();
    client.SetSessionTimeoutDuration(std::chrono::seconds(10));
    client.LogEvent("typed", {{"text", "a.b"}, {"count", 3L}, {"ratio", 0.5}});
    Frame();
    int64_t first = client.sessionId();
    world->Advance(5);  // within the time-out: same session
    client.LogEvent("same_session");
    world->Advance(11);  // past it: the next event starts a new one
    client.LogEvent("new_session");
    client.SetAnalyticsCollectionEnabled(false);
    client.LogEvent("dropped");
    Frame();

    auto events = client.store()->Recent(10);
    ASSERT_EQ(Names(events), (std::vector<std::string>{"typed", "same_session", "new_session"}));
    EXPECT_EQ(nlohmann::json::parse(events[0].parameters),
              nlohmann::json({{"text", "a.b"}, {"count", 3}, {"ratio", 0.5}}));
    EXPECT_EQ(events[1].sessionId, first);
    EXPECT_GT(events[2].sessionId, first);
}

TEST_F(AnalyticsClientTest, UploadsAreMarkedSentOnlyOnA2xxAnswerAndRetriedOtherwise) {
    AnalyticsClient& client = Install();
    std::vector<FakeUploader::Call> calls;
    client.SetUploader(std::make_unique<FakeUploader>(calls));
    for (const char* n : {"a", "b", "c", "d"})
        client.LogEvent(n);
    Frame();
    ASSERT_EQ(calls.size(), 1U);  // one at a time, batches of three
    auto eventNames = [](const nlohmann::json& body) {
        std::vector<std::string> out;
        for (const auto& e : body["events"])
            out.push_back(e["name"]);
        return out;
    };
    EXPECT_EQ(eventNames(calls[0].body), (std::vector<std::string>{"a", "b", "c"}));

    for (int failure : {500, 0, 302}) {
        calls.back().done(failure);
        EXPECT_TRUE(client.store()->Unsent(10).size() == 4) << failure;
        Frame();
        size_t before = calls.size();
        world->Advance(5.1);  // the retry waits for the interval
        ASSERT_EQ(calls.size(), before + 1) << failure;
        EXPECT_EQ(eventNames(calls.back().body), (std::vector<std::string>{"a", "b", "c"}));
    }

    calls.back().done(204);
    EXPECT_EQ(Names(client.store()->Unsent(10)), (std::vector<std::string>{"d"}));
    Frame();  // a full batch went: the rest follows at once
    EXPECT_EQ(eventNames(calls.back().body), (std::vector<std::string>{"d"}));
    calls.back().done(200);
    calls.back().done(200);  // a second answer for the same upload changes nothing
    EXPECT_TRUE(client.store()->Unsent(10).empty());
    EXPECT_TRUE(client.store()->Recent(10).back().sent);
}

TEST_F(AnalyticsClientTest, TheEventsCommandPrintsTheNewestEvents) {
    AnalyticsClient& client = Install();
    for (const char* n : {"first", "second", "third"})
        client.LogEvent(n);
    client.LogEvent("with_value", "level", 3L);
    Frame();
    std::ostringstream out, err;
    EXPECT_EQ(platform::PrintRecentEvents(world.dataDir(), 2, out, err), 0);
    std::string text = out.str();
    EXPECT_EQ(text.find("first"), std::string::npos);
    EXPECT_LT(text.find("third"), text.find("with_value  {\"level\":3}"));
    EXPECT_NE(text.find("Last 2 of 4"), std::string::npos);

    std::ostringstream none;
    EXPECT_EQ(platform::PrintRecentEvents(world.dataDir() / "nowhere", 5, none, err), 0);
    EXPECT_NE(none.str().find("No analytics events"), std::string::npos);
}

}  // namespace

// [Platform][Analytics] the analytics client's store, sessions and batched upload.
#include <cctype>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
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

// Drives an analytics client from logging to upload: events wait in memory until a frame or Flush
// writes them to an SQLite store, and stored events then go out in batches whose HTTP status comes
// back through a callback. Most tests add the client to the fixture's world, so stepping a frame
// is what commits events and starts an upload; two build a client of their own on another database
// and call Flush instead. The store is read back to see what was written, in which order and in
// how many commits. Uploads stay unanswered until the test calls their callback, so the test
// decides when each one ends.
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
    // One captured upload. Calling done with a status is what ends it; until then the client has
    // an upload in flight and starts no other.
    struct Call {
        nlohmann::json body;
        std::function<void(int)> done;
    };
    // The calls live in the test's vector because SetUploader takes the uploader away from the
    // test. The vector has to exist for as long as uploads can arrive.
    explicit FakeUploader(std::vector<Call>& calls) : calls_(calls) {}
    void Upload(std::string jsonBody, std::function<void(int)> done) override {
        // parse throws if the body is not JSON. push_back may move the stored calls, so a
        // reference to an earlier one does not hold across a further upload.
        calls_.push_back({nlohmann::json::parse(jsonBody), std::move(done)});
    }

  private:
    std::vector<Call>& calls_;
};

class AnalyticsClientTest : public ::testing::Test {
  protected:
    // The world owns the client and the test gets a plain reference, good only while the world
    // keeps it. The small batch and interval let four events overfill a batch and five simulated
    // seconds bring a retry.
    AnalyticsClient& Install(int64_t maxEvents = 1000) {
        AnalyticsClient::Options o;
        o.database = world.dataDir() / "analytics.db";
        o.maxEvents = maxEvents;
        o.uploadIntervalSeconds = 5;
        o.uploadBatchSize = 3;
        return world->AddSubsystem(std::make_unique<AnalyticsClient>(o));
    }
    // Ends one simulated frame, which is the point where an installed client writes its waiting
    // events and hands a batch to its uploader.
    void Frame() { world->Step(1.0 / 60); }

    testsupport::TestWorld world;
};

TEST_F(AnalyticsClientTest, OneFramesEventsAreWrittenInOneTransaction) {
    AnalyticsClient& client = Install();
    AnalyticsStore& store = *client.store();
    // Commits made while the store was opened are already in this number, so only the difference
    // counts.
    uint64_t before = store.commits();
    for (int i = 0; i < 5; ++i)
        client.LogEvent("event_" + std::to_string(i));
    EXPECT_EQ(store.Count(), 0);  // nothing is written before the frame ends
    Frame();
    // One commit for five events: they are written together, or not at all.
    EXPECT_EQ(store.commits(), before + 1);
    EXPECT_EQ(Names(store.Recent(10)),
              (std::vector<std::string>{"event_0", "event_1", "event_2", "event_3", "event_4"}));
    Frame();  // a frame without events writes nothing
    EXPECT_EQ(store.commits(), before + 1);
}

// Creating the database waits for the disk eight times; the first frame must not wait for it.
TEST_F(AnalyticsClientTest, TheStoreIsCreatedWhenTheFirstFrameEndsNotBeforeIt) {
    AnalyticsClient& client = Install();
    client.LogEvent("game_start");
    EXPECT_FALSE(std::filesystem::exists(world.dataDir() / "analytics.db"));
    Frame();
    EXPECT_TRUE(std::filesystem::exists(world.dataDir() / "analytics.db"));
    EXPECT_EQ(Names(client.store()->Recent(10)), (std::vector<std::string>{"game_start"}));
}

// Nine events, e0 to e8, against a limit of four leave e5 to e8.
TEST_F(AnalyticsClientTest, TheOldestEventsArePrunedPastTheLimit) {
    AnalyticsClient& client = Install(4);
    for (int frame = 0; frame < 3; ++frame) {
        // The numbers run on from frame to frame: frame 2 with i = 1 logs e7, so a name tells its
        // place in the whole sequence.
        for (int i = 0; i < 3; ++i)
            client.LogEvent("e" + std::to_string(frame * 3 + i));
        Frame();
    }
    EXPECT_EQ(client.store()->Count(), 4);
    // Asking for more than the store holds gives what there is, oldest first.
    EXPECT_EQ(Names(client.store()->Recent(10)),
              (std::vector<std::string>{"e5", "e6", "e7", "e8"}));
}

TEST_F(AnalyticsClientTest, CommittedEventsSurviveAProcessThatDiesWithoutClosing) {
    std::filesystem::path db = world.dataDir() / "crash.db";
    // The child's client and its queue exist only in the child, so the parent can see nothing but
    // what reached the file.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AnalyticsClient::Options o;
        o.database = db;
        // Built after the fork: an SQLite connection must not be carried from one process into
        // another.
        AnalyticsClient client(o);
        client.LogEvent("kept_1");
        client.LogEvent("kept_2");
        // No world steps this client, so Flush takes the place of the end of a frame.
        client.Flush();
        client.LogEvent("never_flushed");
        // _exit also skips the exit handlers and the buffered output that the child inherited from
        // the test runner.
        _exit(0);  // no destructor, no checkpoint, no close
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal is caught here, and so is not mistaken for one that lost its
    // events.
    ASSERT_TRUE(WIFEXITED(status));

    std::string error;
    auto store = AnalyticsStore::Open(db, error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(Names(store->Recent(10)), (std::vector<std::string>{"kept_1", "kept_2"}));
}

// A link in place of the database or of its side files would have SQLite write through it to a
// file outside the data folder (creating it when missing): the link is replaced by a store of
// its own, and the log names it.
TEST_F(AnalyticsClientTest, TheStoreIsNeverWrittenThroughALink) {
    const std::filesystem::path outside = world.dir().path() / "outside";
    for (const char* name : {"analytics.db", "analytics.db-wal", "analytics.db-journal"}) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(world.dataDir() / "store");
        std::filesystem::remove_all(outside);
        std::filesystem::create_directories(world.dataDir() / "store");
        auto precious = world.dir().Write("outside/precious", "precious");
        const std::filesystem::path missing = outside / "created.db";
        const std::filesystem::path db = world.dataDir() / "store" / "analytics.db";
        std::filesystem::create_symlink(std::string(name) == "analytics.db" ? missing : precious,
                                        db.parent_path() / name);
        engine::LogCapture log;
        {
            std::string error;
            auto store = AnalyticsStore::Open(db, error);
            ASSERT_TRUE(store) << error;
            platform::AnalyticsRecord record;
            record.name = "kept";
            ASSERT_TRUE(store->Append({&record, 1}, 0)) << store->lastError();
            EXPECT_EQ(store->Count(), 1);
        }
        EXPECT_EQ(world.dir().Read("outside/precious"), "precious");
        EXPECT_FALSE(std::filesystem::exists(missing));
        EXPECT_FALSE(std::filesystem::is_symlink(db.parent_path() / name));
        EXPECT_EQ(log.Count(engine::LogLevel::Warning,
                            "Analytics: " + (db.parent_path() / name).string() +
                                " is a symbolic link to "),
                  1U);
    }
}

// A full disk (the database capped at its size) fails every write: the real error is logged once,
// writes are tried again less and less often, and nothing stored or logged meanwhile is lost.
TEST_F(AnalyticsClientTest, AFullDiskIsReportedOnceAndTheEventsWaitForRoom) {
    AnalyticsClient& client = Install();
    client.LogEvent("before");
    Frame();
    AnalyticsStore& store = *client.store();
    uint64_t commits = store.commits();
    // SQLite never lowers this limit below the current size, so asking for one page freezes the
    // file as it is.
    store.SetMaxPageCount(1);  // no page beyond those it has
    engine::LogCapture log;
    // Long enough to need new pages; short events might still fit into free space in the pages
    // already there.
    const std::string big(8000, 'x');
    for (int i = 0; i < 3; ++i)
        client.LogEvent("during_" + std::to_string(i), "text", big);
    // 1800 frames are 30 simulated seconds. A client that tried and logged in every frame would
    // leave 1800 errors, not one.
    for (int i = 0; i < 30 * 60; ++i)
        Frame();
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Analytics: can't store 3 events"), 1U)
        << testing::PrintToString(log.messages());
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "database or disk is full"), 1U);
    // SQLite may roll back by itself when the disk is full. A second rollback would then give this
    // message and could hide the real error.
    EXPECT_FALSE(log.Contains("no transaction is active"));
    EXPECT_EQ(client.pendingCount(), 3U);
    EXPECT_EQ(store.commits(), commits);

    store.SetMaxPageCount(1 << 20);
    // The attempts have been spaced out by now, so a single frame may not bring the next one; 61
    // simulated seconds leave time for it.
    world->Advance(61);
    EXPECT_EQ(client.pendingCount(), 0U);
    // Each event appears once and in the order logged, so the failed attempts left no partial rows
    // behind.
    EXPECT_EQ(Names(store.Recent(10)),
              (std::vector<std::string>{"before", "during_0", "during_1", "during_2"}));
    EXPECT_TRUE(log.Contains("Analytics: events are stored again"));
}

// Ids only grow; at the end of their range every insert would fail for ever.
TEST_F(AnalyticsClientTest, IdsAtTheEndOfTheirRangeAreNumberedAgainAndNothingIsLost) {
    std::filesystem::path db = world.dataDir() / "ids.db";
    {
        // The scope ends this client before the raw connection edits the same file.
        AnalyticsClient::Options o;
        o.database = db;
        AnalyticsClient client(o);
        client.LogEvent("first");
        client.LogEvent("last");
        client.Flush();
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    // This is the largest signed 64-bit number, and so the largest row id. SQLite takes the next
    // automatic id from sqlite_sequence as well as from the table, so both are moved to the end.
    ASSERT_EQ(sqlite3_exec(raw,
                           "UPDATE events SET id = 9223372036854775807 WHERE name = 'last';"
                           "UPDATE sqlite_sequence SET seq = 9223372036854775807",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);

    engine::LogCapture log;
    AnalyticsClient::Options o;
    o.database = db;
    AnalyticsClient client(o);
    client.LogEvent("next");
    client.Flush();
    EXPECT_EQ(client.pendingCount(), 0U);
    auto events = client.store()->Recent(10);
    EXPECT_EQ(Names(events), (std::vector<std::string>{"first", "last", "next"}));
    ASSERT_EQ(events.size(), 3U);
    // The two old rows take 1 and 2, so the new event gets 3.
    EXPECT_EQ(events[2].id, 3);
    EXPECT_TRUE(log.Contains("were numbered again from 1"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Analytics"), 0U);
}

// Parameters nested deep enough to overflow the stack when serialised (a store written by
// something else) go as {}; the event itself is uploaded.
TEST_F(AnalyticsClientTest, StoredParametersNestedTooDeepAreSentEmpty) {
    AnalyticsClient& client = Install();
    // Goes straight into the store, past LogEvent, so the client first meets these rows when it
    // builds an upload. The brackets balance and are well-formed JSON: it is the depth that has to
    // be caught, not the syntax.
    ASSERT_TRUE(client.store()->Append(
        std::vector<platform::AnalyticsRecord>{
            {1, 1, "deep", std::string(100000, '[') + std::string(100000, ']')},
            {1, 1, "flat", R"({"n": 1})"}},
        0));
    std::vector<FakeUploader::Call> calls;
    client.SetUploader(std::make_unique<FakeUploader>(calls));
    engine::LogCapture log;
    // Nothing was logged in this frame; unsent rows already in the store are enough to start an
    // upload.
    Frame();
    ASSERT_EQ(calls.size(), 1U);
    const auto& events = calls[0].body["events"];
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0]["parameters"], nlohmann::json::object());
    // The other event of the batch keeps its parameters, so the replacement is made for each event
    // by itself.
    EXPECT_EQ(events[1]["parameters"], nlohmann::json({{"n", 1}}));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Analytics: parameters of event 1: "), 1U);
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
    // The same refused names every frame (an ad unit's events) are warned about once; a new one
    // is warned about again.
    for (int i = 0; i < 3; ++i) {
        client.LogEvent("has.dot");
        client.LogEvent("9_starts_with_a_digit");
        Frame();
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "would refuse"), 1U);
    client.LogEvent("has.dot");
    client.LogEvent("new-name");
    Frame();
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "stored 2 of 2 events"), 1U);
    EXPECT_TRUE(log.Contains("(first: \"new-name\")"));
    EXPECT_EQ(client.store()->Count(), 13) << "refused names are still stored";

    for (std::string_view ok : {"a", "A_b_9", "x234567890123456789012345678901234567890"})
        EXPECT_EQ(AnalyticsClient::IsValidName(ok), ok.size() <= 40) << ok;
    for (std::string_view bad : {"", "_x", "a b", "é"})
        EXPECT_FALSE(AnalyticsClient::IsValidName(bad)) << bad;
    // Names are checked several bytes at a time: every byte value at every place of every
    // length, against the plain rule.
    auto nameChar = [](int c) { return std::isalnum(c) || c == '_'; };
    for (size_t length = 1; length <= 41; ++length)
        for (size_t at = 0; at < length; ++at)
            for (int c = 0; c < 256; ++c) {
                std::string name(length, 'k');
                name[at] = static_cast<char>(c);
                bool expected = length <= 40 && nameChar(c) && (at > 0 || std::isalpha(c));
                ASSERT_EQ(AnalyticsClient::IsValidName(name), expected)
                    << "length " << length << ", byte " << c << " at " << at;
            }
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
    // new_session is still waiting for its frame at this point. The switch stops later events but
    // does not discard those already logged.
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

    // A server error, a value that is no HTTP status, and a redirect: none is a 2xx, so all four
    // events stay unsent.
    for (int failure : {500, 0, 302}) {
        calls.back().done(failure);
        EXPECT_TRUE(client.store()->Unsent(10).size() == 4) << failure;
        Frame();
        // Counted after the frame on purpose. A retry sent at once would already be included, and
        // with one upload in flight no other would follow, so the check after the wait would fail.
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

    // An output that can't be written (a reader that went away) fails the command.
    std::ostringstream closed;
    closed.setstate(std::ios::badbit);
    EXPECT_EQ(platform::PrintRecentEvents(world.dataDir(), 2, closed, err), 1);
    EXPECT_EQ(platform::PrintRecentEvents(world.dataDir() / "nowhere", 5, closed, err), 1);
    EXPECT_NE(err.str().find("could not be written"), std::string::npos);
}

}  // namespace

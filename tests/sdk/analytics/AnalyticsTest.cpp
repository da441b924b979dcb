// [SDK][Analytics] event names from words, the wait for the app-services check, and sending.
#include "platform/appservices/AnalyticsClient.h"
#include "platform/appservices/DependencyStatus.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/analytics/FireBaseAnalytics.h"
#include "tests/sdk/SdkTestWorld.h"

namespace {

using VelSDK::EventType;
using VelSDK::HttpDownloadEnum;
using VelSDK::Analytics::Analytics;
using VelSDK::Analytics::FireBaseAnalytics;
using VelSDK::Analytics::Word;

// FinishCheck and Stored stand at the two ends of an event's path: the first opens the gate that
// events wait behind, the second reads the names the client kept. In between, a test looks at
// Waiting() or EventList and steps Frame() so that main-thread work runs.
class AnalyticsTest : public sdktest::SdkTest {
  protected:
    // Swaps in a source that says the check is over. The call sends nothing itself; the list is
    // flushed by the next event.
    void FinishCheck() {
        Analytics::SetFirebaseInitializedSource([] { return true; });
    }
    // Names come back in sending order. The cap of 100 is far above the 11 events a test here
    // stores at the most, so nothing is cut off.
    std::vector<std::string> Stored() {
        std::vector<std::string> out;
        for (const auto& e : platform::AnalyticsClient::Instance().store()->Recent(100))
            out.push_back(e.name);
        return out;
    }
};

// The check is never finished in this test, so names stay in the list and Waiting() shows them
// just as they were built.
TEST_F(AnalyticsTest, NamesAreBuiltFromWords) {
    const std::string a39(39, 'a');
    // 39 characters but 78 bytes. A cut at 39 bytes would split the 20th letter, as 19 letters
    // take 38 bytes.
    std::string accented39;
    for (int i = 0; i < 39; ++i)
        accented39 += "é";
    struct Case {
        const char* what;
        std::vector<std::optional<std::string>> words;
        // Zero-based word positions at which the name so far is also sent as its own event. With
        // {0, 2} and A, B, C, position 0 sends "A"; position 2 is the last word, so "A_B_C" goes
        // once and not twice.
        std::vector<int> startIn;
        std::vector<std::string> sent;
    };
    // A null word joins as empty text, hence the double underscore in "A__C". In the case with 60
    // letters, "Firebase_GetValue_" takes 18 characters, so 21 of the 60 fit under the limit of
    // 39, while the shorter prefix goes out whole.
    const std::vector<Case> cases = {
        {"prefixes", {"A", "B", "C"}, {0, 2}, {"A", "A_B_C"}},
        {"error text",
         {"HttpDownload", "Failed", "404 Not Found"},
         {1},
         {"HttpDownload_Failed", "HttpDownload_Failed_404 Not Found"}},
        {"null word", {"A", std::nullopt, "C"}, {}, {"A__C"}},
        {"null first word", {std::nullopt}, {}, {""}},
        {"last listed once", {"A", "B"}, {1}, {"A_B"}},
        {"position out of range", {"A"}, {5}, {"A"}},
        {"39 kept", {a39}, {}, {a39}},
        {"40 cut", {a39 + "b"}, {}, {a39}},
        {"prefix short, full cut",
         {"Firebase", "GetValue", std::string(60, 'k')},
         {1},
         {"Firebase_GetValue", ("Firebase_GetValue_" + std::string(60, 'k')).substr(0, 39)}},
        // Characters, not bytes: 39 two-byte letters stay whole, a 40th goes.
        {"39 characters kept", {accented39}, {}, {accented39}},
        {"40th character cut", {accented39 + "é"}, {}, {accented39}},
    };
    for (const Case& c : cases) {
        // The list is static, so names from the case before would otherwise be compared too.
        Analytics::EventList.clear();
        std::vector<Word> words(c.words.begin(), c.words.end());
        Analytics::Event(&words, &c.startIn);
        EXPECT_EQ(Waiting(), c.sent) << c.what;
    }

    Analytics::EventList.clear();
    // Enum values become words spelled like their enumerators, so renaming one changes the event
    // name that is sent.
    Analytics::Event({EventType::InitSDK, VelSDK::InitSDKEnum::InitFirebase,
                      platform::DependencyStatus::UnavilableMissing});
    // Position 1 sends the two-word prefix first; the null third word then leaves a trailing
    // underscore on the full name.
    Analytics::Event({EventType::HttpDownload, HttpDownloadEnum::Failed, nullptr}, {1});
    Analytics::Event(nullptr, nullptr);               // a null word list sends nothing
    Analytics::Event(std::initializer_list<Word>{});  // an empty one sends a null name
    EXPECT_EQ(Waiting(),
              (std::vector<std::string>{"InitSDK_InitFirebase_UnavilableMissing",
                                        "HttpDownload_Failed", "HttpDownload_Failed_", "<null>"}));
    // A null name stays null and does not turn into an empty one.
    EXPECT_EQ(Analytics::CheckEventNameLength(std::nullopt), std::nullopt);
}

TEST_F(AnalyticsTest, EventsWaitForTheCheckAndGoOutInOrderWithTheNextOne) {
    for (int i = 0; i < 10; ++i)
        Analytics::Event({"queued", std::to_string(i)});
    Analytics::Event(std::initializer_list<Word>{});  // a null name waits too, then is dropped
    Frame();
    EXPECT_EQ(Analytics::EventList.size(), 11U);
    FinishCheck();
    Frame();
    EXPECT_EQ(Analytics::EventList.size(), 11U);  // nothing flushes the list by itself

    // Capture starts after the waiting events were queued, so the counts below cover the flush
    // alone.
    engine::LogCapture log;
    // This event finds the check finished, so it hands over the waiting names first and its own
    // name last.
    Analytics::Event("after.check");
    EXPECT_TRUE(Analytics::EventList.empty());
    EXPECT_EQ(log.Count("Firebase Event: "), 0U);  // sent on the main thread, next frame
    Frame();
    std::vector<std::string> expected;
    expected.reserve(11);
    for (int i = 0; i < 10; ++i)
        expected.push_back("queued_" + std::to_string(i));
    expected.emplace_back("after_check");  // "." becomes "_"
    EXPECT_EQ(Stored(), expected);
    // Ten queued names plus after_check; the null name is dropped without such a line.
    EXPECT_EQ(log.Count("Firebase Event: "), 11U);
    EXPECT_TRUE(log.Contains("Firebase Event: after_check"));
}

TEST_F(AnalyticsTest, SwitchedOffEventsWaitBeforeTheCheckAndAreDroppedAfterIt) {
    // The switch is not looked at while the check is pending, so the next event is still queued.
    Analytics::IsEnableAnalytics = false;
    Analytics::Event("before");
    EXPECT_EQ(Waiting(), (std::vector<std::string>{"before"}));
    FinishCheck();
    // A switched-off event after the check is dropped before it could flush the list, which is why
    // "before" goes on waiting.
    Analytics::Event("after");
    Frame();
    EXPECT_EQ(Waiting(), (std::vector<std::string>{"before"}));  // never flushed
    EXPECT_TRUE(Stored().empty());

    Analytics::IsEnableAnalytics = true;
    Analytics::Event("back_on");
    Frame();
    EXPECT_EQ(Stored(), (std::vector<std::string>{"before", "back_on"}));
}

// FinishCheck is not called here, yet the events are stored after one frame: this class does not
// wait for the check. It also keeps the dots that Analytics::Event replaces.
TEST_F(AnalyticsTest, ParameterFormsSendAsGivenAndLogTheirValues) {
    engine::LogCapture log;
    FireBaseAnalytics::Event("a.b", "score", 12);
    FireBaseAnalytics::Event("ratio.x", "value", 0.25);
    FireBaseAnalytics::Event("mode", "name", std::string("hard.one"));
    FireBaseAnalytics::Event("many", {{"level", 3L}, {"who", "me"}});
    Frame();
    EXPECT_EQ(Stored(), (std::vector<std::string>{"a.b", "ratio.x", "mode", "many"}));
    EXPECT_TRUE(log.Contains("Firebase Event: a.b parameterName:score parameterValue:12"));
    EXPECT_TRUE(log.Contains("Firebase Event: ratio.x parameterName:value parameterValue:0.25"));
    EXPECT_TRUE(log.Contains("Firebase Event: mode parameterName:name parameterValue:hard.one"));
    EXPECT_TRUE(log.Contains("Firebase Event: many parameters:[level=3, who=me]"));
    // Recent(1) gives the newest event. Its stored parameters are JSON with the number unquoted,
    // unlike the key=value form in the log.
    auto events = platform::AnalyticsClient::Instance().store()->Recent(1);
    EXPECT_EQ(events.at(0).parameters, R"({"level":3,"who":"me"})");
}

TEST_F(AnalyticsTest, InitializeFirebaseSwitchesCollectionOnWithAHalfHourSession) {
    auto& client = platform::AnalyticsClient::Instance();
    // Both settings start at values other than the expected ones, so a pass shows that
    // InitializeFirebase set them.
    client.SetAnalyticsCollectionEnabled(false);
    client.SetSessionTimeoutDuration(std::chrono::seconds(1));
    engine::LogCapture log;
    FireBaseAnalytics().InitializeFirebase();
    EXPECT_TRUE(client.collectionEnabled());
    EXPECT_EQ(client.sessionTimeout(), std::chrono::minutes(30));
    EXPECT_TRUE(log.Contains("Firebase: Initialize Analytics"));
}

}  // namespace

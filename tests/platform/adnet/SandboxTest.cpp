// [platform][adnet] the sandbox network's answers: callbacks on its own thread, the fill model,
// forced answers, latencies on the engine's clock, expiry, determinism and the journal.
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/settings/Settings.h"
#include "tests/platform/adnet/SandboxWorld.h"

namespace {

using namespace adnettest;
using Names = std::vector<std::string>;

// Each test sets up static Sandbox state, loads an ad whose callbacks add their names to a Calls,
// moves the engine clock with w.Run or w.Frame, then compares the names in arrival order. The
// Sandbox state belongs to the process and not to the fixture, so SandboxWorld resets it when
// built and again when destroyed. Time passes only through those frame calls, which lets a test
// stop just before and just after a deadline.
class SandboxTest : public ::testing::Test {
  protected:
    SandboxWorld w;
    Calls calls;
};

TEST_F(SandboxTest, CallbacksArriveOnTheSandboxThreadNeverOnTheMainThread) {
    Sandbox::SetSynchronousDelivery(false);
    auto ad = InterstitialAd::Create("unit-a");
    Listen(*ad, calls);
    std::thread::id initThread;
    MobileAds::Initialize([&](const InitializationStatus& s) {
        initThread = std::this_thread::get_id();
        EXPECT_TRUE(s.adapterReady.at("SandboxAdapter"));
    });
    ad->LoadAd(AdRequest::Builder().Build());
    w.Run(1);
    // With synchronous delivery off, running frames doesn't mean the callbacks have finished. This
    // wait must come before the reads below, as initThread is a plain variable written by the
    // callback.
    Sandbox::WaitForCallbacks();
    EXPECT_EQ(calls.names(), Names{"loaded"});
    EXPECT_FALSE(calls.anyOnMain());
    // A default id would mean the initialisation callback never ran, and the next check would then
    // pass for nothing.
    EXPECT_NE(initThread, std::thread::id{});
    EXPECT_NE(initThread, std::this_thread::get_id());
}

TEST_F(SandboxTest, InitialisationCompletesAfterItsDelayOrNever) {
    Sandbox::SetInitDelay(3);
    int done = 0;
    MobileAds::Initialize([&](const InitializationStatus&) { ++done; });
    // 2.9 s stops just short of the 3 s delay and the next 0.2 s reaches 3.1 s.
    w.Run(2.9);
    EXPECT_EQ(done, 0);
    w.Run(0.2);
    EXPECT_EQ(done, 1);

    // No value means the initialisation never completes, so done keeps the 1 of the first call
    // even after two minutes.
    Sandbox::SetInitDelay(std::nullopt);
    MobileAds::Initialize([&](const InitializationStatus&) { ++done; });
    w.Run(120);
    EXPECT_EQ(done, 1);
}

TEST_F(SandboxTest, TheMainThreadExecutorRunsActionsInOrderInTheNextFrame) {
    std::vector<int> order;
    std::thread other([&] {
        MobileAds::ExecuteOnMainThread([&] { order.push_back(1); });
        MobileAds::ExecuteOnMainThread([&] { order.push_back(2); });
    });
    // Joining first puts both actions in the queue before the check and the frame, so an empty
    // order shows that neither ran on the calling thread.
    other.join();
    EXPECT_TRUE(order.empty());
    w.Frame();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(SandboxTest, EachModelAnswersWithItsFillOrItsError) {
    struct Case {
        FillModel model;
        std::string expected;
    };
    FillModel fills;
    FillModel network;
    network.fillRate = 0;
    network.errorCode = ErrorCode::NetworkError;
    network.errorMessage = "Cable unplugged.";
    FillModel internal;
    internal.fillRate = 0;
    internal.errorCode = ErrorCode::InternalError;
    internal.errorMessage = "Boom.";
    FillModel none;
    // Only the rate is changed: the expected code 3 and "No fill." are the model's default error.
    none.fillRate = 0;
    for (const Case& c : {Case{fills, "loaded"}, Case{network, "failed:2:Cable unplugged."},
                          Case{internal, "failed:0:Boom."}, Case{none, "failed:3:No fill."}}) {
        // All four cases share one Calls and one unit, so the names of the case before must go and
        // SetModel replaces its model.
        calls.Clear();
        Sandbox::SetModel("unit-m", c.model);
        auto ad = Request<RewardedAd>("unit-m", calls);
        w.Run(1);
        EXPECT_EQ(calls.names(), Names{c.expected});
        EXPECT_EQ(ad->IsLoaded(), c.expected == "loaded");
    }
}

TEST_F(SandboxTest, ForcedAnswersWinOverTheModelForOneLoadEach) {
    // Forced answers queue per unit and each load takes one, oldest first. Four are queued for
    // five loads, so the fifth falls back to the unit's model and fills.
    Sandbox::ForceNextAnswer("unit-f", ForcedAnswer::NoFill);
    Sandbox::ForceNextAnswer("unit-f", ForcedAnswer::NetworkError);
    Sandbox::ForceNextAnswer("unit-f", ForcedAnswer::InternalError);
    Sandbox::ForceNextAnswer("unit-f", ForcedAnswer::TimeOut);
    FillModel never;
    // The model alone would never fill, so a "loaded" from this unit can come only from the forced
    // answer.
    never.fillRate = 0;
    Sandbox::SetModel("unit-g", never);
    Sandbox::ForceNextAnswer("unit-g", ForcedAnswer::Fill);

    auto ad = InterstitialAd::Create("unit-f");
    Listen(*ad, calls);
    for (int i = 0; i < 5; ++i) {
        ad->LoadAd(AdRequest::Builder().Build());
        w.Run(60);  // the time-out: a minute and no answer
    }
    // Five loads leave four names, because the timed-out fourth adds none.
    EXPECT_EQ(calls.names(), (Names{"failed:3:No fill.", "failed:2:Network error.",
                                    "failed:0:Internal error.", "loaded"}));
    auto forcedFill = InterstitialAd::Create("unit-g");
    Calls g;
    Listen(*forcedFill, g);
    forcedFill->LoadAd(AdRequest::Builder().Build());
    w.Run(1);
    EXPECT_EQ(g.names(), Names{"loaded"});
}

TEST_F(SandboxTest, LatencyIsMeasuredOnTheEngineClock) {
    FillModel slow;
    slow.latencySeconds = 2;
    auto ad = Request<InterstitialAd>("unit-s", calls, slow);
    // 1.95 s is short of the 2 s latency; the further 0.1 s makes 2.05 s and passes it.
    w.Run(1.95);
    EXPECT_TRUE(calls.names().empty());
    EXPECT_FALSE(ad->IsLoaded());
    w.Run(0.1);
    EXPECT_EQ(calls.names(), Names{"loaded"});
}

TEST_F(SandboxTest, ALoadedAdExpiresAndThenFailsToShow) {
    FillModel m;
    m.latencySeconds = 0;
    m.expirySeconds = 10;
    auto ad = Request<InterstitialAd>("unit-e", calls, m);
    w.Run(9);
    EXPECT_TRUE(ad->IsLoaded());
    // The ad loads at once, so 9 s is within its 10 s life and 10.5 s is past it.
    w.Run(1.5);
    EXPECT_FALSE(ad->IsLoaded());
    ad->Show();
    w.Frame();
    EXPECT_EQ(calls.names(), (Names{"loaded", "showFailed:5:The ad has expired."}));
    EXPECT_FALSE(Sandbox::FullScreenAd());
}

TEST_F(SandboxTest, ShowFailuresAndReuseAreShowErrors) {
    FillModel failing;
    // This rate affects Show only: the load below still fills, and the failure appears when the ad
    // is shown.
    failing.showFailureRate = 1;
    Sandbox::SetModel("unit-x", failing);
    auto bad = InterstitialAd::Create("unit-x");
    Listen(*bad, calls);
    bad->Show();  // nothing loaded
    bad->LoadAd(AdRequest::Builder().Build());
    w.Run(1);
    bad->Show();
    w.Frame();
    EXPECT_EQ(calls.names(), (Names{"showFailed:5:The ad is not ready to be shown.", "loaded",
                                    "showFailed:5:The ad failed to show."}));

    Calls ok;
    auto good = Request<InterstitialAd>("unit-ok", ok);
    w.Run(1);
    good->Show();
    w.Frame();
    // Showing uses up the loaded ad, so it stops counting as loaded while it is still on screen.
    EXPECT_FALSE(good->IsLoaded());
    w.ClickControl(Sandbox::Control::Close);
    // Showing again without a new load gives code 4, unlike the code 5 of an ad that was never
    // loaded.
    good->Show();
    w.Frame();
    EXPECT_EQ(ok.names(), (Names{"loaded", "opened", "impression", "paid", "closed",
                                 "showFailed:4:The ad has already been shown."}));
}

TEST_F(SandboxTest, TheSameSeedGivesTheSameAnswers) {
    FillModel half;
    half.fillRate = 0.5;
    half.latencySeconds = 0;
    auto run = [&](uint64_t seed) {
        // Reset, seed and model are repeated for each run, so that nothing but the seed can make
        // two patterns differ.
        Sandbox::Reset();
        Sandbox::SetSeed(seed);
        Sandbox::SetModel("unit-r", half);
        Calls c;
        auto ad = InterstitialAd::Create("unit-r");
        Listen(*ad, c);
        std::string pattern;
        for (int i = 0; i < 32; ++i) {
            c.Clear();
            ad->LoadAd(AdRequest::Builder().Build());
            w.Frame();
            // With no latency one frame is enough for the answer; at(0) throws if none came.
            pattern += c.names().at(0) == "loaded" ? '1' : '0';
        }
        return pattern;
    };
    const std::string a = run(7);
    EXPECT_EQ(a, run(7));
    EXPECT_NE(a, run(8));
    // A pattern of one repeated answer would say nothing about the draws, so both kinds must
    // occur.
    EXPECT_NE(a.find('0'), std::string::npos);
    EXPECT_NE(a.find('1'), std::string::npos);
}

TEST_F(SandboxTest, AForcedAnswerDoesNotShiftTheUnitsLaterDraws) {
    FillModel half;
    half.fillRate = 0.5;
    half.latencySeconds = 0;
    constexpr int kForcedAt = 5;
    // The answers of 24 loads of one unit ('1' filled, '0' not, 'T' none), with `forced` for
    // load kForcedAt when given.
    auto run = [&](std::optional<ForcedAnswer> forced) {
        Sandbox::Reset();
        Sandbox::SetSeed(21);
        Sandbox::SetModel("unit-d", half);
        Calls c;
        auto ad = InterstitialAd::Create("unit-d");
        Listen(*ad, c);
        std::string pattern;
        for (int i = 0; i < 24; ++i) {
            // Queued just before load 5, so that load takes it and the others use the model.
            if (i == kForcedAt && forced) Sandbox::ForceNextAnswer("unit-d", *forced);
            c.Clear();
            ad->LoadAd(AdRequest::Builder().Build());
            w.Frame();
            const auto names = c.names();
            pattern += names.empty() ? 'T' : names[0] == "loaded" ? '1' : '0';
        }
        return pattern;
    };
    const std::string plain = run(std::nullopt);
    // Both answers must occur after the forced load; if the rest were all alike, a shift by one
    // draw would go unseen.
    ASSERT_NE(plain.find('0', kForcedAt + 1), std::string::npos);
    ASSERT_NE(plain.find('1', kForcedAt + 1), std::string::npos);
    const struct {
        ForcedAnswer answer;
        char seen;
    } cases[] = {{ForcedAnswer::Fill, '1'},
                 {ForcedAnswer::NoFill, '0'},
                 {ForcedAnswer::NetworkError, '0'},
                 {ForcedAnswer::TimeOut, 'T'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.seen));
        std::string expected = plain;
        // Only character 5 may change. If a forced load skipped its draw, each later load would
        // get its neighbour's answer and the tail would differ.
        expected[kForcedAt] = c.seen;
        EXPECT_EQ(run(c.answer), expected);
    }
}

TEST_F(SandboxTest, TheJournalRecordsEveryRequestWithItsExtras) {
    auto banner = BannerView::Create("b", AdSize::Banner(), AdPosition::Bottom);
    auto inter = InterstitialAd::Create("i");
    auto rewarded = RewardedAd::Create("r");
    banner->LoadAd(AdRequest::Builder().Build());
    inter->LoadAd(AdRequest::Builder().AddExtra("npa", "1").Build());
    rewarded->LoadAd(AdRequest::Builder().AddExtra("npa", "1").Build());
    // No frame has run yet: requests enter the journal in LoadAd itself, in call order, without
    // waiting for an answer.
    auto journal = Sandbox::Requests();
    ASSERT_EQ(journal.size(), 3U);
    EXPECT_EQ(journal[0].format, "banner");
    EXPECT_TRUE(journal[0].extras.empty());
    EXPECT_EQ(journal[1].adUnitId, "i");
    EXPECT_EQ(journal[1].format, "interstitial");
    EXPECT_EQ(journal[1].extras.at("npa"), "1");
    EXPECT_EQ(journal[2].format, "rewarded");
    EXPECT_EQ(journal[2].extras.at("npa"), "1");
}

TEST_F(SandboxTest, DestroyStopsEveryLaterCallback) {
    auto ad = Request<InterstitialAd>("unit-d", calls);
    // No frame has run since the load, so its answer is still pending when the ad is destroyed.
    ad->Destroy();
    w.Run(2);
    EXPECT_TRUE(calls.names().empty());
    EXPECT_FALSE(ad->IsLoaded());
}

TEST_F(SandboxTest, AnswersPendingWhenTheEngineStopsNeverReachTheNextOne) {
    FillModel slow;
    slow.latencySeconds = 5;
    auto ad = Request<InterstitialAd>("unit-p", calls, slow);
    int executed = 0;
    MobileAds::ExecuteOnMainThread([&] { ++executed; });
    // Both the 5 s answer and the queued action are still waiting here. The new engine then runs
    // for 10 s, long enough for either to show up if it had been carried over.
    w.world.Restart();
    Sandbox::Attach(w.world.engine());
    w.Run(10);
    EXPECT_TRUE(calls.names().empty());
    EXPECT_EQ(executed, 0);
}

TEST_F(SandboxTest, ANewLoadReplacesTheAnswerOfTheEarlierOne) {
    FillModel slow;
    slow.latencySeconds = 1;
    auto ad = Request<InterstitialAd>("unit-n", calls, slow);
    w.Run(0.5);
    // The first answer was due at 1 s and the second is due at 1.5 s. Running to 2.5 s covers
    // both, so a single "loaded" proves the first was dropped, though the journal keeps both
    // requests.
    ad->LoadAd(AdRequest::Builder().Build());
    w.Run(2);
    EXPECT_EQ(calls.names(), Names{"loaded"});
    EXPECT_EQ(Sandbox::Requests().size(), 2U);
}

TEST_F(SandboxTest, ModelsComeFromTheSettingsFileAndTheEnvironment) {
    // The file and the environment variable must both be in place before Configure builds the
    // models from them.
    std::ofstream(w.world.dataDir() / "settings.json")
        << R"({"adnet_fill_rate": 0.25, "adnet_latency_seconds": 3,
              "adnet_interstitial_error": "network_error", "adnet_interstitial_fill_rate": 0,
              "adnet_init_delay_seconds": "never", "adnet_reward_seconds": 2})";
    ::setenv("ARROW_ADNET_EXPIRY_SECONDS", "42", 1);
    w.world.Restart();
    Sandbox::Reset();
    Sandbox::Configure();
    ::unsetenv("ARROW_ADNET_EXPIRY_SECONDS");
    // A unit without a model of its own gets the general values: rate and latency from the file,
    // expiry from the environment.
    const FillModel m = Sandbox::ModelFor("any-unit");
    EXPECT_DOUBLE_EQ(m.fillRate, 0.25);
    EXPECT_DOUBLE_EQ(m.latencySeconds, 3);
    EXPECT_DOUBLE_EQ(m.expirySeconds, 42);
    // The interstitial's own keys, over the general ones.
    Sandbox::Attach(w.world.engine());
    // The interstitial rate of 0 replaces the general 0.25, which makes the failure certain. The
    // latency has no interstitial key, so the general 3 s applies and 3.1 s is enough.
    auto ad = Request<InterstitialAd>("i", calls);
    w.Run(3.1);
    EXPECT_EQ(calls.names(), Names{"failed:2:Network error."});
    int done = 0;
    MobileAds::Initialize([&](const InitializationStatus&) { ++done; });
    w.Run(60);
    EXPECT_EQ(done, 0);
}

}  // namespace

// [SDK][MainThread] the main-thread queues: order, one-frame delay, errors.
#include <stdexcept>
#include <thread>

#include "tests/sdk/SdkTestWorld.h"

namespace {

using VelSDK::Tools::ArgumentNullError;
using VelSDK::Tools::MainThread;

// The tests post small actions that write their names into the journal, step the world frame by
// frame and compare the journal after each step, so both the order and the frame of an action are
// checked.
class MainThreadTest : public sdktest::SdkTest {
  protected:
    std::vector<std::string> journal;
};

// Order is promised for each posting thread by itself; how the four threads interleave is left
// open.
TEST_F(MainThreadTest, ActionsFromFourThreadsRunInTheNextFrameInTheOrderEachPosted) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::vector<std::pair<int, int>> ran;  // written on the main thread only
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &ran] {
            // The thread number and the index are copied into the action, since both loop
            // variables are gone or changed by the time it runs.
            for (int i = 0; i < kPerThread; ++i)
                MainThread::executeInUpdate([t, i, &ran] { ran.emplace_back(t, i); });
        });
    // After the joins all 8000 actions are queued, so a single frame has to run every one of them.
    for (auto& th : threads)
        th.join();
    EXPECT_TRUE(ran.empty());
    Frame();
    ASSERT_EQ(ran.size(), static_cast<size_t>(kThreads * kPerThread));
    std::vector<int> next(kThreads, 0);
    // `next[t]` is the index expected next from thread t. The run (0,0), (1,0), (0,1) passes,
    // while (0,1) before (0,0) fails.
    for (auto [t, i] : ran)
        ASSERT_EQ(i, next[t]++) << "thread " << t << " out of order";
}

// The frame runs the actions that were queued when it began. If it went on until the queue was
// empty, an action that posts itself again would never let the frame end.
TEST_F(MainThreadTest, APostFromARunningActionWaitsOneFrame) {
    MainThread::executeInUpdate([&] {
        journal.emplace_back("outer");
        MainThread::executeInUpdate([&] { journal.emplace_back("inner"); });
    });
    // Posted before the first frame, so it is ahead of "inner", which is posted only once "outer"
    // runs.
    MainThread::executeInUpdate([&] { journal.emplace_back("second"); });
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"outer", "second"}));
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"outer", "second", "inner"}));
}

TEST_F(MainThreadTest, EachQueueRunsInItsOwnPhaseOfTheFrame) {
    // Posted in a different order than they must run, so the expected order can come only from the
    // phases of the frame.
    MainThread::executeInLateUpdate([&] { journal.emplace_back("late"); });
    MainThread::executeInUpdate([&] { journal.emplace_back("update"); });
    MainThread::executeInFixedUpdate([&] { journal.emplace_back("fixed"); });
    // The frame is as long as one fixed step, so the fixed queue gets its turn in it too.
    world->Step(world->time().fixedDeltaTime);
    EXPECT_EQ(journal, (std::vector<std::string>{"fixed", "update", "late"}));
}

TEST_F(MainThreadTest, ANullActionThrowsAndQueuesNothing) {
    for (auto post : {&MainThread::executeInUpdate, &MainThread::executeInLateUpdate,
                      &MainThread::executeInFixedUpdate}) {
        try {
            // The error must reach the caller at the moment of posting, not appear later in a
            // frame where the caller can no longer be told.
            post(nullptr);
            FAIL() << "a null action was accepted";
        } catch (const ArgumentNullError& e) {
            EXPECT_EQ(e.paramName(), "action");
        }
    }
    // A null action that had been queued after all would fail in this frame and leave a line in
    // the log.
    engine::LogCapture log;
    world->Step(world->time().fixedDeltaTime);
    EXPECT_TRUE(log.entries().empty());  // nothing ran, nothing failed
}

TEST_F(MainThreadTest, AThrowingActionEndsItsBatchAndTheRestIsDropped) {
    engine::LogCapture log;
    MainThread::executeInUpdate([&] { journal.emplace_back("a"); });
    MainThread::executeInUpdate([] { throw std::runtime_error("broken callback"); });
    MainThread::executeInUpdate([&] { journal.emplace_back("c"); });
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"a"}));
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "broken callback"), 1U);
    // A later post shows two things: the queue still works after the error, and "c" does not come
    // back with the next batch.
    MainThread::executeInUpdate([&] { journal.emplace_back("d"); });
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "d"}));
}

// The routine keeps a reference to the journal while it is suspended, so the vector must outlive
// its last step.
engine::Routine TwoSteps(std::vector<std::string>& journal) {
    journal.emplace_back("started");
    co_await engine::NextFrame();
    journal.emplace_back("resumed");
}

TEST_F(MainThreadTest, RoutinesStartOnTheHiddenPersistentHost) {
    MainThread* host = MainThread::Instance();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(MainThread::Instance(), host);
    EXPECT_EQ(host->gameObject().name(), "MainThreadExecuter");
    EXPECT_TRUE(host->gameObject().hidden());
    EXPECT_TRUE(host->gameObject().persistent());
    // A search by name does not find the hidden host, so Instance() is the way to reach it.
    EXPECT_EQ(world->Find("MainThreadExecuter"), nullptr);

    // The call itself runs nothing. The first part runs in the next frame, and the part after
    // NextFrame in the frame after that.
    MainThread::executeRoutine(TwoSteps(journal));
    EXPECT_TRUE(journal.empty());
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"started"}));
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"started", "resumed"}));
}

// The world is built directly here, so the test itself chooses when the host appears.
TEST(MainThreadBeforeInstanceTest, ActionsWaitUntilTheHostExists) {
    testsupport::TestWorld world;
    int runs = 0;
    MainThread::executeInUpdate([&] { ++runs; });
    world->Step(1.0 / 60);
    // Without a host the frame neither runs the action nor drops it; it stays queued and runs once
    // in the first frame after Instance().
    EXPECT_EQ(runs, 0);
    MainThread::Instance();
    world->Step(1.0 / 60);
    EXPECT_EQ(runs, 1);
}

}  // namespace

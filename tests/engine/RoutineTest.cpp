// [Engine][Routines] waiting routines and timed calls.
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/Behaviour.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::Routine;

int g_fires = 0;

class Host : public engine::Behaviour {
  public:
    int fired = 0;
    void Fire() {
        ++fired;
        ++g_fires;
    }
};

struct Probe {
    int steps = 0;
    bool finished = false;
};

Routine WaitGame(Probe& p, double seconds) {
    co_await engine::WaitSeconds(seconds);
    p.finished = true;
}

Routine WaitReal(Probe& p, double seconds) {
    co_await engine::WaitRealSeconds(seconds);
    p.finished = true;
}

Routine CountFrames(Probe& p) {
    for (;;) {
        ++p.steps;
        co_await engine::NextFrame();
    }
}

Routine Inner(Probe& p) {
    ++p.steps;
    co_await engine::NextFrame();
    ++p.steps;
    throw std::runtime_error("inner failed");
}

Routine Outer(Probe& p) {
    try {
        co_await Inner(p);
    } catch (const std::runtime_error&) {
        p.steps += 10;
    }
    co_await engine::NextFrame();
    co_await Inner(p);  // this time the error leaves the routine
    p.finished = true;
}

class RoutineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Describe<Host>("Host").Method("Fire", &Host::Fire);
        host = &engine::GameObject::Create("Host").AddComponent<Host>();
    }
    testsupport::TestWorld world;
    Host* host = nullptr;
};

TEST_F(RoutineTest, GameTimeWaitsPauseAtTimeScaleZeroAndRealTimeWaitsDoNot) {
    Probe game, real;
    host->StartRoutine(WaitGame(game, 1.0));
    host->StartRoutine(WaitReal(real, 1.0));
    engine::Time::SetTimeScale(0);
    world->Advance(1.5, 0.1);
    EXPECT_FALSE(game.finished);
    EXPECT_TRUE(real.finished);
    engine::Time::SetTimeScale(1);
    world->Advance(0.9, 0.1);
    EXPECT_FALSE(game.finished);
    world->Advance(0.2, 0.1);
    EXPECT_TRUE(game.finished);
}

TEST_F(RoutineTest, ARoutineRunsToItsFirstWaitAtOnceAndResumesOncePerFrame) {
    Probe p;
    auto h = host->StartRoutine(CountFrames(p));
    EXPECT_EQ(p.steps, 1);
    world->Step(0.01);
    world->Step(0.01);
    EXPECT_EQ(p.steps, 3);
    host->StopRoutine(h);
    world->Step(0.01);
    EXPECT_EQ(p.steps, 3);
    EXPECT_EQ(world->runningRoutineCount(), 0U);
}

TEST_F(RoutineTest, RoutinesEndWithTheirObjectDestroyedOrDeactivated) {
    Probe a, b;
    host->StartRoutine(CountFrames(a));
    auto& other = engine::GameObject::Create("Other").AddComponent<Host>();
    other.StartRoutine(CountFrames(b));
    world->Step(0.01);
    engine::Destroy(&host->gameObject());
    other.gameObject().SetActive(false);
    world->Step(0.01);
    world->Step(0.01);
    EXPECT_EQ(a.steps, 3) << "resumed in the frame of the destroy, then gone";
    EXPECT_EQ(b.steps, 2);
    EXPECT_EQ(world->runningRoutineCount(), 0U);

    engine::LogCapture log;
    other.StartRoutine(CountFrames(b));
    EXPECT_TRUE(
        log.Contains("Coroutine couldn't be started because the game object 'Other' is inactive!"));
}

TEST_F(RoutineTest, NestedRoutinesPassErrorsUpAndAnUncaughtErrorIsLogged) {
    engine::LogCapture log;
    Probe p;
    host->StartRoutine(Outer(p));
    world->Advance(0.1, 0.01);
    EXPECT_EQ(p.steps, 14);
    EXPECT_FALSE(p.finished);
    EXPECT_TRUE(log.Contains("Routine of Host on 'Host' threw: inner failed"));
    EXPECT_EQ(world->runningRoutineCount(), 0U);
}

TEST_F(RoutineTest, WaitUntilResumesInTheFirstFrameItsConditionHolds) {
    bool open = false;
    Probe p;
    host->StartRoutine([](bool& flag, Probe& pr) -> Routine {
        co_await engine::WaitUntil([&flag] { return flag; });
        pr.finished = true;
    }(open, p));
    world->Advance(1);
    EXPECT_FALSE(p.finished);
    open = true;
    world->Step(0.01);
    EXPECT_TRUE(p.finished);
}

TEST_F(RoutineTest, TimedCallsFireOnceInGameTimeAndCancelByName) {
    host->Invoke("Fire", 0.2F);
    EXPECT_TRUE(host->IsInvoking("Fire"));
    world->Advance(0.19, 0.01);
    EXPECT_EQ(host->fired, 0);
    world->Advance(0.02, 0.01);
    EXPECT_EQ(host->fired, 1);
    EXPECT_FALSE(host->IsInvoking("Fire"));
    world->Advance(1);
    EXPECT_EQ(host->fired, 1);

    host->Invoke("Fire", 0.2F);
    host->Invoke("Fire", 0.3F);
    host->CancelInvoke("Fire");
    EXPECT_FALSE(host->IsInvoking());
    world->Advance(1);
    EXPECT_EQ(host->fired, 1);

    engine::Time::SetTimeScale(0);
    host->Invoke("Fire", 0.2F);
    world->Advance(1);
    EXPECT_EQ(host->fired, 1) << "timed calls run in game time";
    engine::Time::SetTimeScale(1);

    engine::LogCapture log;
    host->Invoke("Missing", 0.1F);
    EXPECT_TRUE(log.Contains("Trying to Invoke method: Host.Missing couldn't be called."));

    // A destroyed behaviour's pending calls never run.
    world->Advance(0.5);
    g_fires = 0;
    host->Invoke("Fire", 0.1F);
    engine::Destroy(host);
    world->Advance(0.5);
    EXPECT_EQ(g_fires, 0);
}

}  // namespace

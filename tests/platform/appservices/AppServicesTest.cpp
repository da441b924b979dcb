// [Platform][AppServices] the dependency check and main-thread continuations.
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "platform/appservices/AppServices.h"
#include "tests/support/TestWorld.h"

namespace {

using platform::AppServices;
using platform::DependencyStatus;
using platform::Task;
using platform::TaskCompletionSource;

// Checks that continuations run from the world's frames and not inside the call that adds them or
// ends the task. The dependency check hands out such a task, and an environment variable can force
// its answer. Each test makes its own world, adds a continuation that writes to captured locals,
// steps frames and then looks at those locals.
TEST(AppServicesTest, TheCheckAnswersAvailableOnALaterFrame) {
    testsupport::TestWorld world;
    std::optional<DependencyStatus> answer;
    uint64_t answeredIn = 0;
    Task<DependencyStatus> task = AppServices::CheckAndFixDependenciesAsync();
    task.ContinueWithOnMainThread([&](const Task<DependencyStatus>& t) {
        answer = t.Result();
        answeredIn = world->time().frameCount;
    });
    EXPECT_FALSE(answer);  // never inline
    // The answer may take more than one frame; the loop stops at the first that brings it.
    for (int i = 0; i < 3 && !answer; ++i)
        world->Step(1.0 / 60);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, DependencyStatus::Available);
    EXPECT_GE(answeredIn, 1U);
    EXPECT_TRUE(task.IsCompletedSuccessfully());
}

TEST(AppServicesTest, TheSettingsForceAStatusAndUnknownNamesFallBackToAvailable) {
    struct Case {
        const char* setting;
        DependencyStatus expected;
    };
    for (Case c : {Case{"UnavilableMissing", DependencyStatus::UnavilableMissing},
                   Case{"UnavailableUpdaterequired", DependencyStatus::UnavailableUpdaterequired},
                   Case{"Broken", DependencyStatus::Available}}) {
        // Set before the world and the check exist, so it is in place whenever it is read. The 1
        // overwrites the previous case's value.
        setenv("ARROW_APPSERVICES_DEPENDENCY_STATUS", c.setting, 1);
        testsupport::TestWorld world;
        std::optional<DependencyStatus> answer;
        AppServices::CheckAndFixDependenciesAsync().ContinueWithOnMainThread(
            [&](const Task<DependencyStatus>& t) { answer = t.Result(); });
        world->Advance(0.1);
        ASSERT_TRUE(answer) << c.setting;
        EXPECT_EQ(*answer, c.expected) << c.setting;
        EXPECT_STREQ(platform::ToString(*answer), platform::ToString(c.expected));
    }
    // The environment belongs to the whole process, so a forced status would reach later tests.
    unsetenv("ARROW_APPSERVICES_DEPENDENCY_STATUS");
}

TEST(AppServicesTest, ATaskEndedOnAnotherThreadContinuesOnTheMainThreadOnce) {
    testsupport::TestWorld world;
    TaskCompletionSource<int> source;
    std::thread::id ranOn;
    int runs = 0;
    source.task().ContinueWithOnMainThread([&](const Task<int>& t) {
        ranOn = std::this_thread::get_id();
        // Keeps the outcomes apart: one good run gives 1, two give 2, a fault gives 100.
        runs += t.IsFaulted() ? 100 : 1;
    });
    // The lambda works on a copy of the source, yet both stand for one task: the 7 set here is
    // read from the outer source below.
    std::thread worker([source]() mutable {
        source.SetResult(7);
        source.SetException("late");  // ignored: the task has ended
    });
    // Joined before the step, so the task has ended by the time the frame looks for continuations.
    worker.join();
    world->Step(1.0 / 60);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(source.task().Result(), 7);
    // A continuation added after the end still runs on a later frame, not inline.
    source.task().ContinueWithOnMainThread([&](const Task<int>&) { ++runs; });
    EXPECT_EQ(runs, 1);
    world->Step(1.0 / 60);
    EXPECT_EQ(runs, 2);
}

}  // namespace

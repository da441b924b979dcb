#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/TaskQueue.h"

namespace {

using engine::TaskQueue;

TEST(TaskQueue, RunsPostedTasksInOrderAndLeavesLaterOnesForTheNextRun) {
    TaskQueue queue;
    std::vector<std::string> ran;
    queue.Post([&] {
        ran.push_back("a");
        queue.Post([&] { ran.push_back("c"); });
    });
    queue.Post([&] { ran.push_back("b"); });
    queue.Post(nullptr);
    EXPECT_EQ(queue.pendingCount(), 2U);
    EXPECT_EQ(queue.RunPosted(), 2U);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(queue.RunPosted(), 1U);
    EXPECT_EQ(ran.back(), "c");
    EXPECT_EQ(queue.RunPosted(), 0U);
}

TEST(TaskQueue, TasksPostedFromAnotherThreadRunInTheOrderPosted) {
    TaskQueue queue;
    std::vector<int> ran;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i)
            queue.Post([&ran, i] { ran.push_back(i); });
    });
    poster.join();
    queue.RunPosted();
    ASSERT_EQ(ran.size(), 100U);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(ran[static_cast<size_t>(i)], i);
}

TEST(TaskQueue, ATaskThatThrowsDoesNotStopTheOthersAndARunFromInsideRunsNothing) {
    TaskQueue queue;
    int ran = 0;
    size_t inner = 99;
    queue.Post([] { throw std::runtime_error("listener failed"); });
    queue.Post([&] {
        ++ran;
        inner = queue.RunPosted();
    });
    queue.Post([&] { ++ran; });
    EXPECT_EQ(queue.RunPosted(), 3U);
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(inner, 0U);
    EXPECT_FALSE(queue.running());
}

TEST(TaskQueue, OnlyABackgroundQueueCountsAsOffTheMainThreadWhileItRuns) {
    TaskQueue main;
    TaskQueue background(TaskQueue::Context::Background);
    std::vector<bool> seen;
    main.Post([&] { seen.push_back(TaskQueue::InBackgroundTask()); });
    background.Post([&] {
        seen.push_back(TaskQueue::InBackgroundTask());
        // A main-thread queue run from a background task is still inside that task.
        main.Post([&] { seen.push_back(TaskQueue::InBackgroundTask()); });
        main.RunPosted();
    });
    background.Post([] { throw 1; });
    main.RunPosted();
    background.RunPosted();
    EXPECT_EQ(seen, (std::vector<bool>{false, true, true}));
    EXPECT_FALSE(TaskQueue::InBackgroundTask());
}

}  // namespace

// Tasks run later, one after the other in the order posted: the browser's stand-in for a thread of
// callbacks (the ad network's, a finished fetch's). The page has one thread, so a "background"
// queue runs its tasks as later turns of the event loop, never inside a frame; while it runs one,
// InBackgroundTask() is true, so that code asking whether it runs on the main thread gets the
// answer it would get on the thread the queue stands in for, and posts to the main-thread queue.
//
//   engine::TaskQueue queue(engine::TaskQueue::Context::Background);
//   queue.Post([] { /* later, in order */ });
//   queue.RunPosted();  // from the event loop's next turn
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace engine {

class TaskQueue {
  public:
    enum class Context { Main, Background };

    explicit TaskQueue(Context context = Context::Main) : context_(context) {}
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    // Any thread. A null task is dropped.
    void Post(std::function<void()> task);
    // Runs the tasks posted before the call, in order; tasks they post wait for the next run. A
    // task that throws is logged and the others still run, as a client library's thread goes on
    // after a listener throws. A call from inside one of its own tasks runs nothing (it cannot
    // wait for itself). Returns how many tasks ran.
    std::size_t RunPosted();
    std::size_t pendingCount() const;
    // True while this queue runs a task.
    bool running() const { return running_; }

    // True while a background queue runs a task on the calling thread.
    static bool InBackgroundTask() { return backgroundDepth_ > 0; }

  private:
    const Context context_;
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
    bool running_ = false;
    static thread_local int backgroundDepth_;
};

}  // namespace engine

/*
 * Callbacks are appended under a mutex and run later in batches, on the thread that calls
 * RunPosted. Each run takes the whole list at once. Exceptions are logged and the batch goes on.
 */
#include "engine/TaskQueue.h"

#include <exception>
#include <string>

#include "engine/Log.h"

namespace engine {

thread_local int TaskQueue::backgroundDepth_ = 0;

void TaskQueue::Post(std::function<void()> task) {
    if (!task) return;
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
}

std::size_t TaskQueue::pendingCount() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

std::size_t TaskQueue::RunPosted() {
    if (running_) return 0;
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // Swapping frees the lock before tasks run, so a task can Post here without deadlock.
        batch.swap(tasks_);
    }
    running_ = true;
    const bool background = context_ == Context::Background;
    // A counter, so a nested run of another background queue leaves it above zero when it ends.
    if (background) ++backgroundDepth_;
    std::size_t ran = 0;
    for (auto& task : batch) {
        try {
            task();
        } catch (const std::exception& e) {
            Log::Error(std::string("A queued task threw: ") + e.what());
        } catch (...) {
            Log::Error("A queued task threw an unknown exception");
        }
        ++ran;
    }
    if (background) --backgroundDepth_;
    running_ = false;
    return ran;
}

}  // namespace engine

/*
 * Runs posted tasks one at a time on a worker thread, with one mutex guarding the queue, the stop
 * flag and the two counters. Post counts a task in, Run counts it out once it has finished, and
 * Drain compares the two counts to know when to return.
 */
#include "platform/adnet/CallbackThread.h"

#include <exception>
#include <string>

#include "engine/Log.h"

namespace platform::adnet {

CallbackThread& CallbackThread::Instance() {
    static CallbackThread instance;
    return instance;
}

CallbackThread::CallbackThread() : thread_([this] { Run(); }) {}

CallbackThread::~CallbackThread() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void CallbackThread::Post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        ++posted_;
    }
    wake_.notify_one();
}

void CallbackThread::Drain() {
    if (IsCurrent()) return;
    std::unique_lock lock(mutex_);
    // The target is fixed here, so tasks posted during the wait do not lengthen it: with 5 posted
    // and 3 finished, two more are enough.
    const uint64_t target = posted_;
    done_.wait(lock, [&] { return finished_ >= target || stop_; });
}

bool CallbackThread::IsCurrent() const {
    return std::this_thread::get_id() == thread_.get_id();
}

void CallbackThread::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !tasks_.empty(); });
        if (tasks_.empty()) return;  // stopping, nothing left
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        // The lock is free while the task runs, so the task itself can call Post without deadlock.
        lock.unlock();
        // A callback that throws must not end the thread: log it and go on, like a client
        // library that catches what its listeners throw.
        try {
            task();
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("AdNetwork sandbox: a callback threw: ") + e.what());
        } catch (...) {
            engine::Log::Error("AdNetwork sandbox: a callback threw an unknown exception");
        }
        lock.lock();
        ++finished_;
        done_.notify_all();
    }
}

}  // namespace platform::adnet

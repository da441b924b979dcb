// The result of an asynchronous operation of the app-services clients, as their libraries hand
// it out: it ends completed (with a result), faulted (with an error text) or cancelled, and
// continuations registered with ContinueWithOnMainThread run on the main thread, in a frame after
// the end (never inline), through the MainThreadDispatcher. The producing side holds a
// TaskCompletionSource and may end the task from any thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/appservices/MainThreadDispatcher.h"

namespace platform {

enum class TaskStatus { Pending, Completed, Faulted, Canceled };

template <class T>
class TaskCompletionSource;

template <class T>
class Task {
  public:
    // Any end state, as the libraries' tasks report it (also faulted and cancelled ones).
    bool IsCompleted() const { return status() != TaskStatus::Pending; }
    bool IsCompletedSuccessfully() const { return status() == TaskStatus::Completed; }
    bool IsFaulted() const { return status() == TaskStatus::Faulted; }
    bool IsCanceled() const { return status() == TaskStatus::Canceled; }
    TaskStatus status() const {
        std::lock_guard lock(state_->mutex);
        return state_->status;
    }
    // The result; meaningful once completed successfully (a default value otherwise).
    T Result() const {
        std::lock_guard lock(state_->mutex);
        return state_->result.value_or(T{});
    }
    // The error text of a faulted task.
    std::string Exception() const {
        std::lock_guard lock(state_->mutex);
        return state_->error;
    }

    // Runs `fn` with this task on the main thread once it has ended. Call on the main thread.
    void ContinueWithOnMainThread(std::function<void(const Task&)> fn) const {
        if (!fn) return;
        MainThreadDispatcher::EnsureInstalled();
        std::unique_lock lock(state_->mutex);
        if (state_->status == TaskStatus::Pending) {
            state_->continuations.push_back(std::move(fn));
            return;
        }
        lock.unlock();
        Schedule(*this, std::move(fn));
    }

  private:
    friend class TaskCompletionSource<T>;
    struct State {
        mutable std::mutex mutex;
        TaskStatus status = TaskStatus::Pending;
        std::optional<T> result;
        std::string error;
        std::vector<std::function<void(const Task&)>> continuations;
    };
    explicit Task(std::shared_ptr<State> s) : state_(std::move(s)) {}
    static void Schedule(const Task& task, std::function<void(const Task&)> fn) {
        MainThreadDispatcher::Post([task, fn = std::move(fn)] { fn(task); });
    }

    std::shared_ptr<State> state_;
};

template <class T>
class TaskCompletionSource {
  public:
    TaskCompletionSource() : state_(std::make_shared<typename Task<T>::State>()) {}

    Task<T> task() const { return Task<T>(state_); }

    // Each ends the task once; later calls are ignored (false). Safe from any thread.
    bool SetResult(T value) {
        return End(TaskStatus::Completed, [&](auto& s) { s.result = std::move(value); });
    }
    bool SetException(const std::string& error) {
        return End(TaskStatus::Faulted, [&](auto& s) { s.error = error; });
    }
    bool SetCanceled() {
        return End(TaskStatus::Canceled, [](auto&) {});
    }

  private:
    template <class Fill>
    bool End(TaskStatus status, Fill&& fill) {
        std::vector<std::function<void(const Task<T>&)>> waiting;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->status != TaskStatus::Pending) return false;
            fill(*state_);
            state_->status = status;
            waiting.swap(state_->continuations);
        }
        Task<T> t(state_);
        for (auto& fn : waiting)
            Task<T>::Schedule(t, std::move(fn));
        return true;
    }

    std::shared_ptr<typename Task<T>::State> state_;
};

}  // namespace platform

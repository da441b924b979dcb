// The sandbox network's own thread, the stand-in for a client library's callback threads: runs
// posted tasks one after the other, in order. One exists per process; it starts on first use and
// is joined when the process exits.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform::adnet {

class CallbackThread {
  public:
    static CallbackThread& Instance();
    ~CallbackThread();
    CallbackThread(const CallbackThread&) = delete;
    CallbackThread& operator=(const CallbackThread&) = delete;

    // Any thread.
    void Post(std::function<void()> task);
    // Blocks until every task posted before the call has run. A call from the thread itself
    // returns at once (it cannot wait for itself).
    void Drain();
    bool IsCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

  private:
    CallbackThread();
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<std::function<void()>> tasks_;
    uint64_t posted_ = 0, finished_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace platform::adnet

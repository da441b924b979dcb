// The sandbox network's own thread, the stand-in for a client library's callback threads: runs
// posted tasks one after the other, in order. One exists per process; it starts on first use and
// is joined when the process exits. In the browser (no threads) the tasks run in the same order as
// later turns of the page's event loop, never inside a frame (engine::TaskQueue, background).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/TaskQueue.h"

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
    // True on the thread (in the browser: inside one of its tasks).
    bool IsCurrent() const;

  private:
    CallbackThread();
#ifdef __EMSCRIPTEN__
    static void RunLater(void* self);
    engine::TaskQueue tasks_{engine::TaskQueue::Context::Background};
    bool scheduled_ = false;
#else
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<std::function<void()>> tasks_;
    uint64_t posted_ = 0, finished_ = 0;
    bool stop_ = false;
    std::thread thread_;
#endif
};

}  // namespace platform::adnet

// The app-services core's own main-thread dispatcher: work that the client libraries finish on
// their side (a dependency check, a fetch) is posted here from any thread and runs on the main
// thread at the start of the next frame, in the order posted. Task continuations
// (ContinueWithOnMainThread) come through it.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "engine/Engine.h"

namespace platform {

class MainThreadDispatcher : public engine::Subsystem {
  public:
    // Queues `action` for the next frame's start. Safe from any thread.
    static void Post(std::function<void()> action);
    // Adds the dispatcher to the running engine unless it has one. Main thread only.
    static void EnsureInstalled();
    // Actions waiting for a frame (tests, diagnostics).
    static size_t pendingCount();

    void BeginFrame() override;
    // Queued work dies with the engine: nothing would run it.
    void Shutdown() override;

  private:
    static std::mutex& Mutex();
    static std::vector<std::function<void()>>& Queue();
    std::vector<std::function<void()>> batch_;
};

}  // namespace platform

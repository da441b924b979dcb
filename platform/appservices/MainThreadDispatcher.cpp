/*
 * Keeps one process-wide queue of actions, filled under a mutex from any thread and emptied by the
 * main thread at the start of a frame. BeginFrame swaps the queue into batch_ and runs it with the
 * mutex released, so an action may call Post without a deadlock; what it posts waits for the next
 * frame.
 */
#include "platform/appservices/MainThreadDispatcher.h"

#include <exception>
#include <memory>
#include <string>

#include "engine/Log.h"

namespace platform {

std::mutex& MainThreadDispatcher::Mutex() {
    static std::mutex m;
    return m;
}

std::vector<std::function<void()>>& MainThreadDispatcher::Queue() {
    static std::vector<std::function<void()>> q;
    return q;
}

void MainThreadDispatcher::Post(std::function<void()> action) {
    if (!action) return;
    std::lock_guard lock(Mutex());
    Queue().push_back(std::move(action));
}

void MainThreadDispatcher::EnsureInstalled() {
    engine::Engine* e = engine::Engine::currentOrNull();
    if (!e || e->subsystem<MainThreadDispatcher>()) return;
    e->AddSubsystem(std::make_unique<MainThreadDispatcher>());
}

size_t MainThreadDispatcher::pendingCount() {
    std::lock_guard lock(Mutex());
    return Queue().size();
}

void MainThreadDispatcher::BeginFrame() {
    batch_.clear();
    {
        std::lock_guard lock(Mutex());
        batch_.swap(Queue());
    }
    for (auto& action : batch_) {
        // A continuation's fault stays with it; the others still run.
        try {
            action();
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("AppServices: a main-thread continuation threw: ") +
                               e.what());
        } catch (...) {
            engine::Log::Error("AppServices: a main-thread continuation threw");
        }
    }
    // Releases what the actions captured now, not a frame later.
    batch_.clear();
}

// The queue is static and outlives the engine; left filled, its actions would run under the next
// engine.
void MainThreadDispatcher::Shutdown() {
    std::lock_guard lock(Mutex());
    Queue().clear();
}

}  // namespace platform

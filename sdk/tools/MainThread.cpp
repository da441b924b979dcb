/*
 * Carries actions from any thread to the frame callbacks of one behaviour. The execute functions
 * append through Enqueue to one of three static queues, and Update, LateUpdate and FixedUpdate
 * each drain theirs through Run. Beside each queue stands an atomic flag that lets a frame without
 * work skip the lock; flag, list and generation change together under that lock. The queues accept
 * actions before the behaviour exists, and OnDestroy empties them.
 */
#include "sdk/tools/MainThread.h"

#include <exception>
#include <memory>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace VelSDK::Tools {

engine::Ref<MainThread> MainThread::instance;

MainThread::Queue MainThread::actionQueuesUpdateFunc;
std::atomic<bool> MainThread::noActionQueueToExecuteUpdateFunc{true};
MainThread::Queue MainThread::actionQueuesLateUpdateFunc;
std::atomic<bool> MainThread::noActionQueueToExecuteLateUpdateFunc{true};
MainThread::Queue MainThread::actionQueuesFixedUpdateFunc;
std::atomic<bool> MainThread::noActionQueueToExecuteFixedUpdateFunc{true};

MainThread* MainThread::Instance() {
    if (MainThread* p = instance.get()) return p;
    // Reached only while no instance is stored, and before the engine check, so even a call that
    // returns null marks its thread as the main one.
    mainThread_.store(std::this_thread::get_id(), std::memory_order_release);
    engine::Engine* e = engine::Engine::currentOrNull();
    if (!e) return nullptr;
    if (auto* found = e->FindObjectOfType<MainThread>(true)) {
        instance = found;
        return found;
    }
    engine::GameObject& host = engine::GameObject::Create("MainThreadExecuter");
    host.SetHidden(true);
    MainThread& created = host.AddComponent<MainThread>();
    instance = &created;
    e->DontDestroyOnLoad(host);
    return &created;
}

uint64_t MainThread::Enqueue(Queue& queue, std::atomic<bool>& empty, Action action) {
    if (!action) throw ArgumentNullError("action");
    std::lock_guard lock(queue.lock);
    queue.actions.push_back(std::move(action));
    // Set while the lock is held: otherwise Run could take the queue in between and its `true` be
    // overwritten, or a waiting action be hidden behind `true` until the next post.
    empty.store(false, std::memory_order_release);
    // fetch_add gives the old value, hence the + 1: at generation 7 the caller gets 8. A second
    // post makes it 9, and taking the queue 10, so 8 no longer matches.
    return queue.generation.fetch_add(1, std::memory_order_acq_rel) + 1;
}

uint64_t MainThread::executeInUpdateAt(Action action) {
    return Enqueue(actionQueuesUpdateFunc, noActionQueueToExecuteUpdateFunc, std::move(action));
}

void MainThread::executeInUpdate(Action action) {
    Enqueue(actionQueuesUpdateFunc, noActionQueueToExecuteUpdateFunc, std::move(action));
}

void MainThread::executeInLateUpdate(Action action) {
    Enqueue(actionQueuesLateUpdateFunc, noActionQueueToExecuteLateUpdateFunc, std::move(action));
}

void MainThread::executeInFixedUpdate(Action action) {
    Enqueue(actionQueuesFixedUpdateFunc, noActionQueueToExecuteFixedUpdateFunc, std::move(action));
}

void MainThread::executeRoutine(engine::Routine routine) {
    if (!instance) return;
    // Actions are copyable callables; the routine itself can only move.
    auto held = std::make_shared<engine::Routine>(std::move(routine));
    // The shared holder is emptied by the move, which is fine as the action runs once. The
    // instance is looked up again because it may have gone since the post.
    executeInUpdate([held] {
        if (MainThread* host = instance.get()) host->StartRoutine(std::move(*held));
    });
}

void MainThread::Run(Queue& queue, std::atomic<bool>& empty, std::vector<Action>& batch,
                     const char* where) {
    // Read without the lock: a post that just misses this check is found by the next call.
    if (empty.load(std::memory_order_acquire)) return;
    // Finished actions and what they capture stay alive until this clear, on the next call that
    // finds work. It runs before the lock is taken, so their destructors may post without
    // deadlock.
    batch.clear();
    {
        std::lock_guard lock(queue.lock);
        // The queue gets the emptied vector and its capacity. Actions posted by the batch go
        // there, so the loop below never sees its own vector change.
        batch.swap(queue.actions);
        empty.store(true, std::memory_order_release);
        queue.generation.fetch_add(1, std::memory_order_acq_rel);
    }
    // The lock is already free here, so an action can post to the same queue.
    for (const Action& action : batch) {
        if (!action) continue;
        // A failing action ends this frame's batch; what is left of it is dropped with the
        // batch at the next frame.
        try {
            action();
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("VelSDK: a queued action threw in ") + where + ": " +
                               e.what());
            return;
        } catch (...) {
            engine::Log::Error(std::string("VelSDK: a queued action threw in ") + where);
            return;
        }
    }
}

void MainThread::Awake() {
    mainThread_.store(std::this_thread::get_id(), std::memory_order_release);
    // A second component leaves the first one registered.
    if (!instance) instance = this;
}

void MainThread::Update() {
    Run(actionQueuesUpdateFunc, noActionQueueToExecuteUpdateFunc, actionCopiedQueueUpdateFunc,
        "Update");
}

void MainThread::LateUpdate() {
    Run(actionQueuesLateUpdateFunc, noActionQueueToExecuteLateUpdateFunc,
        actionCopiedQueueLateUpdateFunc, "LateUpdate");
}

void MainThread::FixedUpdate() {
    Run(actionQueuesFixedUpdateFunc, noActionQueueToExecuteFixedUpdateFunc,
        actionCopiedQueueFixedUpdateFunc, "FixedUpdate");
}

void MainThread::OnDestroy() {
    // Destroying a component that isn't the registered one must not discard the queued actions.
    if (instance.get() != this) return;
    // The host goes only when the engine shuts down; nothing would run what is still queued,
    // and it must not leak into a later engine of the same process.
    for (auto [queue, empty] :
         {std::pair{&actionQueuesUpdateFunc, &noActionQueueToExecuteUpdateFunc},
          std::pair{&actionQueuesLateUpdateFunc, &noActionQueueToExecuteLateUpdateFunc},
          std::pair{&actionQueuesFixedUpdateFunc, &noActionQueueToExecuteFixedUpdateFunc}}) {
        std::lock_guard lock(queue->lock);
        queue->actions.clear();
        // Moves on here too, so a generation remembered from before the clear no longer matches.
        queue->generation.fetch_add(1, std::memory_order_acq_rel);
        empty->store(true);
    }
}

}  // namespace VelSDK::Tools

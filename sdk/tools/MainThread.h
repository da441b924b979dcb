// The SDK's main-thread queue: callbacks that arrive on other threads (ad network, remote
// configuration, web) post actions here; they run on the main thread in the next frame update,
// late update or fixed step, in the order posted. Each of the three queues has its own lock,
// held only to append or to take the whole queue out as the frame's batch. Actions posted while
// a batch runs (also by its own actions) wait for the next frame.
//
// The queues are process-wide and exist before the behaviour; the behaviour lives on a hidden
// object "MainThreadExecuter" that survives scene loads.
//
//   VelSDK::Tools::MainThread::executeInUpdate([] { /* on the main thread, next frame */ });
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/TaskQueue.h"
#include "sdk/tools/Action.h"

namespace VelSDK::Tools {

// A required argument was null; `paramName()` names it.
class ArgumentNullError : public std::invalid_argument {
  public:
    explicit ArgumentNullError(const std::string& paramName)
        : std::invalid_argument("Value cannot be null. Parameter name: " + paramName),
          paramName_(paramName) {}
    const std::string& paramName() const { return paramName_; }

  private:
    std::string paramName_;
};

class MainThread : public engine::Behaviour {
  public:
    // The singleton: the stored one, else one found in the loaded scenes, else a new hidden
    // "MainThreadExecuter" object kept across scene loads. Main thread only. Null when no engine
    // is running.
    static MainThread* Instance();

    // Queue `action` for the next frame update / late update / fixed step. Any thread. A null
    // action throws ArgumentNullError("action") and queues nothing.
    static void executeInUpdate(Action action);
    static void executeInLateUpdate(Action action);
    static void executeInFixedUpdate(Action action);
    // executeInUpdate that returns the update queue's generation right after `action` joined it.
    // The generation moves on whenever an action is queued or the queue is taken to run, so a
    // caller that sees it unchanged knows `action` is still the last one waiting.
    static uint64_t executeInUpdateAt(Action action);
    static uint64_t updateQueueGeneration() {
        return actionQueuesUpdateFunc.generation.load(std::memory_order_acquire);
    }
    // True on the thread that runs the frames (known once the singleton exists), outside the
    // browser's background tasks (which run on that thread but stand for another).
    static bool IsMainThread() {
        return mainThread_.load(std::memory_order_acquire) == std::this_thread::get_id() &&
               !engine::TaskQueue::InBackgroundTask();
    }
    // Starts `routine` on the singleton in the next frame update; does nothing (the routine is
    // dropped) when there is no singleton. Main thread only.
    static void executeRoutine(engine::Routine routine);

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnDestroy() override;

  private:
    struct Queue {
        std::mutex lock;
        std::vector<Action> actions;
        std::atomic<uint64_t> generation{0};
    };
    static uint64_t Enqueue(Queue& queue, std::atomic<bool>& empty, Action action);
    static inline std::atomic<std::thread::id> mainThread_{};
    // Moves the queue into `batch` and runs it; an action that throws ends the batch (logged).
    static void Run(Queue& queue, std::atomic<bool>& empty, std::vector<Action>& batch,
                    const char* where);

    static engine::Ref<MainThread> instance;

    static Queue actionQueuesUpdateFunc;
    static std::atomic<bool> noActionQueueToExecuteUpdateFunc;
    std::vector<Action> actionCopiedQueueUpdateFunc;

    static Queue actionQueuesLateUpdateFunc;
    static std::atomic<bool> noActionQueueToExecuteLateUpdateFunc;
    std::vector<Action> actionCopiedQueueLateUpdateFunc;

    static Queue actionQueuesFixedUpdateFunc;
    static std::atomic<bool> noActionQueueToExecuteFixedUpdateFunc;
    std::vector<Action> actionCopiedQueueFixedUpdateFunc;
};

}  // namespace VelSDK::Tools

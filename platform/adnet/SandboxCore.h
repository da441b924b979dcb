// The sandbox network's shared state behind Sandbox and the ad objects: fill models, forced
// answers, the seeded draws, the journal, the timers measured on the engine's clock and the
// main-thread executor's queue. Thread-safe; timers and the queue advance only in Pump, which
// the attached engine calls on the main thread at the start of every frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/adnet/AdNetwork.h"
#include "platform/adnet/Sandbox.h"

namespace platform::adnet {

enum class AdFormat { Banner, Interstitial, Rewarded };
// "banner", "interstitial", "rewarded" (the journal's names).
const char* FormatName(AdFormat format);

// What the fill model decided for one load.
struct LoadDecision {
    bool fills = false;
    AdError error;                  // when it does not fill
    std::optional<double> latency;  // seconds; empty: the load never answers
    double expirySeconds = 3600;
};

class SandboxCore {
  public:
    static SandboxCore& Instance();

    // --- control (see Sandbox)
    void Reset();
    void SetSeed(uint64_t seed);
    void SetInitDelay(std::optional<double> seconds);
    std::optional<double> InitDelay();
    void SetDefaultModel(const FillModel& model);
    void SetFormatModel(AdFormat format, const FillModel& model);
    void SetModel(const std::string& adUnitId, const FillModel& model);
    FillModel ModelFor(const std::string& adUnitId, std::optional<AdFormat> format = {});
    void ForceNextAnswer(const std::string& adUnitId, ForcedAnswer answer);
    std::vector<ForcedAnswer> ForcedAnswers(const std::string& adUnitId) const;
    void SetRewardSeconds(double seconds);
    double RewardSeconds();
    std::vector<RecordedRequest> Requests();
    void SetSynchronousDelivery(bool on) { synchronous_ = on; }

    // --- used by the ad objects
    // Records the request and draws its answer.
    LoadDecision BeginLoad(const std::string& adUnitId, AdFormat format, const AdRequest& request);
    // Draws whether a show of this unit fails.
    bool DrawShowFailure(const std::string& adUnitId);
    // Runs `task(due)` on the callback thread once `delay` seconds of the engine's clock have
    // passed (detected by Pump); an empty delay never runs it. A Reset drops it.
    void Schedule(std::optional<double> delay, std::function<void(double due)> task);
    // Runs `task` on the main thread in the next Pump.
    void PostMain(std::function<void()> task);
    // Held by the callback thread while it runs a scheduled task; Destroy takes it so that no
    // callback arrives once it has returned.
    std::mutex& dispatchMutex() { return dispatch_; }

    // --- the engine side
    // Main thread, start of each frame: runs the queued main-thread actions, hands the due
    // timers to the callback thread and (with synchronous delivery, the default) waits until
    // it has called them back, so every frame sees the same callbacks for the same clock.
    void Pump(double now);
    // The engine clock at the start of this frame (real seconds since start-up).
    double Now() const { return now_.load(); }
    void SetAttached(bool attached, double now);
    // Drops the timers and queued actions (the engine they were measured on is gone).
    void DropPending();
    bool attached() const { return attached_.load(); }
    bool IsMainThread() const;

  private:
    SandboxCore() = default;
    struct Timer {
        double due;
        uint64_t seq;
        std::function<void(double)> task;
    };
    FillModel ModelLocked(const std::string& adUnitId, std::optional<AdFormat> format) const;
    std::mt19937_64& RngLocked(const std::string& adUnitId);

    mutable std::mutex mutex_;
    uint64_t seed_ = 1;
    std::optional<double> initDelay_ = 0.25;
    double rewardSeconds_ = 5;
    FillModel default_;
    std::map<AdFormat, FillModel> formatModels_;
    std::map<std::string, FillModel> models_;
    std::map<std::string, std::deque<ForcedAnswer>> forced_;
    std::map<std::string, std::mt19937_64> rngs_;
    std::vector<RecordedRequest> journal_;
    std::vector<Timer> timers_;
    uint64_t timerSeq_ = 0;
    uint64_t generation_ = 0;  // a Reset drops tasks already handed to the callback thread
    std::vector<std::function<void()>> mainQueue_;

    std::mutex dispatch_;
    std::atomic<double> now_{0};
    std::atomic<bool> attached_{false};
    std::atomic<bool> synchronous_{true};
    std::atomic<std::thread::id> mainThread_{};
};

}  // namespace platform::adnet

/*
 * Decides how simulated ad requests turn out and delivers the outcomes on a frame clock. An ad
 * object calls BeginLoad for a decision, then Schedule with the decided latency; Pump later hands
 * the due timers to the callback thread. Work that must run on the main thread goes through
 * PostMain and is run by Pump before the timers are examined. mutex_ guards the settings, queues
 * and random streams and is released before outside code runs, while dispatch_ is held for the
 * whole of a scheduled task. Where both are needed, dispatch_ is taken first.
 */
#include "platform/adnet/SandboxCore.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/Log.h"
#include "engine/TaskQueue.h"
#include "platform/adnet/CallbackThread.h"

namespace platform::adnet {

namespace {

// 64-bit FNV-1a: a unit's own stream of draws, so that one unit's answers do not depend on how
// often other units were asked.
uint64_t Hash(const std::string& text) {
    uint64_t h = 1469598103934665603ULL;
    // Reading bytes as unsigned matters: a signed char of 0x80 or above would be sign-extended and
    // change the upper bits of h on some platforms only.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

// The range is half-open, so the callers' test "draw < rate" fails for a rate of 0 and passes for
// a rate of 1. The distribution is built anew for each draw; the continuing state is in rng.
double Draw(std::mt19937_64& rng) {
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng);
}

std::string DefaultMessage(ErrorCode code) {
    switch (code) {
        case ErrorCode::NoFill:
            return "No fill.";
        case ErrorCode::NetworkError:
            return "Network error.";
        case ErrorCode::InvalidRequest:
            return "Invalid request.";
        default:
            return "Internal error.";
    }
}

}  // namespace

const char* FormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
    }
    return "banner";
}

SandboxCore& SandboxCore::Instance() {
    static SandboxCore core;
    return core;
}

// Repeats the starting values from the header, so a changed default must be changed in both
// places. The clock, the main thread's id and the attachment are left alone. Raising generation_
// cancels tasks already posted to the callback thread but not yet started.
void SandboxCore::Reset() {
    std::lock_guard lock(mutex_);
    seed_ = 1;
    initDelay_ = 0.25;
    rewardSeconds_ = 5;
    default_ = FillModel{};
    formatModels_.clear();
    models_.clear();
    forced_.clear();
    rngs_.clear();
    journal_.clear();
    timers_.clear();
    mainQueue_.clear();
    ++generation_;
    synchronous_ = true;
}

void SandboxCore::SetSeed(uint64_t seed) {
    std::lock_guard lock(mutex_);
    seed_ = seed;
    // Streams take the seed when they are created, so existing ones must go or they would continue
    // from the old seed.
    rngs_.clear();
}

void SandboxCore::SetInitDelay(std::optional<double> seconds) {
    std::lock_guard lock(mutex_);
    initDelay_ = seconds;
}

std::optional<double> SandboxCore::InitDelay() {
    std::lock_guard lock(mutex_);
    return initDelay_;
}

void SandboxCore::SetDefaultModel(const FillModel& model) {
    std::lock_guard lock(mutex_);
    default_ = model;
}

void SandboxCore::SetFormatModel(AdFormat format, const FillModel& model) {
    std::lock_guard lock(mutex_);
    formatModels_[format] = model;
}

void SandboxCore::SetModel(const std::string& adUnitId, const FillModel& model) {
    std::lock_guard lock(mutex_);
    models_[adUnitId] = model;
}

FillModel SandboxCore::ModelFor(const std::string& adUnitId, std::optional<AdFormat> format) {
    std::lock_guard lock(mutex_);
    return ModelLocked(adUnitId, format);
}

std::vector<ForcedAnswer> SandboxCore::ForcedAnswers(const std::string& adUnitId) const {
    std::lock_guard lock(mutex_);
    auto it = forced_.find(adUnitId);
    if (it == forced_.end()) return {};
    return {it->second.begin(), it->second.end()};
}

// The unit's own model wins over the format's, and that over the default; a model is taken whole,
// without merging fields. The caller must hold mutex_: calling ModelFor from a locked method would
// deadlock.
FillModel SandboxCore::ModelLocked(const std::string& adUnitId,
                                   std::optional<AdFormat> format) const {
    if (auto it = models_.find(adUnitId); it != models_.end()) return it->second;
    if (format)
        if (auto it = formatModels_.find(*format); it != formatModels_.end()) return it->second;
    return default_;
}

void SandboxCore::ForceNextAnswer(const std::string& adUnitId, ForcedAnswer answer) {
    std::lock_guard lock(mutex_);
    // Answers queue up in order, and each BeginLoad of the unit uses one.
    forced_[adUnitId].push_back(answer);
}

void SandboxCore::SetRewardSeconds(double seconds) {
    std::lock_guard lock(mutex_);
    // A negative value such as -3 becomes 0; NaN or infinity becomes 5, the starting value.
    rewardSeconds_ = std::isfinite(seconds) ? std::max(0.0, seconds) : 5;
}

double SandboxCore::RewardSeconds() {
    std::lock_guard lock(mutex_);
    return rewardSeconds_;
}

std::vector<RecordedRequest> SandboxCore::Requests() {
    std::lock_guard lock(mutex_);
    return journal_;
}

// Call with mutex_ held and finish with the reference before releasing it, since Reset and SetSeed
// destroy the streams.
std::mt19937_64& SandboxCore::RngLocked(const std::string& adUnitId) {
    auto it = rngs_.find(adUnitId);
    if (it == rngs_.end())
        it = rngs_.emplace(adUnitId, std::mt19937_64(seed_ ^ Hash(adUnitId))).first;
    return it->second;
}

// Journal entry, draw and forced answer are handled under one lock, so concurrent loads are
// recorded in the order they draw. With a fillRate of 0.3, a draw of 0.62 gives the model's error,
// unless a forced Fill overrides it.
LoadDecision SandboxCore::BeginLoad(const std::string& adUnitId, AdFormat format,
                                    const AdRequest& request) {
    std::lock_guard lock(mutex_);
    journal_.push_back({adUnitId, FormatName(format), request.Extras()});
    const FillModel model = ModelLocked(adUnitId, format);
    LoadDecision d;
    d.latency = std::isfinite(model.latencySeconds) ? std::max(0.0, model.latencySeconds) : 0;
    d.expirySeconds = model.expirySeconds;
    // The draw is made whether or not an answer is forced, so that forcing one answer does not
    // shift the unit's later draws.
    const bool drawnFill = Draw(RngLocked(adUnitId)) < model.fillRate;
    std::optional<ForcedAnswer> forced;
    if (auto it = forced_.find(adUnitId); it != forced_.end() && !it->second.empty()) {
        forced = it->second.front();
        it->second.pop_front();
    }
    auto fail = [&d](ErrorCode code, std::string message) {
        d.fills = false;
        d.error.code = static_cast<int>(code);
        d.error.message = message.empty() ? DefaultMessage(code) : std::move(message);
    };
    if (!forced) {
        d.fills = drawnFill;
        if (!drawnFill) fail(model.errorCode, model.errorMessage);
        return d;
    }
    switch (*forced) {
        case ForcedAnswer::Fill:
            d.fills = true;
            break;
        case ForcedAnswer::NoFill:
            fail(ErrorCode::NoFill, "");
            break;
        case ForcedAnswer::NetworkError:
            fail(ErrorCode::NetworkError, "");
            break;
        case ForcedAnswer::InternalError:
            fail(ErrorCode::InternalError, "");
            break;
        case ForcedAnswer::TimeOut:
            // An empty latency makes Schedule return without a timer, so the caller gets neither a
            // fill nor an error.
            d.latency.reset();
            break;
    }
    return d;
}

// Draws from the stream that BeginLoad uses, so the order of a unit's loads and shows affects
// their results.
bool SandboxCore::DrawShowFailure(const std::string& adUnitId) {
    std::lock_guard lock(mutex_);
    const FillModel model = ModelLocked(adUnitId, std::nullopt);
    return Draw(RngLocked(adUnitId)) < model.showFailureRate;
}

// The due time counts from the frame's clock: at 10.0 a delay of 0.5 is due at 10.5, and the task
// is given 10.5 even if a later frame runs it. Negative and non-finite delays count as 0.
void SandboxCore::Schedule(std::optional<double> delay, std::function<void(double due)> task) {
    if (!delay) return;  // never answers
    std::lock_guard lock(mutex_);
    const double d = std::isfinite(*delay) ? std::max(0.0, *delay) : 0;
    timers_.push_back({now_.load() + d, ++timerSeq_, std::move(task)});
}

void SandboxCore::PostMain(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    mainQueue_.push_back(std::move(task));
}

void SandboxCore::DropPending() {
    std::lock_guard lock(mutex_);
    timers_.clear();
    mainQueue_.clear();
    ++generation_;
}

void SandboxCore::SetAttached(bool attached, double now) {
    if (attached) {
        // The attaching thread becomes the main thread. Id and clock are stored before attached_,
        // so a thread that sees the flag set sees them too.
        mainThread_ = std::this_thread::get_id();
        now_ = now;
    }
    attached_ = attached;
}

bool SandboxCore::IsMainThread() const {
    // The browser's callback tasks run on the page's one thread, yet stand for another one.
    return std::this_thread::get_id() == mainThread_.load() &&
           !engine::TaskQueue::InBackgroundTask();
}

void SandboxCore::Pump(double now) {
    now_ = now;
    std::vector<std::function<void()>> actions;
    std::vector<Timer> due;
    uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        // Swapping the queue out lets actions run without the lock, so they may use the core
        // freely; an action they post waits for the next Pump.
        actions.swap(mainQueue_);
    }
    for (auto& action : actions) {
        try {
            action();
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("AdNetwork sandbox: a main-thread action threw: ") +
                               e.what());
        } catch (...) {
            engine::Log::Error("AdNetwork sandbox: a main-thread action threw");
        }
    }
    {
        std::lock_guard lock(mutex_);
        // A timer due exactly now is taken, so a zero-delay task scheduled by an action above is
        // delivered in this same Pump.
        auto split = std::stable_partition(timers_.begin(), timers_.end(),
                                           [now](const Timer& t) { return t.due > now; });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(timers_.end()));
        timers_.erase(split, timers_.end());
        // Read under the lock that took the timers. If it was 4 here and a Reset makes it 5, the
        // tasks of this batch that have not started return without running.
        generation = generation_;
    }
    if (due.empty()) return;
    // Equal due times fall back to scheduling order, on which the ad objects rely for sequences of
    // callbacks.
    std::sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    CallbackThread& thread = CallbackThread::Instance();
    for (Timer& t : due) {
        thread.Post([this, generation, t = std::move(t)] {
            std::lock_guard dispatch(dispatch_);
            {
                std::lock_guard lock(mutex_);
                if (generation != generation_) return;
            }
            t.task(t.due);
        });
    }
    if (synchronous_) thread.Drain();
}

}  // namespace platform::adnet

// Control of the sandbox ad network, for tests, demos and the settings file: the fill model per
// unit identifier, the initialisation delay, forced answers and the journal of every request.
// Everything here is thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/adnet/AdNetwork.h"

namespace engine {
class Engine;
}

namespace platform::adnet {

// How one unit identifier answers. Latencies are in real seconds of the engine's clock, so tests
// drive them with the manual clock.
struct FillModel {
    double fillRate = 1.0;        // chance that a load fills, 0..1
    double latencySeconds = 0.5;  // from LoadAd to its answer
    ErrorCode errorCode = ErrorCode::NoFill;  // the error of a load that does not fill
    std::string errorMessage = "No fill.";
    double showFailureRate = 0.0;  // chance that Show fails with AdNotReady
    double expirySeconds = 3600;   // a loaded ad that is not shown expires (IsLoaded false)
};

// What the next load of a unit answers, whatever its fill model says.
enum class ForcedAnswer { Fill, NoFill, NetworkError, InternalError, TimeOut /* never answers */ };

// One recorded load request.
struct RecordedRequest {
    std::string adUnitId;
    std::string format;  // "banner", "interstitial", "rewarded"
    std::map<std::string, std::string> extras;
};

class Sandbox {
  public:
    // Resets every model, forced answer, journal and shown creative; tests call it first.
    static void Reset();
    // Deterministic draws from the fill models for a seed.
    static void SetSeed(uint64_t seed);
    // Delay of MobileAds::Initialize's completion; nullopt means it never completes.
    static void SetInitDelay(std::optional<double> seconds);
    static void SetDefaultModel(const FillModel& model);
    static void SetModel(const std::string& adUnitId, const FillModel& model);
    static FillModel ModelFor(const std::string& adUnitId);
    static void ForceNextAnswer(const std::string& adUnitId, ForcedAnswer answer);
    // Seconds a rewarded ad counts down before its reward is earned.
    static void SetRewardSeconds(double seconds);
    static std::vector<RecordedRequest> Requests();

    // Reads the fill models from the settings (and ARROW_ADNET_* environment variables).
    static void Configure();
    // Attaches the creatives' drawing and input to a running engine (done at start-up).
    static void Attach(engine::Engine& engine);
};

}  // namespace platform::adnet

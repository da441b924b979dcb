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

#include "engine/render/Rect.h"
#include "platform/adnet/AdNetwork.h"

namespace engine {
class Engine;
}

namespace platform::adnet {

// How one unit identifier answers. Latencies are in real seconds of the engine's clock, so tests
// drive them with the manual clock.
struct FillModel {
    double fillRate = 1.0;                    // chance that a load fills, 0..1
    double latencySeconds = 0.5;              // from LoadAd to its answer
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
    // The model a load of `adUnitId` in `format` ("banner", "interstitial", "rewarded") draws
    // from: its own, else its format's, else the default.
    static FillModel ModelFor(const std::string& adUnitId, const std::string& format);
    static void ForceNextAnswer(const std::string& adUnitId, ForcedAnswer answer);
    // The forced answers still waiting for loads of `adUnitId`, next first.
    static std::vector<ForcedAnswer> ForcedAnswers(const std::string& adUnitId);
    // Seconds a rewarded ad counts down before its reward is earned.
    static void SetRewardSeconds(double seconds);
    static std::vector<RecordedRequest> Requests();
    // The model of every unit of a format ("banner", "interstitial", "rewarded") that has no
    // model of its own (SetModel wins; the default model serves the rest).
    static void SetFormatModel(const std::string& format, const FillModel& model);

    // Callbacks are called on the sandbox thread. By default the main thread waits, at the start
    // of each frame, until the callbacks due in that frame have run, so a frame always sees the
    // same callbacks for the same clock; off, they arrive whenever the sandbox thread gets to
    // them (WaitForCallbacks then waits for them).
    static void SetSynchronousDelivery(bool on);
    // Blocks until every callback handed to the sandbox thread so far has run.
    static void WaitForCallbacks();

    // What is on screen (main thread), for tests, bots and demos.
    struct ShownAd {
        std::string format;  // "interstitial" or "rewarded"
        std::string adUnitId;
        double secondsLeft = 0;     // rewarded: count-down left (real seconds)
        bool rewardEarned = false;  // rewarded: watched to the end
        bool confirming = false;    // rewarded: the early-close question is up
        // The extras of the request that loaded it.
        std::map<std::string, std::string> extras;
    };
    static std::optional<ShownAd> FullScreenAd();
    // Controls of the full-screen ad: the close button (X), and the early-close question's
    // "Resume" and "Close" buttons.
    enum class Control { Close, Resume, ConfirmClose };
    // Where a control is on screen in pixels, while it is shown.
    static std::optional<engine::Rect> ControlRect(Control control);
    struct ShownBanner {
        std::string adUnitId;
        engine::Rect rect;  // screen pixels
        // The extras of the request that loaded it.
        std::map<std::string, std::string> extras;
    };
    static std::vector<ShownBanner> Banners();

    // Reads the fill models from the settings (and ARROW_ADNET_* environment variables).
    static void Configure();
    // Attaches the creatives' drawing and input, the main-thread executor and the clock of
    // latencies to a running engine (done at start-up; the render system may come before or
    // after): adds the sandbox's subsystem, which goes away with the engine, and with it every
    // answer still pending. Loads answer only while an engine is attached. Attaching the same
    // engine again does nothing.
    static void Attach(engine::Engine& engine);
};

}  // namespace platform::adnet

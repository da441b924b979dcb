/*
 * Forwards the static sandbox controls to the object that holds the state: models, seed, forced
 * answers and the journal go to SandboxCore, and questions about what is on screen go to the
 * current CreativeLayer. Format names are parsed on the way, so the core sees only enum values.
 * Configure turns settings into models by layering each format's keys over the general ones, and
 * Attach adds the layer to an engine. Until a layer exists, the screen queries answer with
 * nothing.
 */
#include "platform/adnet/Sandbox.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Strings.h"
#include "platform/adnet/CallbackThread.h"
#include "platform/adnet/CreativeLayer.h"
#include "platform/adnet/SandboxCore.h"
#include "platform/settings/Settings.h"

namespace platform::adnet {

namespace {

// The match is exact and case-sensitive: "Banner" gives nullopt, unlike the error names below,
// which are lower-cased first.
std::optional<AdFormat> ParseFormat(const std::string& name) {
    if (name == "banner") return AdFormat::Banner;
    if (name == "interstitial") return AdFormat::Interstitial;
    if (name == "rewarded") return AdFormat::Rewarded;
    return std::nullopt;
}

// Accepts a long name, a short name or a digit in any letter case, so "Network_Error", "network"
// and "2" all give NetworkError.
std::optional<ErrorCode> ParseError(const std::string& text) {
    const std::string t = engine::ToLower(text);
    if (t == "no_fill" || t == "nofill" || t == "3") return ErrorCode::NoFill;
    if (t == "network_error" || t == "network" || t == "2") return ErrorCode::NetworkError;
    if (t == "internal_error" || t == "internal" || t == "0") return ErrorCode::InternalError;
    if (t == "invalid_request" || t == "1") return ErrorCode::InvalidRequest;
    return std::nullopt;
}

// Finite values are pulled to the nearest bound, so 1.7 becomes 1. NaN and infinities give
// `fallback`, because std::clamp would pass NaN through.
double Clamp01(double v, double fallback) {
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : fallback;
}

// A negative value is replaced, not raised to zero: -3 with a fallback of 0.5 gives 0.5.
double NonNegative(double v, double fallback) {
    return std::isfinite(v) && v >= 0 ? v : fallback;
}

// A model from the keys "<prefix>fill_rate", "<prefix>latency_seconds", ..., over `base`.
FillModel ReadModel(const Settings& s, const std::string& prefix, const FillModel& base) {
    // Starting from a copy lets each key inherit on its own: the current field serves both as the
    // default for a missing key and as the fallback for an unusable number.
    FillModel m = base;
    m.fillRate = Clamp01(s.GetDouble(prefix + "fill_rate", m.fillRate), m.fillRate);
    m.latencySeconds =
        NonNegative(s.GetDouble(prefix + "latency_seconds", m.latencySeconds), m.latencySeconds);
    if (s.Has(prefix + "error")) {
        const std::string text = s.GetString(prefix + "error");
        if (auto code = ParseError(text)) {
            m.errorCode = *code;
            // Otherwise a section that sets only its error to network_error would keep the
            // inherited "No fill." as its message.
            if (!s.Has(prefix + "error_message")) m.errorMessage.clear();  // the code's own text
        } else {
            engine::Log::Warning("AdNetwork sandbox: unknown error \"" + text + "\" in " + prefix +
                                 "error (no_fill, network_error, internal_error); ignored");
        }
    }
    // Read after the error key, so an explicit message wins over the clearing above.
    m.errorMessage = s.GetString(prefix + "error_message", m.errorMessage);
    m.showFailureRate =
        Clamp01(s.GetDouble(prefix + "show_failure_rate", m.showFailureRate), m.showFailureRate);
    m.expirySeconds =
        NonNegative(s.GetDouble(prefix + "expiry_seconds", m.expirySeconds), m.expirySeconds);
    return m;
}

}  // namespace

void Sandbox::Reset() {
    SandboxCore::Instance().Reset();
    if (CreativeLayer* layer = CreativeLayer::current()) layer->Clear();
}

void Sandbox::SetSeed(uint64_t seed) {
    SandboxCore::Instance().SetSeed(seed);
}

void Sandbox::SetInitDelay(std::optional<double> seconds) {
    SandboxCore::Instance().SetInitDelay(seconds);
}

void Sandbox::SetDefaultModel(const FillModel& model) {
    SandboxCore::Instance().SetDefaultModel(model);
}

void Sandbox::SetModel(const std::string& adUnitId, const FillModel& model) {
    SandboxCore::Instance().SetModel(adUnitId, model);
}

// An unknown name changes no model and only logs a warning.
void Sandbox::SetFormatModel(const std::string& format, const FillModel& model) {
    if (auto f = ParseFormat(format))
        SandboxCore::Instance().SetFormatModel(*f, model);
    else
        engine::Log::Warning("AdNetwork sandbox: unknown ad format \"" + format + "\"");
}

FillModel Sandbox::ModelFor(const std::string& adUnitId) {
    return SandboxCore::Instance().ModelFor(adUnitId);
}

// An unknown format is passed on as nullopt, without the warning that SetFormatModel gives.
FillModel Sandbox::ModelFor(const std::string& adUnitId, const std::string& format) {
    return SandboxCore::Instance().ModelFor(adUnitId, ParseFormat(format));
}

std::vector<ForcedAnswer> Sandbox::ForcedAnswers(const std::string& adUnitId) {
    return SandboxCore::Instance().ForcedAnswers(adUnitId);
}

void Sandbox::ForceNextAnswer(const std::string& adUnitId, ForcedAnswer answer) {
    SandboxCore::Instance().ForceNextAnswer(adUnitId, answer);
}

void Sandbox::SetRewardSeconds(double seconds) {
    SandboxCore::Instance().SetRewardSeconds(seconds);
}

std::vector<RecordedRequest> Sandbox::Requests() {
    return SandboxCore::Instance().Requests();
}

void Sandbox::SetSynchronousDelivery(bool on) {
    SandboxCore::Instance().SetSynchronousDelivery(on);
}

void Sandbox::WaitForCallbacks() {
    CallbackThread::Instance().Drain();
}

std::optional<Sandbox::ShownAd> Sandbox::FullScreenAd() {
    CreativeLayer* layer = CreativeLayer::current();
    return layer ? layer->shownAd() : std::nullopt;
}

std::optional<engine::Rect> Sandbox::ControlRect(Control control) {
    CreativeLayer* layer = CreativeLayer::current();
    return layer ? layer->ControlRect(control) : std::nullopt;
}

std::vector<Sandbox::ShownBanner> Sandbox::Banners() {
    CreativeLayer* layer = CreativeLayer::current();
    return layer ? layer->shownBanners() : std::vector<ShownBanner>{};
}

void Sandbox::Configure() {
    const Settings& s = Settings::Instance();
    SandboxCore& core = SandboxCore::Instance();
    // The general keys come first because every format model builds on them: with adnet_fill_rate
    // 0.5 and adnet_banner_latency_seconds 2, banners get a fill rate of 0.5 and a latency of 2.
    const FillModel base = ReadModel(s, "adnet_", FillModel{});
    core.SetDefaultModel(base);
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded}) {
        const std::string prefix = std::string("adnet_") + FormatName(f) + "_";
        bool any = false;
        for (const char* key : {"fill_rate", "latency_seconds", "error", "error_message",
                                "show_failure_rate", "expiry_seconds"})
            any = any || s.Has(prefix + key);
        // A format without keys gets no model of its own. A copy of `base` would take precedence
        // over the default model and hide later SetDefaultModel calls from that format.
        if (any) core.SetFormatModel(f, ReadModel(s, prefix, base));
    }
    // This key and those below reach the core only when present, so a missing one leaves the
    // core's value alone.
    if (s.Has("adnet_seed")) core.SetSeed(static_cast<uint64_t>(s.GetInt("adnet_seed", 1)));
    if (s.Has("adnet_init_delay_seconds")) {
        const std::string text = engine::ToLower(s.GetString("adnet_init_delay_seconds"));
        const double v = s.GetDouble("adnet_init_delay_seconds", 0.25);
        // "never" (or a negative delay) leaves the initialisation without completion.
        if (text == "never" || v < 0)
            core.SetInitDelay(std::nullopt);
        else
            core.SetInitDelay(NonNegative(v, 0.25));
    }
    if (s.Has("adnet_reward_seconds"))
        core.SetRewardSeconds(NonNegative(s.GetDouble("adnet_reward_seconds", 5), 5));
}

void Sandbox::Attach(engine::Engine& engine) {
    // Makes a repeated Attach harmless: the engine keeps its one layer, with the creatives it
    // shows.
    if (engine.subsystem<CreativeLayer>()) return;
    engine.AddSubsystem(std::make_unique<CreativeLayer>(engine));
}

}  // namespace platform::adnet

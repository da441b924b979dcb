/*
 * Sets up and tears down the world in which the ad tests run. The constructor builds an engine
 * with input, rendering and UI, puts the sandbox network and the SDK's global state into a known
 * condition, and installs fake self-ad factories and consent prompts that only record what they
 * are asked. Tests then advance the manual clock with Frame() and Run(), answer the recorded
 * callbacks themselves, and read events and requests back through the query helpers. Because the
 * factories and prompts are global and capture the fixture, the destructor must replace them
 * before the fixture goes away.
 */
#include "tests/sdk/ad/AdTestWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"

namespace adtest {

using VelSDK::Analytics::Analytics;

namespace {
// The event list is static and outlives a test, so it is cleared both before and after each one.
void ResetAnalytics() {
    Analytics::EventList.clear();
    Analytics::IsEnableAnalytics = true;
    Analytics::SetFirebaseInitializedSource({});
}
}  // namespace

AdTest::AdTest() : world([](engine::EngineConfig& c) { c.assetsDir = ARROW_SOURCE_ASSETS_DIR; }) {
    engine::InputSystem::Ensure(world.engine());
    world->AddSubsystem(std::make_unique<engine::RenderSystem>(world.engine()));
    world->AddSubsystem(std::make_unique<engine::UISystem>(world.engine()));
    ResetAnalytics();
    VelSDK::Tools::MainThread::Instance();

    using platform::adnet::Sandbox;
    // Reset() comes first, since the seed, delay and model set below have to stay in force for the
    // test.
    Sandbox::Reset();
    Sandbox::SetSeed(1);
    Sandbox::SetInitDelay(0.5);
    platform::adnet::FillModel quick;
    quick.latencySeconds = 0.2;
    Sandbox::SetDefaultModel(quick);
    Sandbox::Attach(world.engine());

    VelSDK::Config::SDKConfig::Reset();
    VelSDK::Config::SDKConfig::Instance().SetIsTest(true);

    VelSDK::Ad::SelfAdUnits units;
    // Builds one factory per ad type. The caller owns the unit it gets; selfUnits_ keeps only a
    // raw pointer so that Self() can find it.
    auto make = [this](VelSDK::Ad::ADType type) {
        return [this, type](int id, const std::string& adId, bool isNpa, VelSDK::Config::AdSize,
                            VelSDK::Config::AdPosition) -> std::unique_ptr<VelSDK::Ad::IAd> {
            auto unit = std::make_unique<FakeSelfUnit>(id, adId, isNpa, type);
            selfUnits_.push_back(unit.get());
            return unit;
        };
    };
    units.banner = make(VelSDK::Ad::ADType::Banner);
    units.interstitial = make(VelSDK::Ad::ADType::Itt);
    units.reward = make(VelSDK::Ad::ADType::Reward);
    VelSDK::Ad::SelfAdUnits::Set(units);

    VelSDK::Ad::AdMgr::ConsentPrompts prompts;
    // The question is stored, not answered, so a test decides when the reply comes, or whether it
    // comes at all.
    prompts.isGDPRApplicable2 = [this](std::function<void(bool)> done) {
        euQueries.push_back(std::move(done));
    };
    prompts.showConsent = [this](const std::vector<std::string>& urls,
                                 std::function<void(bool)> done) {
        consentUrls.push_back(urls);
        consentAsks.push_back(std::move(done));
    };
    prompts.showTerms = [this](const std::string&, const std::string&, VelSDK::Action closed) {
        termsShown.push_back(std::move(closed));
    };
    VelSDK::Ad::AdMgr::SetConsentPrompts(prompts);
}

// Removes the factories and prompts that hold `this`, then clears the remaining global state for
// the next test.
AdTest::~AdTest() {
    VelSDK::Ad::SelfAdUnits::Set({});
    VelSDK::Ad::AdMgr::SetConsentPrompts(VelSDK::Ad::AdMgr::DefaultConsentPrompts());
    platform::adnet::Sandbox::Reset();
    VelSDK::Config::SDKConfig::Reset();
    ResetAnalytics();
    engine::Log::SetEnabled(true);
}

void AdTest::Frame() {
    world->Step(0.1);
}

// The click is only queued, so a frame has to run before its effect can be checked.
bool AdTest::Press(platform::adnet::Sandbox::Control control) {
    auto rect = platform::adnet::Sandbox::ControlRect(control);
    if (!rect) return false;
    engine::Input::InjectClick(rect->center());
    Frame();
    return true;
}

// Rounds to whole frames of 0.1 s: Run(6.5) steps 65 frames, and Run(0.04) steps none.
void AdTest::Run(double seconds) {
    long frames = std::lround(seconds * 10);
    for (long i = 0; i < frames; ++i)
        Frame();
}

std::vector<std::string> AdTest::Events() {
    std::vector<std::string> out;
    out.reserve(Analytics::EventList.size());
    // A null name becomes a visible entry, so positions here match those in EventList.
    for (const auto& n : Analytics::EventList)
        out.push_back(n ? *n : "<null>");
    return out;
}

size_t AdTest::EventCount(const std::string& name) {
    auto all = Events();
    return static_cast<size_t>(std::count(all.begin(), all.end(), name));
}

long AdTest::IndexOf(const std::string& name) {
    auto all = Events();
    auto it = std::find(all.begin(), all.end(), name);
    return it == all.end() ? -1 : static_cast<long>(it - all.begin());
}

size_t AdTest::RequestsOf(const std::string& unit) {
    size_t n = 0;
    for (const auto& r : platform::adnet::Sandbox::Requests())
        if (r.adUnitId == unit) ++n;
    return n;
}

// Searches from the newest unit, so the latest manager's unit wins when several were built. The
// pointers are not owned and stay listed after a unit is destroyed, so call this while the
// managers that made them are alive.
FakeSelfUnit* AdTest::Self(VelSDK::Ad::ADType type) const {
    for (auto it = selfUnits_.rbegin(); it != selfUnits_.rend(); ++it)
        if ((*it)->ADType() == type) return *it;
    return nullptr;
}

}  // namespace adtest

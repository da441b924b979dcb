// The fixture of the ad system's tests: an engine on the manual clock with the shipped assets
// (the loading overlay's layout) and the UI, the sandbox ad network reset with instant-free
// latencies, test identifiers, the SDK's analytics waiting list cleared (tests read the event
// names there), a scriptable self-promotion unit closing every chain, and consent prompts the
// test answers.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "platform/adnet/Sandbox.h"
#include "sdk/ad/AdBase.h"
#include "sdk/ad/AdMgr.h"
#include "sdk/ad/SelfAdUnits.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/config/SDKConfig.h"
#include "sdk/tools/MainThread.h"
#include "tests/support/TestWorld.h"

namespace adtest {

using VelSDK::Ad::AdState;

// Sample unit identifiers of the sandbox (always filled unless a test says otherwise).
inline const std::string kBanner = VelSDK::Config::kSampleBannerID;
inline const std::string kInterstitial = VelSDK::Config::kSampleInterstitialID;
inline const std::string kRewarded = VelSDK::Config::kSampleRewardedID;

// A self-promotion unit whose request answers next frame (loaded, or failed when told to), and
// whose show reports only the base unit's own OnAdShow; tests drive the rest by hand.
class FakeSelfUnit : public VelSDK::Ad::AdBase {
  public:
    FakeSelfUnit(int id, std::string adUnitId, bool isNpa, VelSDK::Ad::ADType type)
        : AdBase(id, std::move(adUnitId), isNpa, nullptr), type_(type) {}
    using AdBase::RequestAd;
    VelSDK::Ad::ADType ADType() const override { return type_; }
    bool IsLoaded() override { return false; }
    void Show(VelSDK::Ad::Placement adPos) override {
        ++shows;
        AdBase::Show(std::move(adPos));
    }
    // Reports as the self-ads panels would.
    void Reward() { HandleOnAdReward(); }
    void Close() { HandleOnAdClosed(); }

    bool failRequests = false;
    int requests = 0;
    int shows = 0;

  protected:
    void SetADType(VelSDK::Ad::ADType type) override { type_ = type; }
    void RequestAd() override {
        CreateAd();
        ++requests;
        Poster post = MainThreadPoster();
        post([this] {
            if (failRequests)
                HandleOnAdFailedToLoad();
            else
                HandleOnAdLoaded();
        });
    }

  private:
    VelSDK::Ad::ADType type_;
};

class AdTest : public ::testing::Test {
  protected:
    AdTest();
    ~AdTest() override;

    // Frames of 0.1 s of the manual clock until `seconds` have passed, letting the sandbox's
    // thread answer between frames.
    void Run(double seconds);
    // One frame of 0.1 s.
    void Frame();
    // Clicks a control of the full-screen test ad (false when it is not shown), then a frame.
    bool Press(platform::adnet::Sandbox::Control control);
    // The full-screen test ad on screen, if any.
    static std::optional<platform::adnet::Sandbox::ShownAd> Shown() {
        return platform::adnet::Sandbox::FullScreenAd();
    }

    // The event names built so far (the app-services check never finishes in tests).
    static std::vector<std::string> Events();
    static size_t EventCount(const std::string& name);
    static bool Sent(const std::string& name) { return EventCount(name) > 0; }
    // Requests the sandbox recorded for `unit`.
    static size_t RequestsOf(const std::string& unit);
    // Index of the first event called `name` (or -1).
    static long IndexOf(const std::string& name);

    // The self-promotion unit of the chain with `type`, once a manager made one.
    FakeSelfUnit* Self(VelSDK::Ad::ADType type) const;

    testsupport::TestWorld world;
    engine::LogCapture log;

    // What the fake consent services were asked and how they answer.
    std::vector<std::function<void(bool)>> euQueries;    // answer with true / false
    std::vector<std::function<void(bool)>> consentAsks;  // the user's choice
    std::vector<std::vector<std::string>> consentUrls;
    std::vector<VelSDK::Action> termsShown;

  private:
    std::vector<FakeSelfUnit*> selfUnits_;
};

}  // namespace adtest

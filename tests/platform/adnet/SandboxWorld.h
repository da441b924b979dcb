// An engine with the sandbox attached (render offscreen, UI) and the sandbox reset, plus helpers
// that record which callbacks arrived and on which thread.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"
#include "platform/adnet/AdNetwork.h"
#include "platform/adnet/Sandbox.h"
#include "tests/support/TestWorld.h"

namespace adnettest {

using namespace platform::adnet;

// Callback names in arrival order, with a check that none came on the main thread.
class Calls {
  public:
    void Add(std::string name) {
        std::lock_guard lock(mutex_);
        if (std::this_thread::get_id() == main_) onMain_ = true;
        names_.push_back(std::move(name));
    }
    std::vector<std::string> names() const {
        std::lock_guard lock(mutex_);
        return names_;
    }
    bool anyOnMain() const {
        std::lock_guard lock(mutex_);
        return onMain_;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        names_.clear();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> names_;
    bool onMain_ = false;
    std::thread::id main_ = std::this_thread::get_id();
};

inline std::string ErrorText(const char* what, const AdError& e) {
    return std::string(what) + ":" + std::to_string(e.code) + ":" + e.message;
}

// The callbacks interstitial and rewarded ads share.
template <class Ad>
void ListenFullScreen(Ad& ad, Calls& calls) {
    ad.OnAdLoaded = [&calls] { calls.Add("loaded"); };
    ad.OnAdFailedToLoad = [&calls](const AdError& e) { calls.Add(ErrorText("failed", e)); };
    ad.OnAdFullScreenContentOpened = [&calls] { calls.Add("opened"); };
    ad.OnAdFullScreenContentClosed = [&calls] { calls.Add("closed"); };
    ad.OnAdFullScreenContentFailed = [&calls](const AdError& e) {
        calls.Add(ErrorText("showFailed", e));
    };
    ad.OnAdImpressionRecorded = [&calls] { calls.Add("impression"); };
    ad.OnAdPaid = [&calls](const AdValue&) { calls.Add("paid"); };
}

inline void Listen(InterstitialAd& ad, Calls& calls) {
    ListenFullScreen(ad, calls);
}

inline void Listen(RewardedAd& ad, Calls& calls) {
    ListenFullScreen(ad, calls);
    ad.OnUserEarnedReward = [&calls](const Reward&) { calls.Add("reward"); };
}

inline void Listen(BannerView& ad, Calls& calls) {
    ad.OnBannerAdLoaded = [&calls] { calls.Add("loaded"); };
    ad.OnBannerAdLoadFailed = [&calls](const AdError& e) { calls.Add(ErrorText("failed", e)); };
    ad.OnAdFullScreenContentOpened = [&calls] { calls.Add("opened"); };
    ad.OnAdFullScreenContentClosed = [&calls] { calls.Add("closed"); };
    ad.OnAdPaid = [&calls](const AdValue&) { calls.Add("paid"); };
}

// A new ad of unit `unit` (with `model` as its fill model when given), listened to by `calls`,
// asked to load a plain request.
template <class Ad>
std::shared_ptr<Ad> Request(const std::string& unit, Calls& calls,
                            const std::optional<FillModel>& model = std::nullopt) {
    if (model) Sandbox::SetModel(unit, *model);
    auto ad = Ad::Create(unit);
    Listen(*ad, calls);
    ad->LoadAd(AdRequest::Builder().Build());
    return ad;
}

class SandboxWorld {
  public:
    explicit SandboxWorld(int width = 1280, int height = 720)
        : world([width, height](engine::EngineConfig& c) {
              c.assetsDir = ARROW_SOURCE_ASSETS_DIR;
              c.screenWidth = width;
              c.screenHeight = height;
          }) {
        Sandbox::Reset();
        engine::InputSystem::Ensure(world.engine());
        render = &world->AddSubsystem(std::make_unique<engine::RenderSystem>(world.engine()));
        world->AddSubsystem(std::make_unique<engine::UISystem>(world.engine()));
        Sandbox::Attach(world.engine());
    }
    ~SandboxWorld() { Sandbox::Reset(); }

    // Frames of 1/60 s until `seconds` have passed.
    void Run(double seconds) { world->Advance(seconds); }
    void Frame() { world->Step(1.0 / 60); }
    void Click(engine::Vec2 p) {
        engine::Input::InjectClick(p);
        Frame();
        Frame();  // the callbacks of the click arrive at the next frame's start
    }
    void ClickControl(Sandbox::Control c) {
        auto r = Sandbox::ControlRect(c);
        ASSERT_TRUE(r.has_value());
        Click(r->center());
    }

    testsupport::TestWorld world;
    engine::RenderSystem* render = nullptr;
};

}  // namespace adnettest

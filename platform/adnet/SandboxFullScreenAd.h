// The sandbox's interstitial and rewarded ad objects: one load at a time (a new LoadAd replaces
// the answer of an earlier one), a loaded ad that expires after its model's expiry, and a show
// that opens the full-screen creative or fails with a show error. Callbacks run on the callback
// thread, at the start of the frame after the event (see SandboxCore::Pump).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/adnet/AdNetwork.h"
#include "platform/adnet/SandboxCore.h"

namespace platform::adnet {

template <class Base>
class SandboxFullScreenAd final : public Base {
  public:
    explicit SandboxFullScreenAd(std::string adUnitId);
    ~SandboxFullScreenAd() override;

    void LoadAd(const AdRequest& request) override;
    bool IsLoaded() const override;
    void Show() override;
    void Destroy() override;
    const std::string& AdUnitId() const override { return adUnitId_; }

  private:
    enum class State { Idle, Loading, Loaded, Failed, Showing, Shown };
    static constexpr AdFormat kFormat =
        std::is_same_v<Base, RewardedAd> ? AdFormat::Rewarded : AdFormat::Interstitial;

    std::shared_ptr<SandboxFullScreenAd> Self() {
        return std::static_pointer_cast<SandboxFullScreenAd>(this->shared_from_this());
    }
    void ShowOnMain();
    void FailShow(ErrorCode code, std::string message);
    // Schedules `fire` on the callback thread now (next frame) unless the ad is destroyed.
    template <class Fn>
    void Callback(Fn fire);
    void OnCreativeEarned();
    void OnCreativeClosed();

    const std::string adUnitId_;
    mutable std::mutex mutex_;
    State state_ = State::Idle;
    uint64_t request_ = 0;
    double expiresAt_ = 0;
    uint64_t creative_ = 0;  // the open creative's id, 0 when none
    // The extras of the last LoadAd.
    std::map<std::string, std::string> extras_;
    bool destroyed_ = false;
};

}  // namespace platform::adnet

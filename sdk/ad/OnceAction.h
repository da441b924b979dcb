// The one place that keeps the ad system's promise to its callers: an action handed to a show
// flow (an interstitial's follow-up, a rewarded ad's reward or cancel) runs at most once, and the
// flow settles exactly once. Arm it with the caller's actions; the first Run, Reward, Cancel or
// Drop settles it, later ones do nothing. The action is taken out before it runs, so an action
// that starts another show (or settles this holder again) cannot run twice. Main thread only.
//
//   OnceAction next;
//   next.Arm(showNextAction);
//   next.Run();   // runs it
//   next.Run();   // nothing
#pragma once

#include <utility>

#include "sdk/tools/Action.h"

namespace VelSDK::Ad {

class OnceAction {
  public:
    // Starts a new flow with `action` (may be null: the flow is still pending until settled).
    void Arm(Action action) {
        action_ = std::move(action);
        armed_ = true;
    }
    // A flow is waiting to be settled.
    bool pending() const { return armed_; }
    // Settles the flow by running its action (when it has one). True when this call settled it.
    bool Run() {
        if (!armed_) return false;
        Action action = Take();
        if (action) action();
        return true;
    }
    // Settles the flow without running its action.
    bool Drop() {
        if (!armed_) return false;
        Take();
        return true;
    }

  private:
    Action Take() {
        armed_ = false;
        return std::exchange(action_, nullptr);
    }
    Action action_;
    bool armed_ = false;
};

// A rewarded show's two outcomes: the reward or the cancel, whichever comes first, once.
class OnceOutcome {
  public:
    void Arm(Action reward, Action cancel) {
        reward_ = std::move(reward);
        cancel_ = std::move(cancel);
        armed_ = true;
    }
    bool pending() const { return armed_; }
    // The reward action was armed and not yet settled.
    bool hasReward() const { return armed_ && static_cast<bool>(reward_); }
    bool Reward() { return Settle(true); }
    bool Cancel() { return Settle(false); }
    bool Drop() {
        if (!armed_) return false;
        Clear();
        return true;
    }

  private:
    bool Settle(bool rewarded) {
        if (!armed_) return false;
        Action action =
            rewarded ? std::exchange(reward_, nullptr) : std::exchange(cancel_, nullptr);
        Clear();
        if (action) action();
        return true;
    }
    void Clear() {
        armed_ = false;
        reward_ = nullptr;
        cancel_ = nullptr;
    }
    Action reward_;
    Action cancel_;
    bool armed_ = false;
};

}  // namespace VelSDK::Ad

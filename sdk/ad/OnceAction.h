// The one place that keeps the ad system's promise to its callers: an action handed to a show
// flow (an interstitial's follow-up, a rewarded ad's reward or cancel) runs at most once, and the
// flow settles exactly once. Arm it with the caller's actions; the first Run, Reward, Cancel or
// Drop settles it, later ones do nothing. The action is taken out before it runs, so an action
// that starts another show (or settles this holder again) cannot run twice. A caller that joins
// a flow under way has its own action run once too: with the flow's, when it settles, or at
// once when it has settled already. Main thread only.
//
//   OnceAction next;
//   next.Arm(showNextAction);
//   next.Join(secondCallersAction);
//   next.Run();   // runs both, in that order
//   next.Run();   // nothing
#pragma once

#include <utility>
#include <vector>

#include "sdk/tools/Action.h"

namespace VelSDK::Ad {

class OnceAction {
  public:
    // Starts a new flow with `action` (may be null: the flow is still pending until settled).
    void Arm(Action action) {
        action_ = std::move(action);
        joined_.clear();
        armed_ = true;
    }
    // A flow is waiting to be settled.
    bool pending() const { return armed_; }
    // Adds the action of a caller that joins the flow: it runs after the flow's own when the
    // flow settles, or now when no flow is pending (the one it joins has let the game go on).
    void Join(Action action) {
        if (armed_) {
            joined_.push_back(std::move(action));
        } else if (action) {
            action();
        }
    }
    // Settles the flow by running its action and the joined ones (those there are). True when
    // this call settled it.
    bool Run() {
        if (!armed_) return false;
        std::vector<Action> joined = std::exchange(joined_, {});
        Action action = Take();
        if (action) action();
        for (const Action& next : joined)
            if (next) next();
        return true;
    }
    // Settles the flow without running its actions.
    bool Drop() {
        if (!armed_) return false;
        Take();
        return true;
    }

  private:
    Action Take() {
        armed_ = false;
        joined_.clear();
        return std::exchange(action_, nullptr);
    }
    Action action_;
    std::vector<Action> joined_;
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

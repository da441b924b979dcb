// The interstitial slot: network interstitials InterstitialAdID1..3, then the self-promotion
// centre interstitial. ShowInterstitial holds the game back under the loading overlay until the
// ad opens (or at once when there is none, it fails, or ads are removed), then runs the caller's
// follow-up action: exactly once per show, whatever happens (OnceAction).
//
// A show asked for while another is on its way or on screen joins it: no second ad, and its
// action runs once with the first caller's when the show settles (at once when it already has),
// so a burst of presses gives one ad and every caller its continuation. An ad that never reports
// its close stops holding new shows back after kMaxAdSeconds. Main thread only.
#pragma once

#include <limits>
#include <optional>

#include "sdk/ad/AdManagerBase.h"
#include "sdk/ad/OnceAction.h"
#include "sdk/tools/Action.h"

namespace VelSDK::Ad {

class InterstitialManager : public AdManagerBase {
  public:
    // Seconds the loading overlay waits for the ad to open.
    static constexpr float kLoadingSeconds = 5;
    // Longest an interstitial on screen holds back new shows when its close never comes.
    static constexpr double kMaxAdSeconds = 120;

    InterstitialManager(bool isLoadedShow, bool isLoadAdAtClose, bool isNpa);

    Ad::ADType ADType() const override { return ADType_; }

    // Shows an interstitial for `adPos`; `showNextAction` runs once the game may go on. Within
    // `showInterstitialCDTime` seconds of the last show (not in test mode) it runs at once.
    void ShowInterstitial(const Placement& adPos, Action showNextAction, bool isNoFillShowSelfAd,
                          float showInterstitialCDTime);
    // Receives every state the manager forwards once a show has registered it.
    void AdStateHandlerInterstitial(Ad::AdState state, IAd* ad);

    // A show is on its way (its action not yet run) or its ad is on screen.
    bool IsShowing() const;
    // Seconds left at real time `now` of a cool-down of `cdTime` seconds started by the last
    // OnAdShow (0 or less: not blocked); the cool-down the last ShowInterstitial asked for.
    double CoolDownLeft(float now, float cdTime) const;
    float LastCDTime() const { return lastCdTime_; }

  protected:
    void SetADType(Ad::ADType type) override { ADType_ = type; }

  private:
    Ad::ADType ADType_ = Ad::ADType::Itt;
    float m_PreShowInterstitialTime = std::numeric_limits<float>::lowest();
    OnceAction m_ShowNextAction;
    float lastCdTime_ = 0;
    IAd* onScreenAd_ = nullptr;            // the flow's ad while on screen (not owned)
    std::optional<double> onScreenSince_;  // real time of its OnAdShow
};

}  // namespace VelSDK::Ad

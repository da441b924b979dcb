// The base of every ad unit: its two state fields, the 30-second request time-out, the single
// state callback through which it reports each change to its manager, and the log lines and
// events every unit writes alike. A concrete unit only builds, loads, shows and hides its platform
// object and turns the platform's callbacks into calls of the handlers below, on the main thread.
//
// The time-out routine runs on the ad bootstrap's behaviour (AdMgr::Instance), since units are
// plain objects. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/Routine.h"
#include "platform/adnet/AdNetwork.h"
#include "sdk/ad/IAd.h"
#include "sdk/tools/Action.h"

namespace VelSDK::Ad {

class AdBase : public IAd {
  public:
    // Seconds of real time a request may take before it counts as timed out.
    static constexpr double kRequestTimeOutSeconds = 30;

    AdBase(int id, std::string adUnitId, bool isNpa, IAd* nextAd);
    ~AdBase() override;
    AdBase(const AdBase&) = delete;
    AdBase& operator=(const AdBase&) = delete;

    int Id() const override { return Id_; }
    const std::string& AdUnitId() const override { return AdUnitId_; }
    bool IsNpa() const override { return IsNpa_; }
    void SetIsNpa(bool isNpa) override { IsNpa_ = isNpa; }
    IAd* NextAd() const override { return NextAd_; }
    void SetNextAd(IAd* next) override { NextAd_ = next; }
    Ad::AdState AdState() const override { return AdState_; }
    void SetAdState(Ad::AdState state) override { AdState_ = state; }
    Ad::AdState AdLoadState() const override { return AdLoadState_; }
    void SetAdLoadState(Ad::AdState state) override { AdLoadState_ = state; }
    const Placement& AdPos() const override { return AdPos_; }

    // Writes the creation log and event; subclasses call it first, then build their object.
    virtual void CreateAd();
    void RequestAd(AdStateCallback callback) override;
    void Show(Placement adPos) override;
    void Hide() override;

    // Whether a state callback is registered; a manager that shows a never-requested unit
    // registers its own so that the unit's reports reach it.
    bool HasAdStateHandler() const { return static_cast<bool>(m_AdStateHandler); }
    void SetAdStateHandler(AdStateCallback callback) { m_AdStateHandler = std::move(callback); }

    // The current request has ended (loaded, failed or timed out).
    bool IsRequestAdComplete() const { return m_IsRequestAdComplete; }

    // After a switch to non-personalised requests: a loaded ad that was requested personalised
    // is thrown away and requested again at once. One still loading is replaced when it loads.
    void ReplacePersonalisedAd();

    // The last state the unit reported (whether or not a callback heard it) and when, in real
    // seconds since start-up; nullopt before the first report. For diagnostics (the inspector).
    struct LastReportView {
        Ad::AdState state = Ad::AdState::None;
        double realtime = 0;
    };
    const std::optional<LastReportView>& LastReport() const { return lastReport_; }

  protected:
    virtual void SetADType(Ad::ADType type) = 0;
    // Starts the platform load of a fresh ad (CreateAd, then load with GetAdRequest).
    virtual void RequestAd() = 0;

    // The platform request: with the extra "npa" = "1" when IsNpa, else plain (logged). Notes
    // which of the two the platform object is loading.
    platform::adnet::AdRequest GetAdRequest();
    // A platform error message as a word fit for an event name.
    static std::optional<std::string> EventString(const std::optional<std::string>& eventString);

    void HandleOnAdLoading();
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad();
    void HandleOnAdTimeOutToLoad();
    void HandleOnAdShow();
    void HandleOnAdFailedShow();
    void HandleOnAdOpening();
    void HandleOnAdDidRecordImpression();
    void HandleOnPaidEvent();
    void HandleOnAdHided();
    void HandleOnAdReward();
    void HandleOnAdClosed();

    // The unit's event: AD, the type, `action`, "Id_<Id>", AdPos, with the prefixes of 3 and 4
    // words sent too.
    void SendEvent(VelSDK::AdState action) const;
    void SendEvent(VelSDK::OnAdState action) const;

    // The load-failure event: AD, the type's first letter, "FL", "Id_<Id>", the code, the
    // cleaned message, with the prefixes of 3, 4 and 5 words sent too.
    void SendLoadFailure(const platform::adnet::AdError& error) const;
    // The show-failure event: AD, the type, OnAdFailedToShow, "Id_<Id>", the code.
    void SendShowFailure(const platform::adnet::AdError& error) const;

    // Posts actions to the main thread (next frame), where they run only while this unit still
    // exists. The poster may be called on any thread; make it on the main thread.
    using Poster = std::function<void(Action)>;
    Poster MainThreadPoster() const;

    // A platform callback's relay: posts a step that logs `log` followed by the unit's Id, sends
    // the success event with `word` and then calls `handler` (none: log and event only). With
    // `eventFirst` the event goes before the log line.
    using Handler = void (AdBase::*)();
    Action Relay(const Poster& post, std::string log, VelSDK::OnAdState word, Handler handler,
                 bool eventFirst = false);
    // A failure callback's relay: logs `logLine(error)`, sends the load-failure event and calls
    // HandleOnAdFailedToLoad, or for a show failure the show-failure event and
    // HandleOnAdFailedShow.
    using ErrorLog = std::function<std::string(const platform::adnet::AdError&)>;
    std::function<void(const platform::adnet::AdError&)> FailureRelay(const Poster& post,
                                                                      ErrorLog logLine,
                                                                      bool loadFailure);

    AdStateCallback m_AdStateHandler;

  private:
    void Report(Ad::AdState state);
    void StartRequestTimeOut();
    engine::Routine RequestTimeOut();
    // The platform object holds an ad requested personalised while only non-personalised ones
    // may be shown.
    bool IsPersonalisedAdUnwanted() const { return IsNpa_ && requestedNpa_ == false; }
    void RequestNonPersonalisedAgain();

    int Id_;
    std::string AdUnitId_;
    bool IsNpa_;
    Ad::AdState AdState_ = Ad::AdState::None;
    Ad::AdState AdLoadState_ = Ad::AdState::None;
    IAd* NextAd_;
    Placement AdPos_ = std::string("None");
    bool m_IsRequestAdComplete = false;
    std::optional<bool> requestedNpa_;  // of the platform object's load; none before one
    engine::RoutineHandle m_RequestTimeOut;
    std::optional<LastReportView> lastReport_;
    std::shared_ptr<const AdBase*> alive_;  // posted callbacks hold it weakly
};

}  // namespace VelSDK::Ad

/*
 * Keeps the state of one ad unit and reports its steps to analytics and to the requester's
 * callback. A request reports loading, asks for the ad and starts a timeout; the ad network's
 * answers come back through Relay or FailureRelay, which carry them to the main thread and on to a
 * HandleOnAd method. Those methods set the state and pass it to Report. AdState_ holds the latest
 * event, AdLoadState_ how the load stands, and m_IsRequestAdComplete tells the timeout whether the
 * request was settled.
 */
#include "sdk/ad/AdBase.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "sdk/ad/AdMgr.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/tools/MainThread.h"

namespace VelSDK::Ad {

using Analytics::Analytics;

// alive_ is a token that lives as long as the unit; posted callbacks hold it weakly to learn
// whether the unit is gone.
AdBase::AdBase(int id, std::string adUnitId, bool isNpa, IAd* nextAd)
    : Id_(id),
      AdUnitId_(std::move(adUnitId)),
      IsNpa_(isNpa),
      NextAd_(nextAd),
      alive_(std::make_shared<const AdBase*>(this)) {}

AdBase::~AdBase() {
    // The timeout routine resumes into this object, so it must not outlive it. Without an engine
    // or a manager there is nothing to stop it through.
    if (m_RequestTimeOut && engine::Engine::currentOrNull())
        if (AdMgr* mgr = AdMgr::Existing()) mgr->StopRoutine(m_RequestTimeOut);
}

void AdBase::SendEvent(VelSDK::AdState action) const {
    std::string id = "Id_" + std::to_string(Id_);
    Analytics::Event({EventType::AD, ADType(), action, id, AdPos_}, {2, 3});
}

void AdBase::SendEvent(VelSDK::OnAdState action) const {
    std::string id = "Id_" + std::to_string(Id_);
    Analytics::Event({EventType::AD, ADType(), action, id, AdPos_}, {2, 3});
}

// The token is tested when the action runs, not when it is posted, because the unit may be
// destroyed in between; the action is then dropped. Holding it weakly does not prolong the unit's
// life.
AdBase::Poster AdBase::MainThreadPoster() const {
    std::weak_ptr<const AdBase*> alive = alive_;
    return [alive](Action action) {
        Tools::MainThread::executeInUpdate([alive, action = std::move(action)] {
            if (alive.lock()) action();
        });
    };
}

// Builds a callback in two layers: the outer one only posts, and all that touches the unit waits
// for the inner one. Both capture a raw `this`, so the inner step relies on the token test in a
// poster from MainThreadPoster. eventFirst decides whether the analytics event goes before or
// after the log line; the handler, if there is one, runs last.
Action AdBase::Relay(const Poster& post, std::string log, VelSDK::OnAdState word, Handler handler,
                     bool eventFirst) {
    std::string line = std::move(log) + std::to_string(Id_);
    return [this, post, line, word, handler, eventFirst] {
        post([this, line, word, handler, eventFirst] {
            if (eventFirst) SendEvent(word);
            engine::Log::Info(line);
            if (!eventFirst) SendEvent(word);
            if (handler) (this->*handler)();
        });
    };
}

std::function<void(const platform::adnet::AdError&)> AdBase::FailureRelay(const Poster& post,
                                                                          ErrorLog logLine,
                                                                          bool loadFailure) {
    return [this, post, logLine = std::move(logLine),
            loadFailure](const platform::adnet::AdError& error) {
        // The error is captured by copy, since the posted step may run after the network's
        // reference has ended.
        post([this, logLine, loadFailure, error] {
            engine::Log::Info(logLine(error));
            if (loadFailure) {
                SendLoadFailure(error);
                HandleOnAdFailedToLoad();
            } else {
                SendShowFailure(error);
                HandleOnAdFailedShow();
            }
        });
    };
}

// Unlike SendShowFailure, sends only the first letter of the ad type and adds the network's
// message, shortened by EventString.
void AdBase::SendLoadFailure(const platform::adnet::AdError& error) const {
    std::string letter(1, ToString(ADType())[0]);
    std::string id = "Id_" + std::to_string(Id_);
    std::string code = std::to_string(error.code);
    Analytics::Event({EventType::AD, letter, "FL", id, code, EventString(error.message)},
                     {2, 3, 4});
}

void AdBase::SendShowFailure(const platform::adnet::AdError& error) const {
    std::string id = "Id_" + std::to_string(Id_);
    Analytics::Event({EventType::AD, ADType(), VelSDK::OnAdState::OnAdFailedToShow, id,
                      std::to_string(error.code)},
                     {2, 3});
}

void AdBase::CreateAd() {
    engine::Log::Info(std::string("AD: ") + ToString(ADType()) +
                      " CreateAd, Id:" + std::to_string(Id_));
    SendEvent(VelSDK::AdState::Create);
}

void AdBase::RequestAd(AdStateCallback callback) {
    engine::Log::Info(std::string("AD_") + ToString(ADType()) +
                      " RequestAd, Id:" + std::to_string(Id_));
    SendEvent(VelSDK::AdState::RequestAd);
    m_IsRequestAdComplete = false;
    // Replaced before any state is reported, so the new requester hears this request from its
    // first state on.
    m_AdStateHandler = std::move(callback);
    // An ad already at hand is answered at once, with no new request or timeout, unless
    // HandleOnAdLoaded discards it.
    if (IsLoaded()) {
        HandleOnAdLoaded();
        return;
    }
    // Loading is set before the request goes out, so an answer that arrives during the call is not
    // overwritten. The timeout started afterwards then finds the request complete and ends
    // quietly.
    HandleOnAdLoading();
    RequestAd();
    StartRequestTimeOut();
}

void AdBase::StartRequestTimeOut() {
    AdMgr& mgr = AdMgr::Instance();
    // One timeout per unit: an older one left running could cut the new request short.
    if (m_RequestTimeOut) mgr.StopRoutine(m_RequestTimeOut);
    m_RequestTimeOut = mgr.StartRoutine(RequestTimeOut());
}

engine::Routine AdBase::RequestTimeOut() {
    co_await engine::WaitRealSeconds(kRequestTimeOutSeconds);
    // Cleared before the callback runs, because the callback may request again, and
    // StartRequestTimeOut would then try to stop the routine it is being called from.
    m_RequestTimeOut = {};
    if (m_IsRequestAdComplete) co_return;
    engine::Log::Info(std::string("AD: Request Time Out, ADType: ") + ToString(ADType()));
    SendEvent(VelSDK::AdState::RequestAdTimeOut);
    HandleOnAdTimeOutToLoad();
}

// Deals only with an ad already loaded; one still on its way is checked by HandleOnAdLoaded when
// it arrives.
void AdBase::ReplacePersonalisedAd() {
    if (AdLoadState_ == Ad::AdState::OnAdLoaded && IsPersonalisedAdUnwanted())
        RequestNonPersonalisedAgain();
}

// Keeps the present callback, so the requester sees OnAdLoading again and then the outcome of the
// new request.
void AdBase::RequestNonPersonalisedAgain() {
    engine::Log::Info(std::string("AD: ") + ToString(ADType()) +
                      " Personalized Ad Discarded, Id:" + std::to_string(Id_));
    m_IsRequestAdComplete = false;
    HandleOnAdLoading();
    RequestAd();
    StartRequestTimeOut();
}

void AdBase::Show(Placement adPos) {
    engine::Log::Info(std::string("AD: ") + ToString(ADType()) +
                      " Show, Id:" + std::to_string(Id_));
    // Set before SendEvent, which sends the placement along with the event.
    AdPos_ = std::move(adPos);
    SendEvent(VelSDK::AdState::Show);
    HandleOnAdShow();
}

void AdBase::Hide() {
    engine::Log::Info(std::string("AD: ") + ToString(ADType()) +
                      " Hide, Id:" + std::to_string(Id_));
    SendEvent(VelSDK::AdState::Hide);
    HandleOnAdHided();
}

platform::adnet::AdRequest AdBase::GetAdRequest() {
    // Remembers the flag this request was made with, as IsNpa_ may change before the ad arrives.
    requestedNpa_ = IsNpa_;
    if (IsNpa_) {
        engine::Log::Info("Ad Request Npa True");
        return platform::adnet::AdRequest::Builder().AddExtra("npa", "1").Build();
    }
    engine::Log::Info("Ad Request Npa false");
    return platform::adnet::AdRequest::Builder().Build();
}

std::optional<std::string> AdBase::EventString(const std::optional<std::string>& eventString) {
    if (!eventString) return std::nullopt;
    std::string s = *eventString;
    // Text of 21 characters or more is cut to 19, while 20 are kept whole. The marks are then
    // replaced one for one, so "No fill: 3" becomes "No_fill__3".
    if (s.size() >= 21) s.resize(19);
    for (char c : {'.', ' ', ':', '<', '>'})
        for (char& ch : s)
            if (ch == c) ch = '_';
    return s;
}

void AdBase::Report(Ad::AdState state) {
    // Without an engine there is no clock to read, so the last report stays as it was, but the
    // callback still runs.
    if (const engine::Engine* engine = engine::Engine::currentOrNull())
        lastReport_ = LastReportView{state, engine->realtimeSinceStartup()};
    // A copy: the callback may replace the unit's callback while it runs.
    if (AdStateCallback handler = m_AdStateHandler) handler(state, this);
}

void AdBase::HandleOnAdLoading() {
    AdState_ = AdLoadState_ = Ad::AdState::OnAdLoading;
    Report(Ad::AdState::OnAdLoading);
}

void AdBase::HandleOnAdLoaded() {
    // Consent was refused while this ad was on its way: it is never reported, so never shown.
    if (IsPersonalisedAdUnwanted()) {
        // Returns before the loaded state is set, so the requester sees loading once more.
        RequestNonPersonalisedAgain();
        return;
    }
    AdState_ = AdLoadState_ = Ad::AdState::OnAdLoaded;
    m_IsRequestAdComplete = true;
    Report(Ad::AdState::OnAdLoaded);
}

void AdBase::HandleOnAdFailedToLoad() {
    AdState_ = AdLoadState_ = Ad::AdState::OnAdFailedToLoad;
    m_IsRequestAdComplete = true;
    Report(Ad::AdState::OnAdFailedToLoad);
}

// Leaves AdLoadState_ alone and does not cancel the request: an ad that arrives late still passes
// through HandleOnAdLoaded and is reported.
void AdBase::HandleOnAdTimeOutToLoad() {
    AdState_ = Ad::AdState::OnAdTimeOutLoad;
    m_IsRequestAdComplete = true;
    Report(Ad::AdState::OnAdTimeOutLoad);
}

void AdBase::HandleOnAdShow() {
    AdState_ = Ad::AdState::OnAdShow;
    // Showing uses up the ad of every type but a banner, which still counts as loaded and can be
    // shown again after Hide.
    if (ADType() != Ad::ADType::Banner) AdLoadState_ = Ad::AdState::OnAdShow;
    Report(Ad::AdState::OnAdShow);
}

void AdBase::HandleOnAdFailedShow() {
    AdState_ = Ad::AdState::OnAdFailedShow;
    // The load state is marked failed as well, so the unit no longer counts as loaded.
    AdLoadState_ = Ad::AdState::OnAdFailedToLoad;
    Report(Ad::AdState::OnAdFailedShow);
}

// This handler and those below follow an ad after its load: they set AdState_ only, and
// AdLoadState_ keeps what the load or the show left there.
void AdBase::HandleOnAdOpening() {
    AdState_ = Ad::AdState::OnAdOpening;
    Report(Ad::AdState::OnAdOpening);
}

void AdBase::HandleOnAdDidRecordImpression() {
    AdState_ = Ad::AdState::OnAdDidRecordImpression;
    Report(Ad::AdState::OnAdDidRecordImpression);
}

void AdBase::HandleOnPaidEvent() {
    AdState_ = Ad::AdState::OnPaidEvent;
    Report(Ad::AdState::OnPaidEvent);
}

void AdBase::HandleOnAdHided() {
    AdState_ = Ad::AdState::OnAdHided;
    Report(Ad::AdState::OnAdHided);
}

void AdBase::HandleOnAdReward() {
    AdState_ = Ad::AdState::OnAdReward;
    Report(Ad::AdState::OnAdReward);
}

void AdBase::HandleOnAdClosed() {
    AdState_ = Ad::AdState::OnAdClosed;
    Report(Ad::AdState::OnAdClosed);
}

}  // namespace VelSDK::Ad

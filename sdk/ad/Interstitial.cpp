/*
 * Gives each request its own platform interstitial and turns that object's callbacks into the
 * unit's state reports. RequestAd builds the object through CreateAd and then starts the load;
 * Show presents whatever object the last request left. CreateAd attaches the callbacks before
 * LoadAd runs, so a quick load result finds its handler in place.
 */
#include "sdk/ad/Interstitial.h"

#include "engine/Log.h"
#include "sdk/tools/MainThread.h"

namespace VelSDK::Ad {

namespace adnet = platform::adnet;

Interstitial::Interstitial(int id, std::string adUnitId, bool isNpa)
    : AdBase(id, std::move(adUnitId), isNpa, nullptr) {}

bool Interstitial::IsLoaded() {
    if (!m_InterstitialAd) return false;
    bool loaded = m_InterstitialAd->IsLoaded();
    engine::Log::Info(std::string("AD: Interstitial Check IsLoaded : ") + BoolText(loaded) +
                      " , Id:" + std::to_string(Id()));
    return loaded;
}

// Takes its own shared pointer and no unit, so the wait depends neither on the unit staying alive
// nor on m_InterstitialAd, which by then points to the replacement.
engine::Routine Interstitial::DestroyDelay(std::shared_ptr<adnet::InterstitialAd> old) {
    co_await engine::WaitRealSeconds(kDestroyDelaySeconds);
    if (old) old->Destroy();
}

void Interstitial::CreateAd() {
    AdBase::CreateAd();
    // The old object may still be closing: let its last callbacks come in first.
    if (m_InterstitialAd) Tools::MainThread::executeRoutine(DestroyDelay(m_InterstitialAd));
    m_InterstitialAd = adnet::InterstitialAd::Create(AdUnitId());
    Poster post = MainThreadPoster();
    // The failure texts capture this copy of the id, so building them needs no access to the unit.
    std::string id = std::to_string(Id());
    auto& ad = *m_InterstitialAd;
    ad.OnAdLoaded = Relay(post, "AD: Interstitial AdLoaded, Id:", OnAdState::OnAdLoaded,
                          &Interstitial::HandleOnAdLoaded);
    // The last argument separates the two failures: true for a failed load here, false for a
    // failed show below.
    ad.OnAdFailedToLoad = FailureRelay(
        post,
        [id](const adnet::AdError& e) {
            return "AD: Interstitial AdFailedToLoad with message: " + e.ToString() + " Id:" + id;
        },
        true);
    ad.OnAdFullScreenContentOpened =
        Relay(post, "AD: Interstitial AdOpening, Id:", OnAdState::OnAdOpening,
              &Interstitial::HandleOnAdOpening);
    ad.OnAdFullScreenContentClosed =
        Relay(post, "AD: Interstitial AdClosed, Id:", OnAdState::OnAdClosed,
              &Interstitial::HandleOnAdClosed);
    ad.OnAdFullScreenContentFailed = FailureRelay(
        post,
        [id](const adnet::AdError& e) {
            return "AD: Interstitial FailedToShow, Id:" + id + ", Error: " + e.ToString();
        },
        false);
    ad.OnAdImpressionRecorded = Relay(
        post, "AD: Interstitial AdDidRecordImpression, Id:", OnAdState::OnAdDidRecordImpression,
        &Interstitial::HandleOnAdDidRecordImpression);
    Action paid = Relay(post, "AD: Interstitial PaidEvent, Id:", OnAdState::OnPaidEvent,
                        &Interstitial::HandleOnPaidEvent);
    // The paid value is dropped; the unit only reports that the event happened.
    ad.OnAdPaid = [paid](const adnet::AdValue&) { paid(); };
}

void Interstitial::RequestAd() {
    CreateAd();
    m_InterstitialAd->LoadAd(GetAdRequest());
}

void Interstitial::Show(Placement adPos) {
    AdBase::Show(std::move(adPos));
    // Before the first request there is no platform object, so only the base part of the show
    // takes place.
    if (m_InterstitialAd) m_InterstitialAd->Show();
}

}  // namespace VelSDK::Ad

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
    std::string id = std::to_string(Id());
    auto& ad = *m_InterstitialAd;
    ad.OnAdLoaded = [this, post, id] {
        post([this, id] {
            engine::Log::Info("AD: Interstitial AdLoaded, Id:" + id);
            SendEvent(OnAdState::OnAdLoaded);
            HandleOnAdLoaded();
        });
    };
    ad.OnAdFailedToLoad = [this, post, id](const adnet::AdError& error) {
        post([this, id, error] {
            engine::Log::Info("AD: Interstitial AdFailedToLoad with message: " + error.ToString() +
                              " Id:" + id);
            SendLoadFailure(error);
            HandleOnAdFailedToLoad();
        });
    };
    ad.OnAdFullScreenContentOpened = [this, post, id] {
        post([this, id] {
            engine::Log::Info("AD: Interstitial AdOpening, Id:" + id);
            SendEvent(OnAdState::OnAdOpening);
            HandleOnAdOpening();
        });
    };
    ad.OnAdFullScreenContentClosed = [this, post, id] {
        post([this, id] {
            engine::Log::Info("AD: Interstitial AdClosed, Id:" + id);
            SendEvent(OnAdState::OnAdClosed);
            HandleOnAdClosed();
        });
    };
    ad.OnAdFullScreenContentFailed = [this, post, id](const adnet::AdError& error) {
        post([this, id, error] {
            engine::Log::Info("AD: Interstitial FailedToShow, Id:" + id +
                              ", Error: " + error.ToString());
            SendShowFailure(error);
            HandleOnAdFailedShow();
        });
    };
    ad.OnAdImpressionRecorded = [this, post, id] {
        post([this, id] {
            engine::Log::Info("AD: Interstitial AdDidRecordImpression, Id:" + id);
            SendEvent(OnAdState::OnAdDidRecordImpression);
            HandleOnAdDidRecordImpression();
        });
    };
    ad.OnAdPaid = [this, post, id](const adnet::AdValue&) {
        post([this, id] {
            engine::Log::Info("AD: Interstitial PaidEvent, Id:" + id);
            SendEvent(OnAdState::OnPaidEvent);
            HandleOnPaidEvent();
        });
    };
}

void Interstitial::RequestAd() {
    CreateAd();
    m_InterstitialAd->LoadAd(GetAdRequest());
}

void Interstitial::Show(Placement adPos) {
    AdBase::Show(std::move(adPos));
    if (m_InterstitialAd) m_InterstitialAd->Show();
}

}  // namespace VelSDK::Ad

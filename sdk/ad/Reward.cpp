#include "sdk/ad/Reward.h"

#include "engine/Log.h"

namespace VelSDK::Ad {

namespace adnet = platform::adnet;

Reward::Reward(int id, std::string adUnitId, bool isNpa)
    : AdBase(id, std::move(adUnitId), isNpa, nullptr) {}

bool Reward::IsLoaded() {
    if (!m_RewardAd) return false;
    bool loaded = m_RewardAd->IsLoaded();
    engine::Log::Info(std::string("AD: Reward Check IsLoaded : ") + BoolText(loaded) +
                      " , Id:" + std::to_string(Id()));
    return loaded;
}

void Reward::CreateAd() {
    AdBase::CreateAd();
    m_RewardAd = adnet::RewardedAd::Create(AdUnitId());
    Poster post = MainThreadPoster();
    std::string id = std::to_string(Id());
    auto& ad = *m_RewardAd;
    ad.OnAdLoaded = [this, post, id] {
        post([this, id] {
            engine::Log::Info("AD: Reward AdLoaded, Id:" + id);
            SendEvent(OnAdState::OnAdLoaded);
            HandleOnAdLoaded();
        });
    };
    ad.OnAdFailedToLoad = [this, post, id](const adnet::AdError& error) {
        post([this, id, error] {
            engine::Log::Info("AD: Reward AdFailedToLoad with message: " + error.ToString() +
                              " Id:" + id);
            SendLoadFailure(error);
            HandleOnAdFailedToLoad();
        });
    };
    ad.OnAdFullScreenContentOpened = [this, post, id] {
        post([this, id] {
            engine::Log::Info("AD: Reward AdOpening with message: Id:" + id);
            SendEvent(OnAdState::OnAdOpening);
            HandleOnAdOpening();
        });
    };
    ad.OnAdFullScreenContentFailed = [this, post, id](const adnet::AdError& error) {
        post([this, id, error] {
            engine::Log::Info("AD: Reward AdFailedToShow with message: " + error.ToString() +
                              "Id:" + id);
            SendShowFailure(error);
            HandleOnAdFailedShow();
        });
    };
    ad.OnUserEarnedReward = [this, post, id](const adnet::Reward&) {
        post([this, id] {
            SendEvent(OnAdState::OnUserEarnedReward);
            engine::Log::Info("AD: Reward UserEarnedReward, Id:" + id);
            HandleOnAdReward();
        });
    };
    ad.OnAdFullScreenContentClosed = [this, post, id] {
        post([this, id] {
            engine::Log::Info("AD: Reward AdClosed, Id:" + id);
            SendEvent(OnAdState::OnAdClosed);
            HandleOnAdClosed();
        });
    };
    ad.OnAdImpressionRecorded = [this, post, id] {
        post([this, id] {
            engine::Log::Info("AD: Reward AdDidRecordImpression, Id:" + id);
            SendEvent(OnAdState::OnAdDidRecordImpression);
            HandleOnAdDidRecordImpression();
        });
    };
    ad.OnAdPaid = [this, post, id](const adnet::AdValue&) {
        post([this, id] {
            engine::Log::Info("AD: Reward PaidEvent, Id:" + id);
            SendEvent(OnAdState::OnPaidEvent);
            HandleOnPaidEvent();
        });
    };
}

void Reward::RequestAd() {
    CreateAd();
    m_RewardAd->LoadAd(GetAdRequest());
}

void Reward::Show(Placement adPos) {
    AdBase::Show(std::move(adPos));
    if (m_RewardAd) m_RewardAd->Show();
}

}  // namespace VelSDK::Ad

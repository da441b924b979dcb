/*
 * Holds the two posting routes and the guarded panel callback that the self-ad units build their
 * reports from. A panel state goes through the unit's map to Post, which queues one action for the
 * log line, the event and the base handler.
 */
#include "sdk/ad/selfads/SelfAdBase.h"

#include "engine/Log.h"
#include "sdk/analytics/Analytics.h"

namespace VelSDK::Ad::SelfAds {

SelfAdBase::SelfAdBase(int id, std::string adUnitId, bool isNpa, Ad::ADType type)
    : AdBase(id, std::move(adUnitId), isNpa, nullptr), ADType_(type) {}

// `log` is captured as a bare pointer and read when the action runs, so pass a string literal or
// other text that lives as long.
void SelfAdBase::Post(const char* log, OnAdState word, BaseHandler handler) {
    MainThreadPoster()([this, log, word, handler] {
        // The reward is logged after its event, every other report before it.
        bool logLast = word == OnAdState::OnUserEarnedReward;
        std::string line = std::string(log) + std::to_string(Id());
        if (!logLast) engine::Log::Info(line);
        SendEvent(word);
        if (logLast) engine::Log::Info(line);
        switch (handler) {
            case BaseHandler::Loaded:
                AdBase::HandleOnAdLoaded();
                break;
            case BaseHandler::Opening:
                AdBase::HandleOnAdOpening();
                break;
            case BaseHandler::Closed:
                AdBase::HandleOnAdClosed();
                break;
            case BaseHandler::DidRecordImpression:
                AdBase::HandleOnAdDidRecordImpression();
                break;
            case BaseHandler::Reward:
                AdBase::HandleOnAdReward();
                break;
        }
    });
}

void SelfAdBase::PostFailedToLoad() {
    MainThreadPoster()([this] {
        std::string letter(1, ToString(ADType())[0]);
        // Position 2 also sends the name built up to "FL": with letter "I" and Id 3 the events are
        // "AD_I_FL" and then "AD_I_FL_Id_3".
        Analytics::Analytics::Event({EventType::AD, letter, "FL", "Id_" + std::to_string(Id())},
                                    {2});
        AdBase::HandleOnAdFailedToLoad();
    });
}

VelSDK::SelfAds::SelfAdsPanel::ActionAdState SelfAdBase::PanelCallback(StateMap map) {
    // Panels outlive the chains that showed them: a report reaches the unit only while it
    // exists.
    std::weak_ptr<int> alive = alive_;
    // `this` is used only after the lock succeeds. The unit owns the sole strong pointer, so once
    // it is destroyed the lock fails and the state is dropped.
    return [this, alive, map = std::move(map)](Ad::AdState state) {
        if (alive.lock()) map(*this, state);
    };
}

}  // namespace VelSDK::Ad::SelfAds

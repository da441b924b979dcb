/*
 * Holds what both banner slots share: building the chain of units and showing a banner. ShowBanner
 * first shows what the chain has, then checks which unit is on screen. If it is the self-promotion
 * banner, a new network request follows, limited by a cooldown that each slot counts for itself.
 */
#include "sdk/ad/BannerManagerBase.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "sdk/ad/Banner.h"
#include "sdk/ad/SelfAdUnits.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/config/SDKConfig.h"

namespace VelSDK::Ad {

using Analytics::Analytics;

BannerManagerBase::BannerManagerBase(bool isLoadedShow, Config::AdSize bannerSize,
                                     Config::AdPosition adPosition, bool isLoadAdAtClose,
                                     bool isNpa)
    : AdManagerBase(isLoadedShow, isLoadAdAtClose),
      bannerSize_(bannerSize),
      adPosition_(adPosition),
      isNpa_(isNpa) {}

// Derived constructors call this from their bodies, once the size, position and consent flag it
// reads are set.
void BannerManagerBase::BuildUnits(const std::vector<std::optional<std::string>>& networkIds) {
    SelfAdUnits::Factory network = [](int id, const std::string& adId, bool isNpa,
                                      Config::AdSize size, Config::AdPosition position) {
        return std::make_unique<Banner>(id, adId, isNpa, size, position);
    };
    BuildChain("AD: Banner, AdId:", networkIds, Config::SDKConfig::Instance().SelfAds_BannerID(),
               isNpa_, bannerSize_, adPosition_, network, SelfAdUnits::Current().banner);
}

void BannerManagerBase::ShowBanner(const Placement& adPos) {
    Analytics::Event({EventType::AD, Ad::ADType::Banner, VelSDK::AdState::TriggerShow, adPos}, {2});
    float now = engine::Time::realtimeSinceStartup();
    engine::Log::Info("AD: Banner, RealtimeSinceStartup: " + FloatText(now));
    ShowAd(nullptr, adPos, true);

    IAd* shown = CurShowedAd();
    std::optional<std::string> selfBanner = Config::SDKConfig::Instance().SelfAds_BannerID();
    // Units are told apart by identifier, so with nothing shown, no self-promotion identifier
    // configured or a network banner on screen, no extra request is made.
    if (!shown || !selfBanner || shown->AdUnitId() != *selfBanner) return;

    // With a cooldown of 30 and the last request at 100, a call at 129 is refused and one at 130
    // passes. The stored time starts at the lowest float, so the first check passes.
    if (static_cast<double>(now) - static_cast<double>(m_PreLoadBannerTime) >=
        static_cast<double>(LoadBannerCDTime_)) {
        // The time is stored before the request and whatever its outcome, so a failed load also
        // waits out the cooldown.
        m_PreLoadBannerTime = now;
        engine::Log::Info("AD: Banner, RequestAd Reason Showed Banner Is Self Ad");
        Analytics::Event(
            {EventType::AD, Ad::ADType::Banner, VelSDK::AdState::RequestAd, "ReasonSelfAds", adPos},
            {3});
        RequestAd(FirstAd());
        return;
    }
    // Within the cooldown the self-promotion banner stays up and only a log line and an event such
    // as "AtCDtime_30" result.
    std::string cd = FloatText(LoadBannerCDTime_);
    engine::Log::Info("AD: Banner, LoadBanner at CD time " + cd);
    Analytics::Event(
        {EventType::AD, Ad::ADType::Banner, VelSDK::AdState::RequestAd, "AtCDtime_" + cd, adPos},
        {3});
}

}  // namespace VelSDK::Ad

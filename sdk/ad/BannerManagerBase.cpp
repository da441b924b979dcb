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

void BannerManagerBase::BuildUnits(const std::vector<std::optional<std::string>>& networkIds) {
    bool isNpa = isNpa_;
    auto logged = [](int id, const std::string& adId) {
        engine::Log::Info("AD: Banner, AdId:" + std::to_string(id) + ", AdUnitId: " + adId);
    };
    NewAd2 network = [isNpa, logged](int id, const std::string& adId, Config::AdSize size,
                                     Config::AdPosition position) -> std::unique_ptr<IAd> {
        logged(id, adId);
        return std::make_unique<Banner>(id, adId, isNpa, size, position);
    };
    NewAd2 self;
    if (const auto& factory = SelfAdUnits::Current().banner)
        self = [isNpa, logged, factory](int id, const std::string& adId, Config::AdSize size,
                                        Config::AdPosition position) {
            logged(id, adId);
            return factory(id, adId, isNpa, size, position);
        };
    std::vector<std::unique_ptr<IAd>> list;
    CreateAds(list, networkIds, bannerSize_, adPosition_, network);
    CreateAds(list, {Config::SDKConfig::Instance().SelfAds_BannerID()}, bannerSize_, adPosition_,
              self);
    AddAds(std::move(list));
}

double BannerManagerBase::LoadBannerCDLeft(float now) const {
    return static_cast<double>(LoadBannerCDTime_) -
           (static_cast<double>(now) - static_cast<double>(m_PreLoadBannerTime));
}

void BannerManagerBase::ShowBanner(const Placement& adPos) {
    Analytics::Event({EventType::AD, Ad::ADType::Banner, VelSDK::AdState::TriggerShow, adPos}, {2});
    float now = engine::Time::realtimeSinceStartup();
    engine::Log::Info("AD: Banner, RealtimeSinceStartup: " + FloatText(now));
    ShowAd(nullptr, adPos, true);

    IAd* shown = CurShowedAd();
    std::optional<std::string> selfBanner = Config::SDKConfig::Instance().SelfAds_BannerID();
    if (!shown || !selfBanner || shown->AdUnitId() != *selfBanner) return;

    if (LoadBannerCDLeft(now) <= 0) {
        m_PreLoadBannerTime = now;
        engine::Log::Info("AD: Banner, RequestAd Reason Showed Banner Is Self Ad");
        Analytics::Event(
            {EventType::AD, Ad::ADType::Banner, VelSDK::AdState::RequestAd, "ReasonSelfAds", adPos},
            {3});
        RequestAd(FirstAd());
        return;
    }
    std::string cd = FloatText(LoadBannerCDTime_);
    engine::Log::Info("AD: Banner, LoadBanner at CD time " + cd);
    Analytics::Event(
        {EventType::AD, Ad::ADType::Banner, VelSDK::AdState::RequestAd, "AtCDtime_" + cd, adPos},
        {3});
}

}  // namespace VelSDK::Ad

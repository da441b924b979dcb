// What the four self-ad units share: their request is answered without a network, their show
// goes to the self-ads manager, and every report of a panel becomes one of the base unit's
// handlers. Reports are posted to the main-thread queue; when one runs it logs, sends the
// unit's event and then calls the base unit's handler, so the chain hears of a request on a
// later pass of the queue, never inside RequestAd.
#pragma once

#include <memory>
#include <string>

#include "sdk/ad/AdBase.h"
#include "sdk/analytics/Vocabulary.h"
#include "sdk/selfads/SelfAdsPanel.h"

namespace VelSDK::Ad::SelfAds {

class SelfAdBase : public AdBase {
  public:
    // Every caller of the self-ads manager refreshes its self ad this often, seconds.
    static constexpr float kRefreshTime = 10;

    SelfAdBase(int id, std::string adUnitId, bool isNpa, Ad::ADType type);

    Ad::ADType ADType() const override { return ADType_; }
    // A self ad is never held ready: every show is answered by the manager.
    bool IsLoaded() override { return false; }

  protected:
    // The base unit's handler a report ends in.
    enum class BaseHandler { Loaded, Opening, Closed, DidRecordImpression, Reward };
    void SetADType(Ad::ADType type) override { ADType_ = type; }
    // Posts the report: the log line `log` + Id, the unit's event with `word`, then `handler`.
    void Post(const char* log, OnAdState word, BaseHandler handler);
    // The failed load of the interstitials: the event AD, the type's first letter, "FL",
    // "Id_<Id>" (and its first three words), then the base unit's handler.
    void PostFailedToLoad();
    // The panel callback: `map` says which report a panel's state becomes (nothing: ignored).
    using StateMap = std::function<void(SelfAdBase& unit, Ad::AdState state)>;
    VelSDK::SelfAds::SelfAdsPanel::ActionAdState PanelCallback(StateMap map);

  private:
    Ad::ADType ADType_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // panel callbacks hold it weakly
};

}  // namespace VelSDK::Ad::SelfAds

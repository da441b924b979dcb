// One ad slot: an ordered chain of units (network units first, one self-promotion unit last).
// A request starts at the head and each unit that fails or times out hands on to the next. The
// manager decides when a request may start, which loaded unit to show, whether a unit that
// finishes loading is shown or hidden at once, and what to request after a close; it forwards
// every state of its units to the callback of its last caller. Main thread only.
//
// The Show and Hide calls it makes inside its state handler report at once, nested, so the
// caller sees for a failing unit OnAdHided before OnAdFailedToLoad, and for a unit that loads
// while wanted OnAdShow before OnAdLoaded.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/ad/IAdManager.h"
#include "sdk/ad/SelfAdUnits.h"
#include "sdk/analytics/Word.h"
#include "sdk/config/AdLayout.h"

namespace VelSDK::Ad {

class AdManagerBase : public IAdManager {
  public:
    // Factories of units, supplied by the format managers.
    using NewAd = std::function<std::unique_ptr<IAd>()>;
    using NewAd2 = std::function<std::unique_ptr<IAd>(
        int id, const std::string& adId, Config::AdSize adSize, Config::AdPosition adPosition)>;

    AdManagerBase(bool isLoadedShow, bool isLoadAdAtClose);
    ~AdManagerBase() override = default;
    AdManagerBase(const AdManagerBase&) = delete;
    AdManagerBase& operator=(const AdManagerBase&) = delete;

    const std::vector<std::unique_ptr<IAd>>& AdList() const override { return AdList_; }
    IAd* CurShowedAd() const override { return CurShowedAd_; }
    // Logs and sends an event on every read.
    bool IsCanRequestAd() override;
    Ad::TriggerAdState TriggerAdState() const override { return TriggerAdState_; }
    bool IsLoadedShow() const override { return IsLoadedShow_; }
    const Placement& ADPos() const override { return ADPos_; }
    bool IsLoaded() const override;
    float LastCloseAdTime() const override { return LastCloseAdTime_; }
    bool IsRemoveAds() const override { return IsRemoveAds_; }
    void SetIsRemoveAds(bool value) override { IsRemoveAds_ = value; }
    bool IsLoadAdAtClose() const override { return IsLoadAdAtClose_; }
    bool IsInited() const override { return IsInited_; }
    void SetIsInited(bool value) override { IsInited_ = value; }

    // The first unit, or null for an empty list.
    IAd* FirstAd() const { return AdList_.empty() ? nullptr : AdList_.front().get(); }

    void AddAd(std::unique_ptr<IAd> ad) override;
    void RequestAd() override;
    void ShowAd(AdStateCallback callback, Placement adPos, bool isNoFillShowSelfAd) override;
    void HideAd() override;
    void SetNpa(bool isNpa) override;

    // The first unit whose identifier equals `adUnitId`, or null.
    IAd* GetSelfAdsAd(const std::optional<std::string>& adUnitId) const;

  protected:
    virtual void SetADType(Ad::ADType type) = 0;

    // Requests one given unit (no remove-ads or busy test; refused before IsInited).
    void RequestAd(IAd* ad);
    void AddAds(std::vector<std::unique_ptr<IAd>> adList);
    // Builds units for `strIds` into `adList` (indexes continue from its length, skipped
    // identifiers leave no gap) and links each unit to the next.
    static std::vector<std::unique_ptr<IAd>>& CreateAds(
        std::vector<std::unique_ptr<IAd>>& adList,
        const std::vector<std::optional<std::string>>& strIds, Config::AdSize adSize,
        Config::AdPosition adPosition, const NewAd2& newAd2);
    // Builds the whole chain with two CreateAds calls (network identifiers, then the
    // self-promotion identifier, so the last network unit links to the self unit) and adds it.
    // Each unit made is logged as `logPrefix`, its index, ", AdUnitId: " and its identifier.
    // A null `selfUnit` factory leaves the chain without a self-promotion unit.
    void BuildChain(const std::string& logPrefix,
                    const std::vector<std::optional<std::string>>& networkIds,
                    const std::optional<std::string>& selfId, bool isNpa, Config::AdSize size,
                    Config::AdPosition position, const SelfAdUnits::Factory& network,
                    const SelfAdUnits::Factory& selfUnit);
    // Null for a null factory or a missing or empty identifier, else the factory's unit.
    static std::unique_ptr<IAd> CreateAd(const std::optional<std::string>& adId,
                                         const NewAd& newAd);

    // Shows `ad` with a null placement outside the chain's own show, first making sure that the
    // unit reports to this manager (a self-promotion unit that was never requested has no
    // callback, and its reward would reach nobody).
    void ShowDirect(IAd& ad);
    // The callback the manager registers in every unit it requests.
    void AdStateHandler(Ad::AdState state, IAd* ad);

    void SetCurShowedAd(IAd* ad) { CurShowedAd_ = ad; }
    void SetIsLoadedShow(bool value) { IsLoadedShow_ = value; }
    // The event: AD, the type, then `words`.
    void Event(std::initializer_list<Analytics::Word> words,
               std::initializer_list<int> startIn = {}) const;

  private:
    std::vector<std::unique_ptr<IAd>> AdList_;
    IAd* CurShowedAd_ = nullptr;
    bool IsLoadedShow_;
    AdStateCallback m_AdStateHandler;
    Ad::TriggerAdState TriggerAdState_ = Ad::TriggerAdState::Show;
    Placement ADPos_ = std::string("None");
    float LastCloseAdTime_ = std::numeric_limits<float>::lowest();
    bool IsRemoveAds_ = false;
    bool IsLoadAdAtClose_;
    bool IsInited_ = false;
};

}  // namespace VelSDK::Ad

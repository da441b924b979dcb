/*
 * Runs one ad slot as a chain of owned units linked by raw next pointers. A request enters at the
 * head with AdStateHandler registered as the unit's callback; from then on the units' reports
 * drive the slot: a failure moves the request to the next unit, a load leads to Show or Hide, and
 * a close may start the chain again. ShowAd and HideAd record what the caller wants in
 * TriggerAdState_ and ADPos_, which the handler reads when a load finishes later. Units report
 * from inside Show and Hide, so the handler can be entered again while it is still running, and
 * state has to be set with that in mind.
 */
#include "sdk/ad/AdManagerBase.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "sdk/ad/AdBase.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/config/SDKConfig.h"

namespace VelSDK::Ad {

using Analytics::Word;

namespace {

std::string IdText(const IAd* ad) {
    return ad ? std::to_string(ad->Id()) : "";
}

}  // namespace

AdManagerBase::AdManagerBase(bool isLoadedShow, bool isLoadAdAtClose)
    : IsLoadedShow_(isLoadedShow), IsLoadAdAtClose_(isLoadAdAtClose) {}

// Puts AD and the slot's type in front of the given words, so callers pass only what differs.
void AdManagerBase::Event(std::initializer_list<Word> words,
                          std::initializer_list<int> startIn) const {
    std::vector<Word> all{EventType::AD, ADType()};
    all.insert(all.end(), words.begin(), words.end());
    std::vector<int> positions(startIn);
    Analytics::Analytics::Event(&all, &positions);
}

// One unit that is loading or loaded blocks a new run of the whole chain. An empty list gives
// true; RequestAd then passes on a null unit, which is logged but requests nothing.
bool AdManagerBase::IsCanRequestAd() {
    bool can = true;
    for (const auto& ad : AdList_) {
        Ad::AdState s = ad->AdLoadState();
        if (s == Ad::AdState::OnAdLoading || s == Ad::AdState::OnAdLoaded) can = false;
    }
    Event({VelSDK::AdState::CanRequestAd, BoolText(can)});
    // The separator is a full-width comma.
    engine::Log::Info(std::string("AD: IsCanRequestAd: ") + BoolText(can) +
                      "\xEF\xBC\x8C"
                      "ADType: " +
                      ToString(ADType()));
    return can;
}

bool AdManagerBase::IsLoaded() const {
    for (const auto& ad : AdList_)
        if (ad->AdLoadState() == Ad::AdState::OnAdLoaded) return true;
    return false;
}

void AdManagerBase::AddAd(std::unique_ptr<IAd> ad) {
    // Linked before the push, while back() is still the old tail and `ad` still holds its pointer.
    // A tail that already has a successor keeps it, so links made by CreateAds survive AddAds.
    if (!AdList_.empty() && AdList_.back()->NextAd() == nullptr)
        AdList_.back()->SetNextAd(ad.get());
    AdList_.push_back(std::move(ad));
}

void AdManagerBase::AddAds(std::vector<std::unique_ptr<IAd>> adList) {
    for (auto& ad : adList)
        AddAd(std::move(ad));
}

std::unique_ptr<IAd> AdManagerBase::CreateAd(const std::optional<std::string>& adId,
                                             const NewAd& newAd) {
    // This test also protects the factory built in CreateAds, which dereferences the identifier
    // without checking it.
    if (!newAd || !adId || adId->empty()) return nullptr;
    return newAd();
}

std::vector<std::unique_ptr<IAd>>& AdManagerBase::CreateAds(
    std::vector<std::unique_ptr<IAd>>& adList,
    const std::vector<std::optional<std::string>>& strIds, Config::AdSize adSize,
    Config::AdPosition adPosition, const NewAd2& newAd2) {
    // The index grows only when a unit was made. With identifiers "a", "" and "b" on an empty
    // list, "a" gets 0 and "b" gets 1.
    int index = static_cast<int>(adList.size());
    for (const auto& id : strIds) {
        NewAd make;
        if (newAd2) make = [&] { return newAd2(index, *id, adSize, adPosition); };
        if (auto ad = CreateAd(id, make)) {
            adList.push_back(std::move(ad));
            ++index;
        }
    }
    // Relinks the list from its start, not just the new part; that is how a second call joins its
    // first unit to the last one of the call before.
    for (size_t i = 1; i < adList.size(); ++i)
        adList[i - 1]->SetNextAd(adList[i].get());
    return adList;
}

void AdManagerBase::BuildChain(const std::string& logPrefix,
                               const std::vector<std::optional<std::string>>& networkIds,
                               const std::optional<std::string>& selfId, bool isNpa,
                               Config::AdSize size, Config::AdPosition position,
                               const SelfAdUnits::Factory& network,
                               const SelfAdUnits::Factory& selfUnit) {
    // Wraps a factory so that each unit is logged just before it is made. A null factory stays
    // null, which makes CreateAds skip its identifiers. The wrapper refers to `logPrefix` and the
    // factory by reference, so it must not outlive this call.
    auto logged = [&logPrefix, isNpa](const SelfAdUnits::Factory& factory) -> NewAd2 {
        if (!factory) return nullptr;
        return [&logPrefix, isNpa, &factory](int id, const std::string& adId, Config::AdSize s,
                                             Config::AdPosition p) {
            engine::Log::Info(logPrefix + std::to_string(id) + ", AdUnitId: " + adId);
            return factory(id, adId, isNpa, s, p);
        };
    };
    std::vector<std::unique_ptr<IAd>> list;
    CreateAds(list, networkIds, size, position, logged(network));
    CreateAds(list, {selfId}, size, position, logged(selfUnit));
    AddAds(std::move(list));
}

IAd* AdManagerBase::GetSelfAdsAd(const std::optional<std::string>& adUnitId) const {
    if (!adUnitId) return nullptr;
    for (const auto& ad : AdList_)
        if (ad->AdUnitId() == *adUnitId) return ad.get();
    return nullptr;
}

// The entry for a fresh run from the head: it tests remove-ads and then whether the chain is busy.
// The overload below makes neither test, so that a failure can hand on to the next unit.
void AdManagerBase::RequestAd() {
    if (IsRemoveAds_) {
        Event({VelSDK::AdState::RequestAd, "IsRemoveAds"});
        return;
    }
    if (IsCanRequestAd()) RequestAd(FirstAd());
}

void AdManagerBase::RequestAd(IAd* ad) {
    if (!IsInited_) {
        engine::Log::Info(std::string("AD: RequestAd Ad Is Not Inited , ADType: ") +
                          ToString(ADType()));
        // A request made before initialisation is dropped, not queued; the caller has to ask again
        // later.
        Event({std::string("Shd_") + ToString(VelSDK::AdState::RequestAd) + "_AdNoInited", ADPos_},
              {2});
        return;
    }
    engine::Log::Info(std::string("AD: RequestAd, ADType: ") + ToString(ADType()));
    Event({std::string("Should_") + ToString(VelSDK::AdState::RequestAd), ADPos_}, {2});
    if (ad) ad->RequestAd([this](Ad::AdState state, IAd* unit) { AdStateHandler(state, unit); });
}

void AdManagerBase::ShowAd(AdStateCallback callback, Placement adPos, bool isNoFillShowSelfAd) {
    Event({std::string("Should_") + ToString(VelSDK::AdState::Show), adPos}, {2});
    if (IsRemoveAds_) {
        // The callback is told directly and not stored: the earlier callback, placement and
        // trigger state stay as they were.
        if (callback) callback(Ad::AdState::OnRemoveAds, nullptr);
        Event({VelSDK::AdState::Show, "IsRemoveAds"});
        return;
    }
    engine::Log::Info(std::string("AD: ShowAd, ADType: ") + ToString(ADType()));
    m_AdStateHandler = std::move(callback);
    ADPos_ = std::move(adPos);
    // A banner that finishes loading after this call is shown by AdStateHandler, even if the
    // manager was built without show-on-load. Other formats keep the constructor's choice.
    if (ADType() == Ad::ADType::Banner) IsLoadedShow_ = true;
    TriggerAdState_ = Ad::TriggerAdState::Show;

    std::optional<std::string> selfInterstitial =
        Config::SDKConfig::Instance().SelfAds_InterstitialAdID();
    IAd* picked = nullptr;
    // The first loaded unit in chain order wins, so units earlier in the chain take precedence
    // over later ones.
    for (const auto& ad : AdList_) {
        if (ad->AdLoadState() != Ad::AdState::OnAdLoaded) continue;
        // Unless the caller allows it, the self-promotion interstitial is passed over even when
        // loaded. Without a configured identifier nothing is passed over.
        if (!isNoFillShowSelfAd && selfInterstitial && ad->AdUnitId() == *selfInterstitial)
            continue;
        picked = ad.get();
        break;
    }
    if (picked) {
        if (CurShowedAd_ && CurShowedAd_ != picked) CurShowedAd_->Hide();
        picked->Show(ADPos_);
        CurShowedAd_ = picked;
        return;
    }
    CurShowedAd_ = nullptr;
    engine::Log::Info(std::string("AD: Cur Show Ad is Null And Request Ad, ADType: ") +
                      ToString(ADType()));
    // Called through a copy, because the callback may call ShowAd, which replaces m_AdStateHandler
    // while the old function is still running.
    if (AdStateCallback handler = m_AdStateHandler) handler(Ad::AdState::OnNoAdLoaded, nullptr);
    RequestAd();
}

void AdManagerBase::HideAd() {
    engine::Log::Info(std::string("AD: HideAd, ADType: ") + ToString(ADType()));
    Event({std::string("Should_") + ToString(VelSDK::AdState::Hide), ADPos_}, {2});
    // Set even when nothing is on screen, so that a unit still loading is hidden when it arrives.
    TriggerAdState_ = Ad::TriggerAdState::Hide;
    if (CurShowedAd_) {
        // The pointer is cleared before Hide, because Hide reports at once and the nested handler
        // should no longer see this unit as the shown one.
        IAd* shown = CurShowedAd_;
        CurShowedAd_ = nullptr;
        shown->Hide();
    }
}

void AdManagerBase::ShowDirect(IAd& ad) {
    // Only AdBase units can tell whether they have a callback; other units are shown as they are.
    // An existing callback is kept.
    if (auto* unit = dynamic_cast<AdBase*>(&ad); unit && !unit->HasAdStateHandler())
        unit->SetAdStateHandler([this](Ad::AdState state, IAd* u) { AdStateHandler(state, u); });
    ad.Show(std::nullopt);
}

void AdManagerBase::SetNpa(bool isNpa) {
    // The whole chain gets the flag before any unit is replaced, so a replacement request that
    // moves on to a later unit finds it set there too.
    for (const auto& ad : AdList_)
        ad->SetIsNpa(isNpa);
    if (!isNpa) return;
    // Ads loaded non-personalised may stay after a yes; personalised ones go after a no.
    for (const auto& ad : AdList_)
        if (auto* unit = dynamic_cast<AdBase*>(ad.get())) unit->ReplacePersonalisedAd();
}

// Acts on the report first and forwards it last, so the caller's callback runs after the slot has
// already moved on.
void AdManagerBase::AdStateHandler(Ad::AdState state, IAd* ad) {
    const char* type = ToString(ADType());
    engine::Log::Info("AD: Ad State Handler, Ad Id: " + IdText(ad) +
                      ", adState:" + ToString(state) + ", ADType: " + type);
    if (ad && (state == Ad::AdState::OnAdFailedToLoad || state == Ad::AdState::OnAdTimeOutLoad)) {
        ad->Hide();
        if (IAd* next = ad->NextAd()) {
            engine::Log::Info("AD: RequestAd Next Ad, Next Ad Id: " + IdText(next) +
                              ", ADType: " + type);
            Ad::AdState s = next->AdLoadState();
            // A next unit that is loaded or loading is left alone, which ends the hand-over there.
            // For a chain 0, 1, 2 where 0 fails and 1 is idle, 1 is requested; if 1 fails too, its
            // own report brings in 2.
            if (s != Ad::AdState::OnAdLoaded && s != Ad::AdState::OnAdLoading) RequestAd(next);
        } else {
            engine::Log::Info("AD: + RequestAd Next Ad Is Null, Ad Id: " + IdText(ad) +
                              ", ADType: " + type);
        }
    }
    if (ad && state == Ad::AdState::OnAdLoaded) {
        engine::Log::Info("AD: AdLoaded and Show or Hide, Ad Id: " + IdText(ad) +
                          ", ADType: " + type);
        // With show-on-load off, as AdMgr builds interstitials and rewards, a loaded unit is
        // hidden and waits for ShowAd to pick it.
        if (IsLoadedShow_ && TriggerAdState_ == Ad::TriggerAdState::Show) {
            if (CurShowedAd_ && CurShowedAd_ != ad) CurShowedAd_->Hide();
            // Set before Show, so that reports nested in Show already find the new unit as the
            // current one.
            CurShowedAd_ = ad;
            ad->Show(ADPos_);
        } else {
            ad->Hide();
        }
    }
    if (ad && state == Ad::AdState::OnAdClosed && IsLoadAdAtClose_) {
        engine::Log::Info("AD: AdClosed and Request First Ad, Ad Id: " + IdText(ad) +
                          ", ADType: " + type);
        LastCloseAdTime_ = engine::Time::realtimeSinceStartup();
        RequestAd(FirstAd());
    }
    // Copied for the same reason as in ShowAd: the callback may install another one while it runs.
    if (AdStateCallback handler = m_AdStateHandler) handler(state, ad);
}

}  // namespace VelSDK::Ad

/*
 * Fills an InspectorSnapshot in three independent passes: ad slots with consent, analytics events,
 * and the self-ads catalogue. Each pass overwrites or clears the part of the record it owns before
 * filling it, so one record can be reused from capture to capture. CaptureAds goes from slot to
 * manager to unit: ManagerOf finds the manager, SlotCoolDown words its cool-down once, and
 * CaptureUnit copies each ad of the chain with that text passed down. Missing managers, clients or
 * catalogues leave default values behind, so a capture can run at any stage of start-up.
 */
#include "tools/inspector/InspectorSnapshot.h"

#include <cmath>
#include <cstdio>

#include "engine/Engine.h"
#include "platform/adnet/Sandbox.h"
#include "platform/appservices/AnalyticsClient.h"
#include "sdk/ad/AdBase.h"
#include "sdk/ad/AdMgr.h"
#include "sdk/ad/selfads/Interstitial.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/config/SDKConfig.h"
// The dialogs' headers hold handles of these widgets.
#include "engine/ui/Button.h"
#include "engine/ui/LinkRow.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "sdk/consent/SdkGDPRConsentDialog.h"
#include "sdk/consent/TermsOfServiceDialog.h"
#include "sdk/selfads/SelfAdsMgr.h"

namespace inspector {

using VelSDK::Ad::AdManagerBase;
using VelSDK::Ad::AdMgr;
using VelSDK::Ad::IAd;
using VelSDK::Config::SDKConfig;

const char* SlotName(Slot slot) {
    switch (slot) {
        case Slot::Banner:
            return "Banner";
        case Slot::Banner2:
            return "Banner 2";
        case Slot::Interstitial:
            return "Interstitial";
        case Slot::Rewarded:
            return "Rewarded";
    }
    // Reached only by a value outside the enum. With no default case above, the compiler can warn
    // when a new Slot has no name here.
    return "";
}

std::string Seconds(double s) {
    // snprintf cuts off at the buffer size and still terminates the text, so a huge value is
    // shortened and cannot overrun.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", s);
    return buf;
}

namespace {

// Both banner slots give the same format, which CaptureUnit passes to the sandbox together with
// the unit id to look up the fill model.
const char* FormatOf(Slot slot) {
    switch (slot) {
        case Slot::Banner:
        case Slot::Banner2:
            return "banner";
        case Slot::Interstitial:
            return "interstitial";
        case Slot::Rewarded:
            return "rewarded";
    }
    return "";
}

const char* ErrorName(platform::adnet::ErrorCode code) {
    using platform::adnet::ErrorCode;
    switch (code) {
        case ErrorCode::InternalError:
            return "InternalError";
        case ErrorCode::InvalidRequest:
            return "InvalidRequest";
        case ErrorCode::NetworkError:
            return "NetworkError";
        case ErrorCode::NoFill:
            return "NoFill";
        default:
            return "Error";
    }
}

// The rates are fractions and become whole percentages: a fillRate of 0.85 reads "fill 85%". The
// latency stays in seconds.
std::string FillModelText(const platform::adnet::FillModel& m) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "fill %.0f%%, %.2f s, else %s; show fails %.0f%%",
                  m.fillRate * 100, m.latencySeconds, ErrorName(m.errorCode),
                  m.showFailureRate * 100);
    return buf;
}

// Both banner slots compare against the same self-ad id. An empty result means that no unit of the
// slot is marked as the self-ad.
std::optional<std::string> SelfIdOf(Slot slot) {
    const SDKConfig& config = SDKConfig::Instance();
    switch (slot) {
        case Slot::Banner:
        case Slot::Banner2:
            return config.SelfAds_BannerID();
        case Slot::Interstitial:
            return config.SelfAds_InterstitialAdID();
        case Slot::Rewarded:
            return config.SelfAds_RewardedAdID();
    }
    return std::nullopt;
}

// The slot's cool-down as it stands now: the interstitial's show cool-down (of the last show's
// length), the banner's re-request cool-down while its self-promotion banner is up.
std::string SlotCoolDown(const AdManagerBase& m, float now, bool testMode) {
    if (const auto* itt = dynamic_cast<const VelSDK::Ad::InterstitialManager*>(&m)) {
        // Test mode answers before the timer is read, so a cool-down still counting is not
        // displayed then.
        if (testMode) return "off (test mode)";
        // The last show's length serves both as the limit to measure against and as the total
        // displayed: 12 seconds left of 30 reads "12.0 s of 30.0 s".
        double left = itt->CoolDownLeft(now, itt->LastCDTime());
        return left > 0 ? Seconds(left) + " of " + Seconds(itt->LastCDTime()) : "-";
    }
    if (const auto* banner = dynamic_cast<const VelSDK::Ad::BannerManagerBase*>(&m)) {
        double left = banner->LoadBannerCDLeft(now);
        return left > 0 ? "re-request in " + Seconds(left) : "-";
    }
    return "-";
}

// Copies one ad of the chain into plain values. selfId decides whether the unit counts as the
// self-ad, and that in turn selects the cool-down and fill-model text below.
UnitSnapshot CaptureUnit(const IAd& ad, Slot slot, const std::optional<std::string>& selfId,
                         const std::string& slotCoolDown) {
    UnitSnapshot u;
    u.index = ad.Id();
    u.adUnitId = ad.AdUnitId();
    u.selfAd = selfId && *selfId == ad.AdUnitId();
    u.adState = ad.AdState();
    u.loadState = ad.AdLoadState();
    u.npa = ad.IsNpa();
    // The neighbour's Id is kept instead of its pointer, so the record does not depend on the ad's
    // lifetime. It stays empty when there is no next ad.
    if (const IAd* next = ad.NextAd()) u.next = next->Id();
    // An ad that is not an AdBase, or has not reported yet, leaves lastReport empty and its time
    // at 0, so test lastReport before using the time.
    if (const auto* base = dynamic_cast<const VelSDK::Ad::AdBase*>(&ad))
        if (const auto& last = base->LastReport()) {
            u.lastReport = last->state;
            u.lastReportTime = last->realtime;
        }
    // The order matters: the slot's text replaces the dash first, then the self-ad interstitial's
    // count is appended. With no cool-down and a count of 2 the result is "-; fails the next 2
    // request(s)".
    u.coolDown = "-";
    if (slot == Slot::Interstitial) u.coolDown = slotCoolDown;
    // A banner cool-down is put on the self-ad unit alone, while an interstitial one is repeated
    // on every unit of its chain.
    if (u.selfAd && (slot == Slot::Banner || slot == Slot::Banner2)) u.coolDown = slotCoolDown;
    if (const auto* selfItt = dynamic_cast<const VelSDK::Ad::SelfAds::Interstitial*>(&ad))
        if (selfItt->showCd() > 0)
            u.coolDown += "; fails the next " + std::to_string(selfItt->showCd()) + " request(s)";
    if (u.selfAd) {
        u.fillModel = "self-ad: answered by the catalogue, no network";
    } else {
        u.fillModel = FillModelText(platform::adnet::Sandbox::ModelFor(u.adUnitId, FormatOf(slot)));
        for (auto a : platform::adnet::Sandbox::ForcedAnswers(u.adUnitId))
            u.forced.emplace_back(AnswerName(a));
    }
    return u;
}

}  // namespace

const char* AnswerName(platform::adnet::ForcedAnswer a) {
    using platform::adnet::ForcedAnswer;
    switch (a) {
        case ForcedAnswer::Fill:
            return "Fill";
        case ForcedAnswer::NoFill:
            return "NoFill";
        case ForcedAnswer::NetworkError:
            return "NetworkError";
        case ForcedAnswer::InternalError:
            return "InternalError";
        case ForcedAnswer::TimeOut:
            return "TimeOut";
    }
    return "";
}

AdManagerBase* ManagerOf(const AdMgr& mgr, Slot slot) {
    switch (slot) {
        case Slot::Banner:
            return mgr.BannerManager();
        case Slot::Banner2:
            return mgr.BannerManager_2();
        case Slot::Interstitial:
            return mgr.InterstitialManager();
        case Slot::Rewarded:
            return mgr.RewardManager();
    }
    return nullptr;
}

void CaptureAds(const engine::Engine& engine, InspectorSnapshot& out) {
    // The clock is read once, so all cool-downs in this capture are measured from the same moment.
    out.now = engine.realtimeSinceStartup();
    out.testMode = SDKConfig::Instance().IsTest();
    const AdMgr* mgr = AdMgr::Existing();
    // Without an AdMgr the manager-backed fields keep their defaults, among them accepted = true,
    // so read them together with bootstrap.
    out.consent = {};
    out.consent.eeaAnswer = SdkGDPRConsentDialog::m_isGDPRApplicable;
    out.consent.termsAccepted = TermsOfServiceDialog::IsTermsOfServiceAccepted();
    if (mgr) {
        out.consent.bootstrap = true;
        out.consent.sureEU = mgr->IsSureEU();
        out.consent.eu = mgr->IsEU();
        out.consent.accepted = mgr->IsEUAccpetPersonalizedAds();
        out.consent.removeAds = mgr->IsRemoveAds();
    }
    const auto now = static_cast<float>(out.now);
    for (Slot slot : kSlots) {
        // The enum value is the array index, so Slot, kSlots and the size of slots must change
        // together.
        SlotSnapshot& s = out.slots[static_cast<size_t>(slot)];
        // The reset also empties units, which would otherwise grow with each capture. It sets slot
        // back to Banner too, so the real slot is written after it.
        s = {};
        s.slot = slot;
        AdManagerBase* m = mgr ? ManagerOf(*mgr, slot) : nullptr;
        if (!m) continue;
        s.present = true;
        s.trigger = m->TriggerAdState();
        s.isInited = m->IsInited();
        s.removeAds = m->IsRemoveAds();
        s.loaded = m->IsLoaded();
        if (const auto* itt = dynamic_cast<const VelSDK::Ad::InterstitialManager*>(m))
            s.showing = itt->IsShowing();
        if (const auto* reward = dynamic_cast<const VelSDK::Ad::RewardManager*>(m))
            s.showing = reward->IsShowing();
        if (const IAd* cur = m->CurShowedAd()) s.curShowed = cur->Id();
        s.adPos = m->ADPos().value_or("(null)");
        s.coolDown = SlotCoolDown(*m, now, out.testMode);
        const std::optional<std::string> selfId = SelfIdOf(slot);
        size_t npa = 0;
        for (const auto& ad : m->AdList()) {
            s.units.push_back(CaptureUnit(*ad, slot, selfId, s.coolDown));
            if (ad->IsNpa()) ++npa;
        }
        // Testing for zero first makes an empty chain read "False"; the second test alone would
        // match 0 with 0 and say "True". Two units out of three give "mixed".
        s.npa = npa == 0 ? "False" : npa == s.units.size() ? "True" : "mixed";
    }
}

void CaptureEvents(engine::Engine& engine, InspectorSnapshot& out) {
    out.events.clear();
    // Either the client or its store may be absent; the list then holds just the events still
    // waiting.
    if (auto* client = engine.subsystem<platform::AnalyticsClient>())
        if (platform::AnalyticsStore* store = client->store())
            for (const platform::StoredEvent& e : store->Recent(InspectorSnapshot::kEvents))
                out.events.push_back({e.time, e.name});
    const auto& waiting = VelSDK::Analytics::Analytics::EventList;
    // Counts every waiting event, including those beyond the kEvents that are listed.
    out.eventsWaiting = waiting.size();
    // Events still held back are newer than every stored one.
    size_t from = waiting.size() > InspectorSnapshot::kEvents
                      ? waiting.size() - InspectorSnapshot::kEvents
                      : 0;
    // With 25 waiting, from is 5 and the newest 20 are added. They carry no time, which is how a
    // reader tells them from stored events.
    for (size_t i = from; i < waiting.size(); ++i)
        out.events.push_back({std::nullopt, waiting[i].value_or("(null)")});
    // Stored and waiting events can together exceed the limit: 20 stored and 3 waiting make 23, so
    // the first 3 go and 17 stored ones remain. The size check also keeps end() minus kEvents
    // inside the vector.
    if (out.events.size() > InspectorSnapshot::kEvents)
        out.events.erase(out.events.begin(),
                         out.events.end() - static_cast<long>(InspectorSnapshot::kEvents));
}

void CaptureCatalogue(InspectorSnapshot& out) {
    CatalogueSnapshot& c = out.catalogue;
    c = {};
    const VelSDK::SelfAds::SelfAdsMgr* mgr = VelSDK::SelfAds::SelfAdsMgr::InstanceOrNull();
    // The reset above has already left present false and both versions at -1, so a catalogue from
    // an earlier capture does not linger.
    if (!mgr) return;
    c.present = true;
    c.localVersion = mgr->LocalVersion();
    c.remoteVersion = mgr->RemoteVersion();
    c.localGames = mgr->SelfAdsList().size();
    c.remoteGames = mgr->RemoteSelfAdsList().size();
    c.totalWeight = mgr->TotalWeight();
    // Walking the local list first gives the order the record promises: the first localGames
    // entries are local and the rest are remote.
    for (const auto* list : {&mgr->SelfAdsList(), &mgr->RemoteSelfAdsList()})
        for (const VelSDK::SelfAds::SelfAdPtr& ad : *list) {
            GameSnapshot g;
            // Name and package may be null, so each is tested before conversion and replaced by a
            // visible placeholder.
            g.name = ad->Name ? VelSDK::SelfAds::SelfAd::Str(ad->Name) : "(none)";
            g.package = ad->Pacakge ? VelSDK::SelfAds::SelfAd::Str(ad->Pacakge) : "(none)";
            g.weight = ad->Weight;
            g.weightStart = ad->WeightStart;
            g.weightEnd = ad->WeightEnd;
            g.remote = ad->IsRemote;
            // Where a picture is looked for depends on IsRemote, so the flag goes along with each
            // name. The two lookups per game make this pass costlier as the catalogue grows.
            g.iconPresent = VelSDK::SelfAds::SelfAd::HasPicture(ad->IsRemote, ad->Icon);
            g.imagePresent = VelSDK::SelfAds::SelfAd::HasPicture(ad->IsRemote, ad->Image);
            c.games.push_back(std::move(g));
        }
}

}  // namespace inspector

// What the ad inspector shows, read in one go from the read-only views the ad system, the
// sandbox network, consent, analytics and self-promotion offer. A plain record: capturing it
// changes nothing in the system (no log, no event, no request) and it holds no pointer into it.
// Times are real seconds since start-up, so the ages shown grow between captures.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/adnet/Sandbox.h"
#include "sdk/ad/AdEnums.h"

namespace engine {
class Engine;
}
namespace VelSDK::Ad {
class AdManagerBase;
class AdMgr;
}  // namespace VelSDK::Ad

namespace inspector {

// The four ad slots, in the order AdMgr makes them.
enum class Slot { Banner, Banner2, Interstitial, Rewarded };
inline constexpr std::array<Slot, 4> kSlots{Slot::Banner, Slot::Banner2, Slot::Interstitial,
                                            Slot::Rewarded};
const char* SlotName(Slot slot);

struct UnitSnapshot {
    int index = 0;
    bool selfAd = false;  // the self-promotion unit that closes the chain
    std::string adUnitId;
    VelSDK::Ad::AdState adState = VelSDK::Ad::AdState::None;
    VelSDK::Ad::AdState loadState = VelSDK::Ad::AdState::None;
    std::optional<VelSDK::Ad::AdState> lastReport;
    double lastReportTime = 0;
    std::optional<int> next;  // index of NextAd
    bool npa = false;
    std::string coolDown;             // "-" when none applies
    std::string fillModel;            // the sandbox's model for a network unit
    std::vector<std::string> forced;  // forced answers waiting, next first
};

struct SlotSnapshot {
    Slot slot = Slot::Banner;
    bool present = false;  // the manager exists (after AdMgr::Init)
    VelSDK::Ad::TriggerAdState trigger = VelSDK::Ad::TriggerAdState::None;
    bool isInited = false;
    bool removeAds = false;
    std::string npa;  // "True", "False" or "mixed"
    bool loaded = false;
    bool showing = false;  // interstitial / rewarded: a show waits or is on screen
    std::optional<int> curShowed;
    std::string adPos;
    std::string coolDown;
    std::vector<UnitSnapshot> units;
};

struct ConsentSnapshot {
    bool bootstrap = false;  // an AdMgr exists
    bool sureEU = false, eu = false, accepted = true, termsAccepted = false, removeAds = false;
    std::optional<bool> eeaAnswer;  // the EEA query's last answer
};

struct EventSnapshot {
    std::optional<double> wallTime;  // seconds since 1970; none while waiting
    std::string name;
};

struct GameSnapshot {
    std::string name, package;
    float weight = 0, weightStart = 0, weightEnd = 0;
    bool remote = false, iconPresent = false, imagePresent = false;
};

struct CatalogueSnapshot {
    bool present = false;  // a SelfAdsMgr exists
    int32_t localVersion = -1, remoteVersion = -1;
    size_t localGames = 0, remoteGames = 0;
    float totalWeight = 0;
    std::vector<GameSnapshot> games;  // local first, then remote
};

struct InspectorSnapshot {
    double now = 0;  // real seconds since start-up at the capture
    bool testMode = false;
    std::array<SlotSnapshot, 4> slots;
    ConsentSnapshot consent;
    std::vector<EventSnapshot> events;  // oldest first, at most kEvents
    size_t eventsWaiting = 0;           // held back until the app-services check ends
    CatalogueSnapshot catalogue;

    static constexpr size_t kEvents = 20;
    const SlotSnapshot& operator[](Slot s) const { return slots[static_cast<size_t>(s)]; }
};

// The slot's manager, or null before AdMgr::Init.
VelSDK::Ad::AdManagerBase* ManagerOf(const VelSDK::Ad::AdMgr& mgr, Slot slot);
// A forced answer's name ("NoFill").
const char* AnswerName(platform::adnet::ForcedAnswer answer);
// Seconds with one decimal ("4.2 s").
std::string Seconds(double seconds);

// The ad slots, consent and the sandbox's models (cheap: every frame while open).
void CaptureAds(const engine::Engine& engine, InspectorSnapshot& out);
// The last analytics events (a read of the local store).
void CaptureEvents(engine::Engine& engine, InspectorSnapshot& out);
// The self-ads catalogue, with a look for every picture.
void CaptureCatalogue(InspectorSnapshot& out);

}  // namespace inspector

// The lab's report: what every simulated player did, read from the player's own analytics store
// ("<player>/analytics.db": the AD_* events and their times on the engine's clock) and from the
// bot's report ("<player>/bot.json": levels and shots, why it stopped, game time played).
//
// Counts by slot (banner "Banner"/"B", interstitial "Itt"/"I", rewarded "Reward"/"R"), from the
// events' short names, each sent once per occurrence:
//   requested  AD_<T>_RequestAd           shown   AD_<T>_Show
//   failed     AD_<L>_FL (load), AD_<T>_OnAdFailedToShow, AD_<T>_RequestAdTimeOut
//   closed     AD_<T>_OnAdClosed          paid    AD_<T>_OnPaidEvent (revenue reported)
// Rewarded: watched = AD_Reward_OnAdDidRecordImpression, rewardsPaid =
// AD_Reward_OnUserEarnedReward. Seconds between interstitials: between successive AD_Itt_Show
// events.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lab {

class LabReport {
  public:
    struct Settings {
        int players = 0;
        int levels = 0;
        double skill = 0;
        double patience = 0;
        double minutes = 0;  // 0: no limit
        uint32_t seed = 1;
        std::vector<std::string> adnet;  // the ARROW_ADNET_* settings in force, "KEY=value"
    };

    // The ad slots in the report, with the event words of each.
    struct Slot {
        const char* name;    // "banner", "interstitial", "rewarded"
        const char* type;    // "Banner", "Itt", "Reward"
        const char* letter;  // "B", "I", "R"
    };
    static const std::vector<Slot>& Slots();

    // Reads players 1..settings.players below `out`; a player without a readable bot report or
    // store is listed under "missingPlayers". Null (with `error`) when no player could be read.
    static std::optional<nlohmann::json> Build(const std::filesystem::path& out,
                                               const Settings& settings, std::string& error);
};

}  // namespace lab

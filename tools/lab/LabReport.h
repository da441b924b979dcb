// The lab's report: what every simulated player did. Each player is first summarised in one
// compact JSON line (Summarise: from the bot's report "<player>/bot.json", levels and shots, why
// it stopped, game time played, and from the player's own analytics events in
// "<player>/analytics.db", the AD_* events and their times on the engine's clock); the tasks
// write those lines into "<out>/summaries/*.jsonl". Write then streams every summary in player
// order into "<out>/report.json" and "<out>/report.html", so that a million players take no more
// memory than a thousand: quantiles come from exact histograms of the (rounded) values, and the
// page's table of players is an even sample with the totals over everyone.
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

    // A task of the lab as the report names it when players of its range are missing.
    struct Task {
        int round = 0;
        int index = 0;
        int first = 0, last = 0;  // its players
        std::string job;          // "local", or the Slurm job "<array>_<task>"
        std::string state;        // how it ended: "COMPLETED", "FAILED", "CANCELLED", ...
    };

    // The ad slots in the report, with the event words of each.
    struct Slot {
        const char* name;    // "banner", "interstitial", "rewarded"
        const char* type;    // "Banner", "Itt", "Reward"
        const char* letter;  // "B", "I", "R"
    };
    static const std::vector<Slot>& Slots();

    // The summary line of player `index` (given `seed`) from its data folder `dir`; null (with
    // `error`) when its bot report or its store can't be read.
    static std::optional<nlohmann::json> Summarise(const std::filesystem::path& dir, int index,
                                                   uint32_t seed, int levels, std::string& error);

    struct Written {
        int64_t players = 0;  // summarised
        int64_t missing = 0;  // of settings.players
    };
    // Streams every summary below `out`/summaries into `out`/report.json and report.html.
    // Players without a summary are listed under "missingPlayers", by the task of the latest
    // round in `tasks` that held them ("failedTasks"). Null (with `error`) when no player could be
    // read or the report could not be written.
    static std::optional<Written> Write(const std::filesystem::path& out, const Settings& settings,
                                        const std::vector<Task>& tasks, std::string& error);

    // The summaries' folder, and the file of task `task` of round `round` in it.
    static std::filesystem::path SummaryDir(const std::filesystem::path& out);
    static std::filesystem::path SummaryFile(const std::filesystem::path& out, int round, int task);
    // The index of the player of a complete summary line; null for anything else (a line cut
    // off by a killed task).
    static std::optional<int> PlayerOfLine(const std::string& line);
};

}  // namespace lab

#include "tools/lab/LabReport.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/Json.h"
#include "platform/appservices/AnalyticsStore.h"
#include "tools/lab/Lab.h"

namespace lab {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr double kZ95 = 1.959964;  // the normal quantile of a two-sided 95 % interval

double Round(double v, double unit = 1000) {
    return std::isfinite(v) ? std::round(v * unit) / unit : 0;
}

// Members of a document that passed the JSON reader but may still hold anything.
int64_t IntOf(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<int64_t>() : 0;
}
double DoubleOf(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : 0;
}
std::string StringOf(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}

struct SlotCounts {
    int64_t requested = 0, shown = 0, failed = 0, closed = 0, paid = 0;
    json ToJson() const {
        return {{"requested", requested},
                {"shown", shown},
                {"failed", failed},
                {"closed", closed},
                {"paid", paid}};
    }
    void Add(const SlotCounts& o) {
        requested += o.requested;
        shown += o.shown;
        failed += o.failed;
        closed += o.closed;
        paid += o.paid;
    }
};

struct Rewarded {
    int64_t offered = 0, asked = 0, watched = 0, paid = 0, closedEarly = 0;
    json ToJson() const {
        return {{"offered", offered},
                {"asked", asked},
                {"watched", watched},
                {"paid", paid},
                {"closedEarly", closedEarly}};
    }
    void Add(const Rewarded& o) {
        offered += o.offered;
        asked += o.asked;
        watched += o.watched;
        paid += o.paid;
        closedEarly += o.closedEarly;
    }
};

struct LevelCounts {
    int64_t players = 0, attempts = 0, wins = 0, misses = 0, defeats = 0, firstShotWins = 0;
    int64_t gaveUp = 0, outOfTime = 0;
};

// The 95 % Wilson interval of k successes in n tries.
std::pair<double, double> Wilson(int64_t k, int64_t n) {
    if (n <= 0) return {0, 0};
    const double p = static_cast<double>(k) / static_cast<double>(n);
    const double nn = static_cast<double>(n), z2 = kZ95 * kZ95;
    const double centre = (p + z2 / (2 * nn)) / (1 + z2 / nn);
    const double half = kZ95 * std::sqrt(p * (1 - p) / nn + z2 / (4 * nn * nn)) / (1 + z2 / nn);
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double at = q * static_cast<double>(v.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(at));
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

json Summary(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v)
        sum += x;
    return {{"count", v.size()},
            {"mean", Round(v.empty() ? 0 : sum / static_cast<double>(v.size()), 100)},
            {"median", Round(Quantile(v, 0.5), 100)},
            {"p10", Round(Quantile(v, 0.1), 100)},
            {"p90", Round(Quantile(v, 0.9), 100)},
            {"min", Round(v.empty() ? 0 : *std::min_element(v.begin(), v.end()), 100)},
            {"max", Round(v.empty() ? 0 : *std::max_element(v.begin(), v.end()), 100)}};
}

}  // namespace

const std::vector<LabReport::Slot>& LabReport::Slots() {
    static const std::vector<Slot> slots = {
        {"banner", "Banner", "B"}, {"interstitial", "Itt", "I"}, {"rewarded", "Reward", "R"}};
    return slots;
}

std::optional<json> LabReport::Build(const fs::path& out, const Settings& settings,
                                     std::string& error) {
    const int levelCount = std::max(1, settings.levels);
    std::vector<LevelCounts> levels(static_cast<size_t>(levelCount) + 1);
    json players = json::array(), missing = json::array();
    std::map<std::string, SlotCounts> totalSlots;
    Rewarded totalRewarded;
    std::vector<double> allGaps, reachedList;
    std::map<std::string, int64_t> stops;
    double totalSeconds = 0;
    int64_t totalShots = 0, totalWins = 0, totalMisses = 0, totalDefeats = 0;
    int64_t firstShots = 0, firstShotWins = 0;

    for (int index = 1; index <= settings.players; ++index) {
        const fs::path dir = LabPlayerDir(out, index);
        std::string why;
        auto bot = engine::ReadJson(dir / "bot.json", why);
        std::unique_ptr<platform::AnalyticsStore> store;
        if (bot) store = platform::AnalyticsStore::Open(dir / "analytics.db", why, true);
        std::vector<platform::StoredEvent> events;
        if (store) {
            events = store->Recent(static_cast<size_t>(std::max<int64_t>(0, store->Count())));
            if (!store->lastError().empty()) why = store->lastError();
        }
        if (!bot || !bot->is_object() || !store || !store->lastError().empty()) {
            missing.push_back({{"player", index}, {"error", why}});
            continue;
        }

        // Levels and shots, from the bot.
        int64_t reached = 0, won = 0, defeats = 0;
        const json& botLevels = bot->contains("levels") ? (*bot)["levels"] : json::array();
        std::string lastResult;
        for (const json& l : botLevels.is_array() ? botLevels : json::array()) {
            const int64_t number = IntOf(l, "level");
            if (number < 1 || number > levelCount || !l.contains("shots") || !l["shots"].is_array())
                continue;
            LevelCounts& c = levels[static_cast<size_t>(number)];
            ++c.players;
            reached = std::max(reached, number);
            bool first = true;
            for (const json& shot : l["shots"]) {
                const std::string r = shot.is_string() ? shot.get<std::string>() : "";
                ++c.attempts;
                ++totalShots;
                if (r == "win") {
                    ++c.wins;
                    ++totalWins;
                    ++won;
                    if (first) ++c.firstShotWins;
                } else if (r == "defeat") {
                    ++c.defeats;
                    ++totalDefeats;
                    ++defeats;
                } else {
                    ++c.misses;
                    ++totalMisses;
                }
                first = false;
                lastResult = r;
            }
        }
        const std::string stop = StringOf(*bot, "stop");
        ++stops[stop.empty() ? "unknown" : stop];
        if (reached > 0 && lastResult != "win") {
            if (stop == "misses") ++levels[static_cast<size_t>(reached)].gaveUp;
            if (stop == "minutes") ++levels[static_cast<size_t>(reached)].outOfTime;
        }
        reachedList.push_back(static_cast<double>(reached));
        const double seconds = DoubleOf(*bot, "seconds");
        totalSeconds += seconds;

        // Ads, from the player's own store.
        std::map<std::string, SlotCounts> slots;
        Rewarded rewarded;
        std::vector<double> showTimes;
        for (const Slot& s : Slots()) {
            const std::string t = std::string("AD_") + s.type + "_";
            SlotCounts& c = slots[s.name];
            for (const platform::StoredEvent& e : events) {
                const std::string& n = e.name;
                if (n == t + "RequestAd") ++c.requested;
                if (n == t + "Show") {
                    ++c.shown;
                    if (std::string(s.type) == "Itt") showTimes.push_back(e.time);
                }
                if (n == std::string("AD_") + s.letter + "_FL" || n == t + "OnAdFailedToShow" ||
                    n == t + "RequestAdTimeOut")
                    ++c.failed;
                if (n == t + "OnAdClosed") ++c.closed;
                if (n == t + "OnPaidEvent") ++c.paid;
                if (std::string(s.type) == "Reward") {
                    if (n == t + "OnAdDidRecordImpression") ++rewarded.watched;
                    if (n == t + "OnUserEarnedReward") ++rewarded.paid;
                }
            }
            totalSlots[s.name].Add(c);
        }
        const json& botAds = bot->contains("ads") ? (*bot)["ads"] : json::object();
        rewarded.offered = defeats;
        rewarded.asked = IntOf(botAds, "rewardedAsked");
        rewarded.closedEarly = IntOf(botAds, "rewardedClosedEarly");
        totalRewarded.Add(rewarded);
        std::sort(showTimes.begin(), showTimes.end());
        json gaps = json::array();
        for (size_t k = 1; k < showTimes.size(); ++k) {
            const double gap = Round(showTimes[k] - showTimes[k - 1], 100);
            gaps.push_back(gap);
            allGaps.push_back(gap);
        }
        const int64_t shownItt = slots["interstitial"].shown;
        json ads = json::object();
        for (const Slot& s : Slots())
            ads[s.name] = slots[s.name].ToJson();
        players.push_back(
            {{"player", index},
             {"seed", LabPlayerSeed(settings.seed, index)},
             {"levelsReached", reached},
             {"levelsWon", won},
             {"stop", stop},
             {"secondsPlayed", Round(seconds, 100)},
             {"ads", ads},
             {"rewarded", rewarded.ToJson()},
             {"secondsBetweenInterstitials", gaps},
             {"interstitialsPerTenMinutes",
              Round(seconds > 0 ? static_cast<double>(shownItt) * 600 / seconds : 0, 100)}});
    }
    if (players.empty()) {
        error = "no player's results could be read below " + (out / "players").string();
        return std::nullopt;
    }

    json levelList = json::array();
    for (int n = 1; n <= levelCount; ++n) {
        const LevelCounts& c = levels[static_cast<size_t>(n)];
        auto [lo, hi] = Wilson(c.firstShotWins, c.players);
        firstShots += c.players;
        firstShotWins += c.firstShotWins;
        levelList.push_back(
            {{"level", n},
             {"players", c.players},
             {"attempts", c.attempts},
             {"wins", c.wins},
             {"misses", c.misses},
             {"defeats", c.defeats},
             {"firstShotWins", c.firstShotWins},
             {"firstShotWinRate", Round(c.players ? static_cast<double>(c.firstShotWins) /
                                                        static_cast<double>(c.players)
                                                  : 0)},
             {"firstShotWinRate95", {Round(lo), Round(hi)}},
             {"gaveUp", c.gaveUp},
             {"outOfTime", c.outOfTime}});
    }
    json slotTotals = json::object();
    for (const Slot& s : Slots())
        slotTotals[s.name] = totalSlots[s.name].ToJson();
    const double shownItt = static_cast<double>(totalSlots["interstitial"].shown);
    json stopCounts = json::object();
    for (const auto& [k, v] : stops)
        stopCounts[k] = v;
    json totals = {{"players", players.size()},
                   {"shots", totalShots},
                   {"wins", totalWins},
                   {"misses", totalMisses},
                   {"defeats", totalDefeats},
                   {"firstShotWinRate", Round(firstShots ? static_cast<double>(firstShotWins) /
                                                               static_cast<double>(firstShots)
                                                         : 0)},
                   {"secondsPlayed", Round(totalSeconds, 100)},
                   {"ads", slotTotals},
                   {"rewarded", totalRewarded.ToJson()},
                   {"interstitialsPerTenMinutes",
                    Round(totalSeconds > 0 ? shownItt * 600 / totalSeconds : 0, 100)},
                   {"secondsBetweenInterstitials", Summary(allGaps)},
                   {"levelsReached", Summary(reachedList)},
                   {"stops", stopCounts}};
    json adnet = json::array();
    for (const std::string& kv : settings.adnet)
        adnet.push_back(kv);
    return json{{"settings",
                 {{"players", settings.players},
                  {"levels", settings.levels},
                  {"skill", Round(settings.skill)},
                  {"patience", settings.patience},
                  {"minutes", settings.minutes},
                  {"seed", settings.seed},
                  {"adnet", adnet}}},
                {"levels", levelList},
                {"players", players},
                {"missingPlayers", missing},
                {"totals", totals}};
}

}  // namespace lab

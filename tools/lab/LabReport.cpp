/*
 * Turns a player's bot report and stored ad events into a small JSON summary, then folds many such
 * summaries into totals, a JSON report and an HTML page. Summarise works on one player's folder;
 * Write reads the summary files back twice through SummaryStream, which merges per-file
 * SummaryReaders by player index. The first pass fills counters and histograms, from which the
 * report's skeleton is built; the second copies player entries into that skeleton without holding
 * them in memory. The keys written by the ToJson methods and Summarise must match those read by
 * SlotOf, RewardedOf and Write, because a missing key silently reads as zero or empty. The merge
 * relies on player indices rising within a file.
 */
#include "tools/lab/LabReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <queue>

#include <sys/resource.h>

#include "engine/Files.h"
#include "engine/Json.h"
#include "platform/appservices/AnalyticsStore.h"
#include "tools/lab/Lab.h"
#include "tools/lab/LabPage.h"

namespace lab {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr double kZ95 = 1.959964;  // the normal quantile of a two-sided 95 % interval

// Rounds to 1/unit: three decimals by default, two with 100, so 0.12345 becomes 0.123. NaN and
// infinity become 0, since JSON has no number for them.
double Round(double v, double unit = 1000) {
    return std::isfinite(v) ? std::round(v * unit) / unit : 0;
}

// Members of a document that passed the JSON reader but may still hold anything.
int64_t IntOf(const json& j, const char* key) {
    // find on a value that isn't an object gives end(), so a wrong type anywhere above reads as 0
    // instead of throwing. A fractional number is cut towards zero.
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

// Used both for one player and for the totals: ToJson writes it into the summary line, SlotOf
// reads it back, and Add sums it in Write. A new counter has to be added in all three places.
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

// Here paid counts rewards earned by the player, whereas SlotCounts::paid counts revenue events.
// As with SlotCounts, ToJson, Add and RewardedOf must list the same fields.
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

// A shot adds to attempts and to exactly one of wins, misses or defeats, so those three sum to
// attempts. gaveUp and outOfTime are credited to the highest level a player reached, so a player
// adds at most one to them over the whole table.
struct LevelCounts {
    int64_t players = 0, attempts = 0, wins = 0, misses = 0, defeats = 0, firstShotWins = 0;
    int64_t gaveUp = 0, outOfTime = 0;
};

// The 95 % Wilson interval of k successes in n tries.
std::pair<double, double> Wilson(int64_t k, int64_t n) {
    // With no tries there is no rate, and the divisions below would be by zero.
    if (n <= 0) return {0, 0};
    const double p = static_cast<double>(k) / static_cast<double>(n);
    const double nn = static_cast<double>(n), z2 = kZ95 * kZ95;
    const double centre = (p + z2 / (2 * nn)) / (1 + z2 / nn);
    // Unlike the plain normal interval, this one keeps a width when p is 0 or 1. For 10 wins of
    // 10, centre is about 0.861 and half about 0.139, giving roughly 0.722 to 1.
    const double half = kZ95 * std::sqrt(p * (1 - p) / nn + z2 / (4 * nn * nn)) / (1 + z2 / nn);
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

// Values on a grid of hundredths (as the report rounds them), counted: exact quantiles of any
// number of players in the memory of the distinct values.
class Histogram {
  public:
    // The value is keyed by its nearest hundredth, so 1.234 is counted under 123, while the sum
    // takes it unrounded. The mean is therefore not limited to the grid, but the quantiles are.
    void Add(double v) {
        ++counts_[std::llround(v * 100)];
        sum_ += v;
        ++n_;
    }
    int64_t count() const { return n_; }
    // The k-th smallest value (from 0).
    double At(int64_t k) const {
        // The map is ordered by key, so subtracting counts walks up the ranks. With 1.0 counted
        // twice and 3.0 once, At(2) passes the first entry, leaving k at 0, and returns 3.0. A
        // rank past the end gives 0.
        for (const auto& [key, c] : counts_) {
            if (k < c) return static_cast<double>(key) / 100;
            k -= c;
        }
        return 0;
    }
    // As a sorted list's linear interpolation between the two nearest ranks.
    double Quantile(double q) const {
        if (n_ == 0) return 0;
        // For the values 1, 2, 3, 4 and q = 0.5, at is 1.5, the ranks are 1 and 2, and the result
        // is 2 + (3 - 2) * 0.5 = 2.5.
        const double at = q * static_cast<double>(n_ - 1);
        const auto lo = static_cast<int64_t>(std::floor(at));
        // The clamp keeps the upper rank inside the list when there is a single value or q is 1;
        // otherwise At would return 0 and pull the result down.
        const int64_t hi = std::min(lo + 1, n_ - 1);
        const double a = At(lo), b = At(hi);
        return a + (b - a) * (at - static_cast<double>(lo));
    }
    json Summary() const {
        return {{"count", n_},
                {"mean", Round(n_ ? sum_ / static_cast<double>(n_) : 0, 100)},
                {"median", Round(Quantile(0.5), 100)},
                {"p10", Round(Quantile(0.1), 100)},
                {"p90", Round(Quantile(0.9), 100)},
                {"min", Round(n_ ? At(0) : 0, 100)},
                {"max", Round(n_ ? At(n_ - 1) : 0, 100)}};
    }
    // [[value, count], ...] in value order, for the page's charts.
    json Pairs() const {
        json out = json::array();
        for (const auto& [key, c] : counts_)
            out.push_back({static_cast<double>(key) / 100, c});
        return out;
    }

  private:
    std::map<int64_t, int64_t> counts_;
    double sum_ = 0;  // in the order the values came: players in order
    int64_t n_ = 0;
};

constexpr const char* kSummaries = "summaries";
// A summary line is small; anything far larger is not one of ours.
constexpr size_t kMaxLine = 256 * 1024;
constexpr size_t kTableRows = 500;  // players shown in the page's table at most

// The summaries of one task's file, one complete line after another.
class SummaryReader {
  public:
    explicit SummaryReader(const fs::path& file) : in_(file) {}
    // The next complete summary; false at the end. Lines that are cut off or not summaries are
    // skipped.
    bool Next(int& index, json& summary) {
        std::string line;
        while (std::getline(in_, line)) {
            // getline sets eof when it reaches the end of the file without meeting a newline, so a
            // last line that ends properly isn't dropped here. The size test comes before parsing
            // to spare the parser a huge line.
            if (in_.eof() || line.size() > kMaxLine) continue;  // no newline: cut off
            std::string error;
            auto j = engine::ParseJson(line, "", error);
            if (!j || !j->is_object()) continue;
            auto it = j->find("player");
            // The merge is keyed on this index, so a line without an integer player can't be
            // placed and is passed over.
            if (it == j->end() || !it->is_number_integer()) continue;
            index = it->get<int>();
            summary = std::move(*j);
            return true;
        }
        return false;
    }

  private:
    std::ifstream in_;
};

// Every task's file, merged in player order (each file is written in order); a player found in
// two files (a task run again) is taken once.
class SummaryStream {
  public:
    explicit SummaryStream(const fs::path& out) {
        // Every task's file is open at once: a thousand tasks and their resumes pass the usual
        // soft limit of open files, not the hard one.
        rlimit limit{};
        // Raising the soft limit is an attempt whose result isn't checked; it must come before the
        // readers are made, since their constructors open the files.
        if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        // With the error code, a folder that can't be opened yields no files instead of an
        // exception. Write then finds no player and reports that.
        std::error_code ec;
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(LabReport::SummaryDir(out), ec))
            if (e.path().extension() == ".jsonl") files.push_back(e.path());
        // Directory order is unspecified, so sorting fixes the reader numbers and makes the merge
        // repeatable. Reader numbers also settle ties between files: for a player held by both an
        // r00 and an r01 file, the r00 summary is used.
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) {
            readers_.push_back(std::make_unique<SummaryReader>(f));
            Pull(readers_.size() - 1);
        }
    }
    bool Next(int& index, json& summary) {
        while (!heap_.empty()) {
            auto [at, r] = heap_.top();
            heap_.pop();
            // The head must be moved out before Pull, which writes the same reader's next summary
            // into that slot.
            json s = std::move(heads_[r]);
            Pull(r);
            // Indices leave the heap in rising order, so duplicates come out next to each other
            // and comparing with the last one is enough. The reader has already been advanced, so
            // skipping loses nothing after it. Since last_ starts at 0, players must be numbered
            // from 1.
            if (at == last_) continue;
            last_ = at;
            index = at;
            summary = std::move(s);
            return true;
        }
        return false;
    }

  private:
    // Reads one summary ahead from reader r and queues its index. A reader that has run out is not
    // pushed again, so the heap empties when the files are used up.
    void Pull(size_t r) {
        if (heads_.size() <= r) heads_.resize(r + 1);
        int index = 0;
        if (readers_[r]->Next(index, heads_[r])) heap_.push({index, r});
    }
    std::vector<std::unique_ptr<SummaryReader>> readers_;
    std::vector<json> heads_;
    using Head = std::pair<int, size_t>;
    // std::greater puts the smallest pair on top, where the default would give the largest. Pairs
    // compare by player index first and then by reader number.
    std::priority_queue<Head, std::vector<Head>, std::greater<>> heap_;
    int last_ = 0;
};

}  // namespace

const std::vector<LabReport::Slot>& LabReport::Slots() {
    static const std::vector<Slot> slots = {
        {"banner", "Banner", "B"}, {"interstitial", "Itt", "I"}, {"rewarded", "Reward", "R"}};
    return slots;
}

fs::path LabReport::SummaryDir(const fs::path& out) {
    return out / kSummaries;
}

fs::path LabReport::SummaryFile(const fs::path& out, int round, int task) {
    char name[48];
    // The zero padding makes the names sort by round and then task for rounds up to 99 and tasks
    // up to 99999: round 1, task 12 is r01-t00012.jsonl. SummaryStream picks files by this
    // extension.
    std::snprintf(name, sizeof name, "r%02d-t%05d.jsonl", round, task);
    return SummaryDir(out) / name;
}

std::optional<int> LabReport::PlayerOfLine(const std::string& line) {
    std::string error;
    // The same size, parse and integer tests as in SummaryReader::Next, so a line accepted here is
    // one the reader takes too, provided it was ended by a newline in the file. Keep the two in
    // step.
    auto j = line.size() <= kMaxLine ? engine::ParseJson(line, "", error) : std::nullopt;
    if (!j || !j->is_object()) return std::nullopt;
    auto it = j->find("player");
    if (it == j->end() || !it->is_number_integer()) return std::nullopt;
    return it->get<int>();
}

// Reads the bot report first and opens the store only if that worked, so error keeps the first
// cause. Levels and shots come from the bot report and ad counts mostly from the stored events;
// the result is the JSON that Write later reads back.
std::optional<json> LabReport::Summarise(const fs::path& dir, int index, uint32_t seed, int levels,
                                         std::string& error) {
    const int levelCount = std::max(1, levels);
    auto bot = engine::ReadJson(dir / "bot.json", error);
    std::unique_ptr<platform::AnalyticsStore> store;
    if (bot) store = platform::AnalyticsStore::Open(dir / "analytics.db", error, true);
    std::vector<platform::StoredEvent> events;
    if (store) {
        // The count is clamped at 0 before the cast, because a negative number would turn into a
        // huge size_t.
        events = store->Recent(static_cast<size_t>(std::max<int64_t>(0, store->Count())));
        if (!store->lastError().empty()) error = store->lastError();
    }
    if (!bot || !bot->is_object() || !store || !store->lastError().empty()) return std::nullopt;

    // Levels and shots, from the bot: one letter a shot (w win, m miss, d defeat).
    int64_t reached = 0, won = 0, defeats = 0;
    json shots = json::array();
    const json& botLevels = bot->contains("levels") ? (*bot)["levels"] : json::array();
    for (const json& l : botLevels.is_array() ? botLevels : json::array()) {
        const int64_t number = IntOf(l, "level");
        // Levels outside 1 to levelCount are left out here and again in Write, where the number
        // indexes a vector.
        if (number < 1 || number > levelCount || !l.contains("shots") || !l["shots"].is_array())
            continue;
        reached = std::max(reached, number);
        std::string letters;
        for (const json& shot : l["shots"]) {
            const std::string r = shot.is_string() ? shot.get<std::string>() : "";
            if (r == "win") {
                letters += 'w';
                ++won;
            } else if (r == "defeat") {
                letters += 'd';
                ++defeats;
            } else {
                // Whatever is neither "win" nor "defeat" counts as a miss, including an entry that
                // isn't a string.
                letters += 'm';
            }
        }
        // Stored as a pair such as [3, "mmw"]: two misses and then a win on level 3. Write
        // requires exactly this shape, and the order of the letters matters, as the first one
        // decides the first-shot win.
        shots.push_back({number, letters});
    }
    const std::string stop = StringOf(*bot, "stop");
    const double seconds = DoubleOf(*bot, "seconds");

    // Ads, from the player's own events.
    std::map<std::string, SlotCounts> slots;
    Rewarded rewarded;
    std::vector<double> showTimes;
    for (const Slot& s : Slots()) {
        // Event names are built from the slot's type word, for example AD_Itt_Show, but a failed
        // load uses the letter instead, as in AD_I_FL.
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
    }
    const json& botAds = bot->contains("ads") ? (*bot)["ads"] : json::object();
    // A defeat is taken as one offer of a rewarded ad, so offered counts the defeats on the
    // accepted levels and not an event.
    rewarded.offered = defeats;
    rewarded.asked = IntOf(botAds, "rewardedAsked");
    rewarded.closedEarly = IntOf(botAds, "rewardedClosedEarly");
    // Sorting by time keeps the gaps from being negative whatever order the events came in.
    std::sort(showTimes.begin(), showTimes.end());
    json gaps = json::array();
    // Shows at 30, 95.5 and 200 seconds give the gaps 65.5 and 104.5. Starting at 1 leaves the
    // list empty for no show or a single one.
    for (size_t k = 1; k < showTimes.size(); ++k)
        gaps.push_back(Round(showTimes[k] - showTimes[k - 1], 100));
    const int64_t shownItt = slots["interstitial"].shown;
    json ads = json::object();
    for (const Slot& s : Slots())
        ads[s.name] = slots[s.name].ToJson();
    // The played time is kept twice: secondsPlayed is rounded for the report, and seconds stays
    // exact so that Write's sum gathers no rounding error. The rate is shows times 600 over
    // seconds, so 3 shows in 900 seconds give 2.
    return json{{"player", index},
                {"seed", seed},
                {"levelsReached", reached},
                {"levelsWon", won},
                {"stop", stop},
                {"secondsPlayed", Round(seconds, 100)},
                {"ads", ads},
                {"rewarded", rewarded.ToJson()},
                {"secondsBetweenInterstitials", gaps},
                {"interstitialsPerTenMinutes",
                 Round(seconds > 0 ? static_cast<double>(shownItt) * 600 / seconds : 0, 100)},
                {"shots", shots},
                {"seconds", seconds}};
}

namespace {

SlotCounts SlotOf(const json& j) {
    SlotCounts c;
    c.requested = IntOf(j, "requested");
    c.shown = IntOf(j, "shown");
    c.failed = IntOf(j, "failed");
    c.closed = IntOf(j, "closed");
    c.paid = IntOf(j, "paid");
    return c;
}

Rewarded RewardedOf(const json& j) {
    Rewarded r;
    r.offered = IntOf(j, "offered");
    r.asked = IntOf(j, "asked");
    r.watched = IntOf(j, "watched");
    r.paid = IntOf(j, "paid");
    r.closedEarly = IntOf(j, "closedEarly");
    return r;
}

// Returns a reference into j or to the fallback itself, so the fallback has to outlive the use of
// the result. Write keeps none and noObject as locals for this; a temporary would dangle.
const json& Member(const json& j, const char* key, const json& fallback) {
    auto it = j.find(key);
    return it != j.end() ? *it : fallback;
}

// What the report lists of a player: its summary without the shots (they are in the levels) and
// the unrounded seconds (they are in the total).
json ReportEntry(json summary) {
    summary.erase("shots");
    summary.erase("seconds");
    return summary;
}

}  // namespace

// Works in order: totals from the first pass, then missing players matched to tasks, then
// report.json with the players copied in by the second pass, and last the page, which gets a
// sample in their place. A failure on the page leaves the new report.json in place.
std::optional<LabReport::Written> LabReport::Write(const fs::path& out, const Settings& settings,
                                                   const std::vector<Task>& tasks,
                                                   std::string& error) {
    const int levelCount = std::max(1, settings.levels);
    // One element more than there are levels, so that a level number is its own index; element 0
    // stays unused.
    std::vector<LevelCounts> levels(static_cast<size_t>(levelCount) + 1);
    std::map<std::string, SlotCounts> totalSlots;
    Rewarded totalRewarded;
    Histogram allGaps, reachedList, per10;
    std::map<std::string, int64_t> stops;
    double totalSeconds = 0;
    int64_t totalShots = 0, totalWins = 0, totalMisses = 0, totalDefeats = 0;
    int64_t firstShots = 0, firstShotWins = 0, present = 0;
    std::vector<std::pair<int, int>> gaps;  // players without a summary, as ranges
    const json none = json::array(), noObject = json::object();

    // First pass: the totals.
    {
        SummaryStream stream(out);
        int index = 0, expected = 1;
        json p;
        while (stream.Next(index, p)) {
            if (index < 1 || index > settings.players) continue;
            // The stream rises by index, so a jump past expected is a gap. With 10 players and
            // summaries for 1, 2 and 5, this records 3 to 4, and the check after the loop adds 6
            // to 10.
            if (index > expected) gaps.emplace_back(expected, index - 1);
            expected = index + 1;
            ++present;
            int64_t reached = 0;
            char lastResult = 0;
            for (const json& l : Member(p, "shots", none)) {
                if (!l.is_array() || l.size() != 2 || !l[0].is_number_integer() ||
                    !l[1].is_string())
                    continue;
                const int64_t number = l[0].get<int64_t>();
                if (number < 1 || number > levelCount) continue;
                LevelCounts& c = levels[static_cast<size_t>(number)];
                ++c.players;
                reached = std::max(reached, number);
                bool first = true;
                for (char r : l[1].get<std::string>()) {
                    ++c.attempts;
                    ++totalShots;
                    if (r == 'w') {
                        ++c.wins;
                        ++totalWins;
                        if (first) ++c.firstShotWins;
                    } else if (r == 'd') {
                        ++c.defeats;
                        ++totalDefeats;
                    } else {
                        ++c.misses;
                        ++totalMisses;
                    }
                    first = false;
                    lastResult = r;
                }
            }
            const std::string stop = StringOf(p, "stop");
            ++stops[stop.empty() ? "unknown" : stop];
            // lastResult is the player's final shot over the listed levels. If it was a win, the
            // player stopped after clearing a level, so no level is charged with the stop. The
            // test on reached keeps element 0 out of it.
            if (reached > 0 && lastResult != 'w') {
                if (stop == "misses") ++levels[static_cast<size_t>(reached)].gaveUp;
                if (stop == "minutes") ++levels[static_cast<size_t>(reached)].outOfTime;
            }
            reachedList.Add(static_cast<double>(reached));
            totalSeconds += DoubleOf(p, "seconds");
            const json& ads = Member(p, "ads", noObject);
            for (const Slot& s : Slots())
                totalSlots[s.name].Add(SlotOf(Member(ads, s.name, noObject)));
            totalRewarded.Add(RewardedOf(Member(p, "rewarded", noObject)));
            for (const json& g : Member(p, "secondsBetweenInterstitials", none))
                if (g.is_number()) allGaps.Add(g.get<double>());
            // The histogram holds one rate per player, for the distribution on the page. The total
            // further down is a different figure: shows of all players over their summed time, so
            // long sessions weigh more.
            per10.Add(DoubleOf(p, "interstitialsPerTenMinutes"));
        }
        if (expected <= settings.players) gaps.emplace_back(expected, settings.players);
    }
    if (present == 0) {
        error = "no player's summary could be read in " + SummaryDir(out).string();
        return std::nullopt;
    }

    json levelList = json::array();
    for (int n = 1; n <= levelCount; ++n) {
        const LevelCounts& c = levels[static_cast<size_t>(n)];
        // The tries are players, not attempts, since a player has one first shot on a level. A
        // level nobody reached gets the interval 0 to 0.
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
    json totals = {{"players", present},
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
                   {"secondsBetweenInterstitials", allGaps.Summary()},
                   {"levelsReached", reachedList.Summary()},
                   {"stops", stopCounts}};

    // The players without a summary, named by the task of the latest round that held them.
    json missing = json::array(), failed = json::array();
    int64_t missingCount = 0;
    std::map<std::pair<int, int>, int64_t> missingOfTask;
    for (auto [first, last] : gaps) {
        missingCount += last - first + 1;
        // Splits a gap at the end of the owning task: a gap of 3 to 12 over tasks holding 1 to 10
        // and 11 to 20 becomes 3 to 10 and 11 to 12. A player with no owning task is listed alone,
        // so the loop still advances.
        for (int at = first; at <= last;) {
            const Task* owner = nullptr;
            for (const Task& t : tasks)
                if (t.first <= at && at <= t.last && (!owner || t.round > owner->round)) owner = &t;
            const int end = owner ? std::min(last, owner->last) : at;
            json entry = {{"players", {at, end}}, {"count", end - at + 1}};
            if (owner) {
                entry["round"] = owner->round;
                entry["task"] = owner->index;
                entry["job"] = owner->job;
                entry["state"] = owner->state;
                missingOfTask[{owner->round, owner->index}] += end - at + 1;
            }
            missing.push_back(entry);
            at = end + 1;
        }
    }
    // A task is listed because players of its range are missing, whatever its state says. Its
    // missing count sums several gaps: lacking 3 to 4 and 7 gives 3. The lookup needs round and
    // index together to identify a task.
    for (const Task& t : tasks) {
        auto it = missingOfTask.find({t.round, t.index});
        if (it == missingOfTask.end()) continue;
        failed.push_back({{"round", t.round},
                          {"task", t.index},
                          {"job", t.job},
                          {"state", t.state},
                          {"players", {t.first, t.last}},
                          {"missing", it->second}});
    }

    json adnet = json::array();
    for (const std::string& kv : settings.adnet)
        adnet.push_back(kv);
    // Stands where the player list belongs, so the rest of the report can be dumped at once and
    // cut open there. The control characters keep it from matching ordinary text such as the
    // "players" keys.
    constexpr const char* kPlayersHere = "\x01players\x01";
    json report = {{"settings",
                    {{"players", settings.players},
                     {"levels", settings.levels},
                     {"skill", Round(settings.skill)},
                     {"patience", settings.patience},
                     {"minutes", settings.minutes},
                     {"seed", settings.seed},
                     {"adnet", adnet}}},
                   {"levels", levelList},
                   {"players", kPlayersHere},
                   {"missingPlayers", missing},
                   {"failedTasks", failed},
                   {"totals", totals}};

    // Second pass: the players, streamed into report.json, and the page's sample of them.
    const std::string text = report.dump(2);
    // Dumping the marker gives it the same quotes and escapes it has in the text; searching for
    // the raw string would not find it.
    const std::string marker = json(kPlayersHere).dump();
    const size_t cut = text.find(marker);
    const fs::path jsonFile = out / "report.json", partial = out / "report.json.partial";
    std::ofstream file(partial, std::ios::trunc);
    file << text.substr(0, cut) << "[";
    json sample = json::array();
    // Rounds up, so the sample has at most kTableRows players: 1200 players give a step of 3 and
    // 400 rows. The earlier return for no players keeps the step at 1 or more, which the modulo
    // below needs.
    const int64_t every =
        (present + static_cast<int64_t>(kTableRows) - 1) / static_cast<int64_t>(kTableRows);
    {
        SummaryStream stream(out);
        int index = 0;
        int64_t n = 0;
        json p;
        while (stream.Next(index, p)) {
            // Must be the same filter as in the first pass, or the players written would not agree
            // with the totals and the sampling step.
            if (index < 1 || index > settings.players) continue;
            json entry = ReportEntry(std::move(p));
            file << (n == 0 ? "\n    " : ",\n    ") << entry.dump();
            if (n % every == 0) sample.push_back(std::move(entry));
            ++n;
        }
    }
    file << "\n  ]" << text.substr(cut + marker.size()) << "\n";
    file.close();
    std::error_code ec;
    // The file is closed first so that a failed flush shows in its state. The rename happens only
    // after a good write, and the comma expression then tests its error code, so a failed write
    // leaves an earlier report.json untouched.
    if (!file || (fs::rename(partial, jsonFile, ec), ec)) {
        error = "can't write " + jsonFile.string();
        return std::nullopt;
    }

    // The marker is replaced by the sample only now, after the text for report.json was dumped.
    // The table's numbers and the distributions are likewise added for the page alone.
    report["players"] = std::move(sample);
    report["playersTable"] = {
        {"shown", report["players"].size()}, {"of", present}, {"every", every}};
    report["distributions"] = {{"interstitialsPerTenMinutes", per10.Pairs()},
                               {"secondsBetweenInterstitials", allGaps.Pairs()}};
    const fs::path html = out / "report.html";
    if (engine::WriteFileAtomically(html, LabPage::Html(report)) != 0) {
        error = "can't write " + html.string();
        return std::nullopt;
    }
    return Written{present, missingCount};
}

}  // namespace lab

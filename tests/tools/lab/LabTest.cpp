// [App][Lab] the balance and ad-pacing lab run as the command line runs it: its report agrees
// with every player's own event store and bot report (ad counts, first-shot wins, game-time gaps
// between interstitials), it repeats with its seed and plays otherwise with another, and the
// person's hand plays worse with less skill.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "engine/Json.h"
#include "platform/appservices/AnalyticsStore.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs arrow with `args` (and `env` before it); its output goes to <dir>/<name>.out.
int Arrow(const testsupport::TempDir& dir, const std::string& name, const std::string& args,
          const std::string& env = "") {
    const std::string command = env + " '" + ARROW_EXECUTABLE + "' --assets '" +
                                ARROW_SOURCE_ASSETS_DIR + "' " + args + " >'" +
                                (dir.path() / (name + ".out")).string() + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

json Load(const fs::path& file) {
    std::string error;
    auto j = engine::ReadJson(file, error);
    EXPECT_TRUE(j) << error;
    return j ? *j : json::object();
}

// A player's ad counts read straight from its store, from the events' "_Id_<n>" forms (sent
// once per occurrence beside the short names the report counts).
std::map<std::string, int64_t> StoreCounts(const fs::path& db) {
    std::string error;
    auto store = platform::AnalyticsStore::Open(db, error, true);
    EXPECT_TRUE(store) << error;
    std::map<std::string, int64_t> counts;
    if (!store) return counts;
    const std::regex form("AD_(Banner|Itt|Reward|B|I|R)_([A-Za-z]+)_Id_[0-9]+");
    const std::map<std::string, std::string> slot = {{"Banner", "banner"},    {"B", "banner"},
                                                     {"Itt", "interstitial"}, {"I", "interstitial"},
                                                     {"Reward", "rewarded"},  {"R", "rewarded"}};
    const std::map<std::string, std::string> kind = {{"RequestAd", "requested"},
                                                     {"Show", "shown"},
                                                     {"FL", "failed"},
                                                     {"OnAdFailedToShow", "failed"},
                                                     {"RequestAdTimeOut", "failed"},
                                                     {"OnAdClosed", "closed"},
                                                     {"OnPaidEvent", "paid"},
                                                     {"OnAdDidRecordImpression", "impressions"},
                                                     {"OnUserEarnedReward", "rewards"}};
    for (const auto& e : store->Recent(static_cast<size_t>(store->Count()))) {
        std::smatch m;
        if (!std::regex_match(e.name, m, form)) continue;
        auto k = kind.find(m[2].str());
        if (k != kind.end()) ++counts[slot.at(m[1].str()) + "." + k->second];
    }
    return counts;
}

// What a player did, as the report tells it, without the seed it was given.
json Played(const json& player) {
    json p = player;
    p.erase("seed");
    p.erase("player");
    return p;
}

TEST(Lab, TheReportAgreesWithEveryPlayersOwnEventStoreAndBotReport) {
    testsupport::TempDir dir;
    const fs::path out = dir.path() / "lab";
    // A 60 % fill, so that loads fail as well as fill; six levels and interstitials that always
    // fill, so that a player who wins levels 2 and 5 sees one after each.
    ASSERT_EQ(
        Arrow(dir, "lab",
              "--lab --players 4 --levels 6 --skill 0.6 --seed 5 --out '" + out.string() + "'",
              "ARROW_ADNET_FILL_RATE=0.6 ARROW_ADNET_INTERSTITIAL_FILL_RATE=1"),
        0)
        << dir.Read("lab.out");
    const json report = Load(out / "report.json");
    ASSERT_EQ(report["players"].size(), 4U) << report.dump(2);
    EXPECT_TRUE(report["missingPlayers"].empty());
    EXPECT_EQ(report["settings"]["adnet"],
              json::array({"ARROW_ADNET_FILL_RATE=0.6", "ARROW_ADNET_INTERSTITIAL_FILL_RATE=1"}));

    std::map<std::string, int64_t> sum;
    int64_t failed = 0, shots = 0, gaps = 0;
    std::map<int64_t, int64_t> shotsAt, playersAt, firstShotWinsAt;
    for (const json& p : report["players"]) {
        char name[16];
        std::snprintf(name, sizeof name, "p%03d", p["player"].get<int>());
        const fs::path player = out / "players" / name;
        SCOPED_TRACE(player.string());
        auto counts = StoreCounts(player / "analytics.db");
        for (const char* slot : {"banner", "interstitial", "rewarded"})
            for (const char* k : {"requested", "shown", "failed", "closed", "paid"}) {
                const std::string key = std::string(slot) + "." + k;
                EXPECT_EQ(p["ads"][slot][k].get<int64_t>(), counts[key]) << key;
                sum[key] += counts[key];
            }
        EXPECT_EQ(p["rewarded"]["watched"].get<int64_t>(), counts["rewarded.impressions"]);
        EXPECT_EQ(p["rewarded"]["paid"].get<int64_t>(), counts["rewarded.rewards"]);
        failed += counts["interstitial.failed"] + counts["rewarded.failed"];
        const int64_t shown = counts["interstitial.shown"];
        EXPECT_EQ(p["secondsBetweenInterstitials"].size(), shown > 0 ? shown - 1 : 0);
        // Three levels are played between two interstitials: seconds of game time, where the
        // wall time of a headless run is a fraction of one.
        for (const json& gap : p["secondsBetweenInterstitials"]) {
            ++gaps;
            EXPECT_GT(gap.get<double>(), 3.0) << "gaps are game time, not wall time";
            EXPECT_LT(gap.get<double>(), p["secondsPlayed"].get<double>());
        }

        const json bot = Load(player / "bot.json");
        EXPECT_EQ(p["stop"], bot["stop"]);
        EXPECT_EQ(p["levelsReached"], bot["levelReached"]);
        EXPECT_EQ(p["rewarded"]["asked"], bot["ads"]["rewardedAsked"]);
        for (const json& l : bot["levels"]) {
            const int64_t level = l["level"].get<int64_t>();
            shotsAt[level] += static_cast<int64_t>(l["shots"].size());
            shots += static_cast<int64_t>(l["shots"].size());
            ++playersAt[level];
            if (!l["shots"].empty() && l["shots"][0] == "win") ++firstShotWinsAt[level];
        }
    }
    EXPECT_GT(failed, 0) << "a 60 % fill fails some loads";
    EXPECT_GT(sum["interstitial.shown"], 0);
    EXPECT_GT(gaps, 0) << "some player saw two interstitials";
    for (const auto& [key, value] : sum) {
        const auto dot = key.find('.');
        EXPECT_EQ(report["totals"]["ads"][key.substr(0, dot)][key.substr(dot + 1)].get<int64_t>(),
                  value)
            << key;
    }
    EXPECT_EQ(report["totals"]["shots"].get<int64_t>(), shots);
    int64_t firstShots = 0, firstShotWins = 0;
    for (const json& l : report["levels"]) {
        SCOPED_TRACE(l.dump());
        const int64_t level = l["level"].get<int64_t>();
        const int64_t attempts = l["attempts"].get<int64_t>();
        EXPECT_EQ(attempts, shotsAt[level]);
        EXPECT_EQ(attempts, l["wins"].get<int64_t>() + l["misses"].get<int64_t>() +
                                l["defeats"].get<int64_t>());
        EXPECT_EQ(l["players"].get<int64_t>(), playersAt[level]);
        EXPECT_EQ(l["firstShotWins"].get<int64_t>(), firstShotWinsAt[level]);
        EXPECT_LE(l["firstShotWins"].get<int64_t>(), l["wins"].get<int64_t>());
        const double rate = playersAt[level] > 0 ? static_cast<double>(firstShotWinsAt[level]) /
                                                       static_cast<double>(playersAt[level])
                                                 : 0.0;
        EXPECT_NEAR(l["firstShotWinRate"].get<double>(), rate, 0.0005);
        firstShots += playersAt[level];
        firstShotWins += firstShotWinsAt[level];
    }
    EXPECT_GT(firstShotWins, 0);
    EXPECT_LT(firstShotWins, firstShots) << "skill 0.6 misses some first shots";
    EXPECT_NEAR(report["totals"]["firstShotWinRate"].get<double>(),
                static_cast<double>(firstShotWins) / static_cast<double>(firstShots), 0.0005);

    const std::string html = dir.Read("lab/report.html");
    EXPECT_GE(std::count(html.begin(), html.end(), '<'), 100);
    size_t charts = 0;
    for (size_t at = html.find("<svg"); at != std::string::npos; at = html.find("<svg", at + 1))
        ++charts;
    EXPECT_EQ(charts, 5U);
    for (const char* outside : {"<script", "src=", "url(", "@import", "http:", "https:"})
        EXPECT_EQ(html.find(outside), std::string::npos)
            << outside << ": the page is self-contained";
}

TEST(Lab, TheSameSeedGivesTheSameReportAndAnotherSeedOtherPlayers) {
    testsupport::TempDir dir;
    auto lab = [&](const std::string& name, int seed) {
        const fs::path out = dir.path() / name;
        EXPECT_EQ(Arrow(dir, name,
                        "--lab --players 3 --levels 6 --skill 0.5 --seed " + std::to_string(seed) +
                            " --out '" + out.string() + "'"),
                  0)
            << dir.Read(name + ".out");
        return dir.Read(name + "/report.json");
    };
    const std::string first = lab("a", 7), again = lab("b", 7), other = lab("c", 8);
    // Gaps between interstitials included, which would not repeat if they were wall time.
    EXPECT_EQ(first, again);
    const json a = json::parse(first), c = json::parse(other);
    EXPECT_GT(a["totals"]["secondsBetweenInterstitials"]["count"].get<int>(), 0);
    ASSERT_EQ(a["players"].size(), 3U);
    ASSERT_EQ(c["players"].size(), 3U);
    // What the players did, not the seeds the report writes beside them.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NE(Played(a["players"][i]), Played(c["players"][i]))
            << "player " << i + 1 << " plays the same with another seed";
        for (size_t k = 0; k < i; ++k)
            EXPECT_NE(Played(a["players"][i]), Played(a["players"][k]))
                << "players " << k + 1 << " and " << i + 1 << " play the same";
    }
}

TEST(Lab, APersonsHandMissesMoreWithLessSkillAndStopsWhenTheMinutesRunOut) {
    testsupport::TempDir dir;
    auto play = [&](const std::string& name, const std::string& args) {
        const fs::path data = dir.path() / name;
        EXPECT_EQ(Arrow(dir, name,
                        "--headless --autoplay --seed 11 --data-dir '" + data.string() +
                            "' --report '" + data.string() + ".json' " + args,
                        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                        "ARROW_EU_QUERY_URL=http://127.0.0.1:9/getconfig/pubvendors"),
                  0)
            << dir.Read(name + ".out");
        return Load(dir.path() / (name + ".json"));
    };
    auto shots = [](const json& bot) {
        return bot["shots"].get<double>() / static_cast<double>(bot["levels"].size());
    };
    const json beginner = play("beginner", "--levels 6 --skill 0 --patience 1000");
    const json expert = play("expert", "--levels 6 --skill 1 --patience 1000");
    EXPECT_EQ(beginner["stop"], "finished");
    EXPECT_EQ(expert["stop"], "finished");
    EXPECT_GT(shots(beginner), 1.5 * shots(expert)) << beginner.dump() << "\n" << expert.dump();

    const json timed = play("timed", "--levels 30 --skill 0.3 --minutes 0.5");
    EXPECT_EQ(timed["stop"], "minutes") << timed.dump();
    EXPECT_NEAR(timed["seconds"].get<double>(), 30, 0.1);

    const json impatient = play("impatient", "--levels 30 --skill 0 --patience 1");
    EXPECT_EQ(impatient["stop"], "misses") << impatient.dump();
    const json& last = impatient["levels"].back()["shots"];
    EXPECT_EQ(last.size(), 1U) << "a patience of 1 gives up at the first miss";
}

}  // namespace

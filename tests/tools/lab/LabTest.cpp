// [App][Lab] the balance and ad-pacing lab run as the command line runs it: its report, of
// players played one after another in one process, agrees with each player played alone in a
// process of its own (its own event store and bot report: ad counts, first-shot wins, game-time
// gaps between interstitials), it repeats with its seed however the players are split into
// tasks and plays otherwise with another, a task killed part-way is named and resumed into the
// same report, and the person's hand plays worse with less skill.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/Json.h"
#include "platform/appservices/AnalyticsStore.h"
#include "tests/support/TempDir.h"
#include "tools/lab/Lab.h"
#include "tools/lab/LabReport.h"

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

// Starts arrow with `args` in the background (output in <dir>/<name>.out); its pid.
pid_t StartArrow(const testsupport::TempDir& dir, const std::string& name, const std::string& args,
                 const std::string& env = "") {
    const std::string command = "exec env " + env + " '" + ARROW_EXECUTABLE + "' --assets '" +
                                ARROW_SOURCE_ASSETS_DIR + "' " + args + " >'" +
                                (dir.path() / (name + ".out")).string() + "' 2>&1";
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

int ExitOf(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits for `file` to appear, for at most a minute (a held task writes it when it holds).
bool AppearsWithinAMinute(const fs::path& file) {
    for (int k = 0; k < 600; ++k) {
        if (fs::exists(file)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

}  // namespace

namespace {

// What a player did, as the report tells it, without the seed it was given.
json Played(const json& player) {
    json p = player;
    p.erase("seed");
    p.erase("player");
    return p;
}

TEST(Lab, ThePlayersOfOneProcessAgreeWithEachPlayedAloneFromItsOwnEventStoreAndBotReport) {
    testsupport::TempDir dir;
    const fs::path out = dir.path() / "lab";
    // A 60 % fill, so that loads fail as well as fill; six levels and interstitials that always
    // fill, so that a player who wins levels 2 and 5 sees one after each. One task: the four
    // players one after another in one process.
    const std::string adnet = "ARROW_ADNET_FILL_RATE=0.6 ARROW_ADNET_INTERSTITIAL_FILL_RATE=1";
    ASSERT_EQ(Arrow(dir, "lab",
                    "--lab --players 4 --levels 6 --skill 0.6 --seed 5 --tasks 1 --out '" +
                        out.string() + "'",
                    adnet),
              0)
        << dir.Read("lab.out");
    const json report = Load(out / "report.json");
    ASSERT_EQ(report["players"].size(), 4U) << report.dump(2);
    EXPECT_TRUE(report["missingPlayers"].empty());
    EXPECT_TRUE(report["failedTasks"].empty());
    EXPECT_EQ(report["settings"]["adnet"],
              json::array({"ARROW_ADNET_FILL_RATE=0.6", "ARROW_ADNET_INTERSTITIAL_FILL_RATE=1"}));

    std::map<std::string, int64_t> sum;
    int64_t failed = 0, shots = 0, gaps = 0;
    std::map<int64_t, int64_t> shotsAt, playersAt, firstShotWinsAt;
    for (const json& p : report["players"]) {
        // The same player alone: a new install outside the EEA with the lab's seeds.
        const int index = p["player"].get<int>();
        const fs::path player = dir.path() / ("alone" + std::to_string(index));
        SCOPED_TRACE(player.string());
        fs::create_directories(player);
        std::ofstream(player / "playerprefs.json")
            << R"({"format": 1, "values": {"SureEU": {"int": 1}, "EU": {"int": 0}}})";
        ASSERT_EQ(
            Arrow(dir, "alone",
                  "--headless --autoplay --levels 6 --skill 0.6 --seed " +
                      std::to_string(lab::LabPlayerSeed(5, index)) + " --data-dir '" +
                      player.string() + "' --report '" + (player / "bot.json").string() + "'",
                  adnet + " ARROW_ADNET_SEED=" + std::to_string(lab::LabAdnetSeed(5, index, "")) +
                      " ARROW_ANALYTICS_MAX_EVENTS=0 SDL_VIDEODRIVER=offscreen "
                      "SDL_AUDIODRIVER=dummy"),
            0)
            << dir.Read("alone.out");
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

TEST(Lab, TheSameSeedGivesTheSameReportInOneTaskOrManyAndAnotherSeedOtherPlayers) {
    testsupport::TempDir dir;
    auto lab = [&](const std::string& name, int seed, const std::string& tasks) {
        const fs::path out = dir.path() / name;
        EXPECT_EQ(Arrow(dir, name,
                        "--lab --players 3 --levels 6 --skill 0.5 --seed " + std::to_string(seed) +
                            " " + tasks + " --out '" + out.string() + "'"),
                  0)
            << dir.Read(name + ".out");
        return dir.Read(name + "/report.json");
    };
    const std::string first = lab("a", 7, "--tasks 1"), again = lab("b", 7, "--tasks 3"),
                      other = lab("c", 8, "");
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

TEST(Lab, ATaskKilledPartWayIsNamedInTheReportAndResumingGivesTheSameReport) {
    testsupport::TempDir dir;
    const std::string lab = "--lab --players 5 --levels 4 --skill 0.5 --seed 3 --tasks 2 --out ";
    const fs::path whole = dir.path() / "whole";
    ASSERT_EQ(Arrow(dir, "whole", lab + "'" + whole.string() + "'"), 0) << dir.Read("whole.out");

    // Killed outright, or told to stop as a scheduler does first (it then stops by that signal).
    for (int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(signal);
        const std::string name = "cut" + std::to_string(signal);
        const fs::path cut = dir.path() / name;
        // Task 1 (players 3-5) stops after one player, at a known point, and is killed there
        // (its players' folders in the test's own temporary folder, since a kill leaves them).
        const pid_t submitter =
            StartArrow(dir, name, lab + "'" + cut.string() + "'",
                       "ARROW_LAB_HOLD_AFTER=0:1:1 TMPDIR='" + dir.path().string() + "'");
        const fs::path held = cut / "logs" / "held-r00-t00001";
        ASSERT_TRUE(AppearsWithinAMinute(held)) << dir.Read(name + ".out");
        pid_t task = 0;
        for (int k = 0; k < 100 && task == 0; ++k) {
            std::ifstream(held) >> task;
            if (task == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_GT(task, 0);
        kill(task, signal);
        EXPECT_EQ(ExitOf(submitter), 1) << dir.Read(name + ".out");
        const json partial = Load(cut / "report.json");
        EXPECT_EQ(partial["totals"]["players"], 3);
        ASSERT_EQ(partial["failedTasks"].size(), 1U) << partial.dump(2);
        EXPECT_EQ(partial["failedTasks"][0]["task"], 1);
        EXPECT_EQ(partial["failedTasks"][0]["state"],
                  "KILLED (signal " + std::to_string(signal) + ")");
        EXPECT_EQ(partial["failedTasks"][0]["players"], json::array({3, 5}));
        EXPECT_EQ(partial["missingPlayers"][0]["players"], json::array({4, 5}));
        EXPECT_NE(dir.Read(name + "/report.html").find("Players missing"), std::string::npos);

        // A line cut off by the kill is no player's summary.
        std::ofstream(cut / "summaries" / "r00-t00001.jsonl", std::ios::app)
            << R"({"player": 4, "ad)";
        ASSERT_EQ(Arrow(dir, "resume", "--resume '" + cut.string() + "'"), 0)
            << dir.Read("resume.out");
        EXPECT_NE(dir.Read("resume.out").find("2 players missing"), std::string::npos)
            << dir.Read("resume.out");
        EXPECT_EQ(dir.Read(name + "/report.json"), dir.Read("whole/report.json"));
        // Nothing is missing any more: another resume plays nobody and writes the same report.
        ASSERT_EQ(Arrow(dir, "again", "--resume '" + cut.string() + "'"), 0)
            << dir.Read("again.out");
        EXPECT_EQ(dir.Read(name + "/report.json"), dir.Read("whole/report.json"));
    }
}

// The report streamed from many summaries: totals and exact quantiles over everyone, each player
// once whatever file holds it, and a page that shows a sample of them.
TEST(LabReport, StreamsEverySummaryOnceInPlayerOrderWithExactTotals) {
    testsupport::TempDir dir;
    const fs::path out = dir.path();
    fs::create_directories(lab::LabReport::SummaryDir(out));
    constexpr int kPlayers = 1200;
    auto line = [](int i) {
        json ads = json::object();
        for (const char* slot : {"banner", "interstitial", "rewarded"})
            ads[slot] = {{"requested", i % 3},
                         {"shown", i % 2},
                         {"failed", 0},
                         {"closed", i % 2},
                         {"paid", 0}};
        return json{
            {"player", i},
            {"seed", i},
            {"levelsReached", i % 5 + 1},
            {"levelsWon", i % 5},
            {"stop", i % 5 == 4 ? "finished" : "misses"},
            {"secondsPlayed", 10 + i % 7},
            {"seconds", 10 + i % 7},
            {"ads", ads},
            {"rewarded",
             {{"offered", 0}, {"asked", 0}, {"watched", 0}, {"paid", 0}, {"closedEarly", 0}}},
            {"secondsBetweenInterstitials", json::array({i % 11 + 0.25})},
            {"interstitialsPerTenMinutes", i % 4},
            {"shots", json::array({json::array({i % 5 + 1, i % 5 == 4 ? "mw" : "m"})})}}
            .dump();
    };
    // Four files whose players interleave; players 100-199 twice (played again by a later
    // round), and 1200 missing.
    {
        std::ofstream a(lab::LabReport::SummaryFile(out, 0, 0)),
            b(lab::LabReport::SummaryFile(out, 0, 1)), c(lab::LabReport::SummaryFile(out, 1, 0)),
            d(lab::LabReport::SummaryFile(out, 1, 1));
        for (int i = 1; i < kPlayers; ++i)
            (i <= 600 ? a : i % 2 ? b : c) << line(i) << "\n";
        for (int i = 100; i < 200; ++i)
            d << line(i) << "\n";
    }
    lab::LabReport::Settings settings;
    settings.players = kPlayers;
    settings.levels = 5;
    std::string error;
    auto written =
        lab::LabReport::Write(out, settings, {{0, 1, 601, kPlayers, "12_1", "PREEMPTED"}}, error);
    ASSERT_TRUE(written) << error;
    EXPECT_EQ(written->players, kPlayers - 1);
    EXPECT_EQ(written->missing, 1);
    const json report = Load(out / "report.json");
    ASSERT_EQ(report["players"].size(), static_cast<size_t>(kPlayers - 1));
    for (int i = 1; i < kPlayers; ++i)
        ASSERT_EQ(report["players"][static_cast<size_t>(i - 1)]["player"], i);
    EXPECT_EQ(report["missingPlayers"][0]["players"], json::array({kPlayers, kPlayers}));
    EXPECT_EQ(report["failedTasks"][0]["job"], "12_1");
    EXPECT_EQ(report["failedTasks"][0]["state"], "PREEMPTED");

    std::vector<double> gaps;
    int64_t shots = 0, winsAtFive = 0;
    for (int i = 1; i < kPlayers; ++i) {
        gaps.push_back(i % 11 + 0.25);
        shots += i % 5 == 4 ? 2 : 1;
        winsAtFive += i % 5 == 4 ? 1 : 0;
    }
    std::sort(gaps.begin(), gaps.end());
    const json& g = report["totals"]["secondsBetweenInterstitials"];
    EXPECT_EQ(g["count"], kPlayers - 1);
    EXPECT_DOUBLE_EQ(g["median"].get<double>(), gaps[gaps.size() / 2]);
    EXPECT_DOUBLE_EQ(g["min"].get<double>(), 0.25);
    EXPECT_DOUBLE_EQ(g["max"].get<double>(), 10.25);
    EXPECT_EQ(report["totals"]["shots"], shots);
    EXPECT_EQ(report["levels"][4]["wins"], winsAtFive);

    const std::string html = dir.Read("report.html");
    EXPECT_NE(html.find("One player in 3, 400 of 1199"), std::string::npos);
    size_t rows = 0;
    for (size_t at = html.find("<tr>"); at != std::string::npos; at = html.find("<tr>", at + 1))
        ++rows;
    EXPECT_LT(rows, 600U) << "the page's table is a sample";
}

}  // namespace

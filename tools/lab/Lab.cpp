#include "tools/lab/Lab.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tools/lab/LabPage.h"
#include "tools/lab/LabReport.h"

extern char** environ;

namespace lab {

namespace fs = std::filesystem;

namespace {

constexpr int kBarWidth = 30;

uint64_t SplitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The environment of a player: the lab's own, with what a player needs set over it.
std::vector<std::string> PlayerEnvironment(const LabOptions& options, int index) {
    std::map<std::string, std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq) env[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
    }
    const char* adnetSeed = std::getenv("ARROW_ADNET_SEED");
    env["SDL_VIDEODRIVER"] = "offscreen";
    env["SDL_AUDIODRIVER"] = "dummy";
    env["ARROW_ADNET_SEED"] =
        std::to_string(LabAdnetSeed(options.seed.value_or(1), index, adnetSeed ? adnetSeed : ""));
    // The report needs every event the player sent: none pruned, none posted anywhere.
    env["ARROW_ANALYTICS_MAX_EVENTS"] = "0";
    env.erase("ARROW_ANALYTICS_UPLOAD_URL");
    env.erase("ARROW_DATA_DIR");
    std::vector<std::string> out;
    out.reserve(env.size());
    for (const auto& [k, v] : env) {
        std::string entry = k;
        entry += '=';
        entry += v;
        out.push_back(std::move(entry));
    }
    return out;
}

// A new install outside the EEA whose question was answered: no query, no consent dialog, so a
// player's run depends on its seeds alone.
bool PrepareDataDir(const fs::path& dir, std::string& error) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    if (ec) {
        error = "can't make " + dir.string() + ": " + ec.message();
        return false;
    }
    std::ofstream prefs(dir / "playerprefs.json");
    prefs << R"({"format": 1, "values": {"SureEU": {"int": 1}, "EU": {"int": 0}}})"
          << "\n";
    if (!prefs) {
        error = "can't write " + (dir / "playerprefs.json").string();
        return false;
    }
    return true;
}

struct Player {
    int index = 0;
    pid_t pid = 0;
    int exitCode = -1;
};

pid_t Spawn(const LabOptions& options, const Player& player, const fs::path& dir,
            std::string& error) {
    std::vector<std::string> args = {
        "arrow",
        "--headless",
        "--autoplay",
        "--levels",
        std::to_string(options.levels),
        "--skill",
        Number(options.skill),
        "--patience",
        Number(options.patience),
        "--seed",
        std::to_string(LabPlayerSeed(options.seed.value_or(1), player.index)),
        "--data-dir",
        dir.string(),
        "--report",
        (dir / "bot.json").string()};
    if (options.minutes > 0) {
        args.emplace_back("--minutes");
        args.push_back(Number(options.minutes));
    }
    if (!options.assetsDir.empty()) {
        args.emplace_back("--assets");
        args.push_back(options.assetsDir.string());
    }
    if (options.renderEveryFrame) args.emplace_back("--render-every-frame");
    std::vector<std::string> env = PlayerEnvironment(options, player.index);
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = (dir / "output.txt").string();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = std::string("can't start a player: ") + std::strerror(rc);
        return 0;
    }
    return pid;
}

std::string Clock(double seconds) {
    const long s = std::lround(std::max(0.0, seconds));
    char buf[32];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

// The progress line: a bar on a terminal, redrawn in place; elsewhere a line every tenth.
class Progress {
  public:
    explicit Progress(int total) : total_(total), tty_(isatty(STDERR_FILENO) != 0) {}

    void Show(int done, int running, double elapsed) {
        if (!tty_) {
            const int tenth = total_ > 0 ? done * 10 / total_ : 10;
            if (tenth == lastTenth_) return;
            lastTenth_ = tenth;
            std::fprintf(stderr, "lab: %d/%d players done, %s elapsed\n", done, total_,
                         Clock(elapsed).c_str());
            return;
        }
        const int filled = total_ > 0 ? done * kBarWidth / total_ : kBarWidth;
        std::string bar(static_cast<size_t>(filled), '#');
        bar.append(static_cast<size_t>(kBarWidth - filled), '.');
        std::string left = done > 0 && done < total_
                               ? Clock(elapsed / done * (total_ - done)) + " left"
                           : done == total_ ? "done"
                                            : "estimating";
        std::fprintf(stderr, "\r[%s] %d/%d players done, %d running, %s elapsed, %s   ",
                     bar.c_str(), done, total_, running, Clock(elapsed).c_str(), left.c_str());
        std::fflush(stderr);
    }
    void End() {
        if (tty_) std::fprintf(stderr, "\n");
    }

  private:
    int total_;
    bool tty_;
    int lastTenth_ = -1;
};

}  // namespace

uint32_t LabPlayerSeed(uint32_t seed, int index) {
    return static_cast<uint32_t>(SplitMix((uint64_t{seed} << 32) ^ static_cast<uint64_t>(index)));
}

uint64_t LabAdnetSeed(uint32_t seed, int index, const std::string& adnetSeed) {
    // The operator's seed changes every player's draws but still gives each player its own.
    const uint64_t base = adnetSeed.empty() ? SplitMix(seed ^ 0xADADADADULL)
                                            : SplitMix(std::hash<std::string>{}(adnetSeed));
    // Positive as a signed 64-bit number: the settings read it as one.
    return SplitMix(base ^ static_cast<uint64_t>(index)) >> 1;
}

fs::path LabPlayerDir(const fs::path& out, int index) {
    char name[16];
    std::snprintf(name, sizeof name, "p%03d", index);
    return out / "players" / name;
}

int RunLab(const LabOptions& options) {
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    std::error_code ec;
    fs::create_directories(options.out / "players", ec);
    if (ec) {
        std::fprintf(stderr, "arrow: can't make %s: %s\n", options.out.c_str(),
                     ec.message().c_str());
        return 1;
    }
    const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
    const int jobs = options.jobs > 0 ? options.jobs : static_cast<int>(cores);
    std::fprintf(stderr, "lab: %d players, %d levels, skill %s, %d at a time, into %s\n",
                 options.players, options.levels, Number(options.skill).c_str(), jobs,
                 options.out.c_str());

    std::vector<Player> players;
    for (int i = 1; i <= options.players; ++i)
        players.push_back({i, 0, -1});
    Progress progress(options.players);
    size_t next = 0;
    int running = 0, done = 0;
    bool failedToStart = false;
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - started).count(); };
    while (done < options.players) {
        while (!failedToStart && running < jobs && next < players.size()) {
            Player& p = players[next++];
            const fs::path dir = LabPlayerDir(options.out, p.index);
            std::string error;
            if (PrepareDataDir(dir, error)) p.pid = Spawn(options, p, dir, error);
            if (p.pid == 0) {
                std::fprintf(stderr, "\narrow: %s\n", error.c_str());
                failedToStart = true;
                break;
            }
            ++running;
        }
        if (failedToStart && running == 0) break;
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) break;
        for (Player& p : players)
            if (p.pid == pid) {
                p.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                --running;
                ++done;
            }
        progress.Show(done, running, elapsed());
    }
    progress.End();
    const double wall = elapsed();

    std::vector<int> failed;
    for (const Player& p : players)
        if (p.exitCode != 0) failed.push_back(p.index);
    for (int index : failed)
        std::fprintf(stderr, "lab: player %d failed; see %s\n", index,
                     (LabPlayerDir(options.out, index) / "output.txt").c_str());

    LabReport::Settings settings;
    settings.players = options.players;
    settings.levels = options.levels;
    settings.skill = options.skill;
    settings.patience = options.patience;
    settings.minutes = options.minutes;
    settings.seed = options.seed.value_or(1);
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "ARROW_ADNET_", 12) == 0) settings.adnet.emplace_back(*e);
    std::sort(settings.adnet.begin(), settings.adnet.end());
    std::string error;
    auto report = LabReport::Build(options.out, settings, error);
    if (!report) {
        std::fprintf(stderr, "arrow: %s\n", error.c_str());
        return 1;
    }
    const fs::path json = options.out / "report.json", html = options.out / "report.html";
    std::ofstream(json) << report->dump(2) << "\n";
    std::ofstream(html) << LabPage::Html(*report);
    if (!fs::exists(json) || !fs::exists(html)) {
        std::fprintf(stderr, "arrow: can't write the report into %s\n", options.out.c_str());
        return 1;
    }
    std::fprintf(stderr,
                 "lab: %d players in %.1f s wall time (%.2f players a second, %.3f a second a "
                 "core over %u cores); report %s\n",
                 options.players, wall, options.players / wall, options.players / wall / cores,
                 cores, html.c_str());
    return failed.empty() && !failedToStart ? 0 : 1;
}

}  // namespace lab

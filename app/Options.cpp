#include "app/Options.h"

#include <cstdio>
#include <cstdlib>
#include <regex>

#include <CLI/CLI.hpp>
#include <unistd.h>

#include "app/ExitCodes.h"

namespace app {

std::optional<int> ParseOptions(int argc, char** argv, Options& out) {
    CLI::App cli{"arrow: a casual archery game. Press to draw the bow, release to shoot."};
    cli.set_version_flag("--version", "arrow " ARROW_VERSION);
    std::string size;
    cli.add_flag("--headless", out.headless,
                 "Run without a window (offscreen video, no sound device)");
    cli.add_option("--frames", out.frames, "With --headless: run this many frames, then exit")
        ->check(CLI::PositiveNumber);
    cli.add_option("--seconds", out.seconds,
                   "With --headless: run this many seconds of game time (60 frames a second)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--assets", out.assetsDir, "Folder of the game's assets");
    auto* dataDirOpt = cli.add_option(
        "--data-dir", out.dataDir,
        "Writable data folder (default $ARROW_DATA_DIR or ~/.local/share/<package>; a bot run "
        "without either uses a fresh folder below $TMPDIR, and names it); one instance at a time "
        "uses a folder");
    cli.add_option("--size", size, "Window or offscreen size, WIDTHxHEIGHT (default 1280x720)");
    cli.add_flag("--fullscreen", out.fullscreen, "Open the window full screen");
    int events = 20;
    auto* eventsOpt =
        cli.add_option("--events", events,
                       "Print the last N analytics events of the data folder (default "
                       "20) and exit")
            ->expected(0, 1)
            ->check(CLI::PositiveNumber);
    cli.add_option("--screenshot", out.screenshot,
                   "Write the last frame as a PNG to this path (with --frames or --seconds; "
                   "headless runs default to 600 frames)");
    cli.add_flag("--autoplay", out.autoplay,
                 "With --headless: a bot plays from the menu on, through pointer events, and "
                 "prints a JSON report; exit code 0 when every level was won");
    cli.add_option("--levels", out.levels, "With --autoplay or --lab: levels to win (default 30)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--seed", out.seed, "Seed of the game's and the bot's random numbers");
    cli.add_option("--report", out.report, "With --autoplay: write the JSON report to this file");
    cli.add_option("--shot", out.shot,
                   "With --screenshot: let the bot play to this state and capture it: menu, aim "
                   "(full draw), win, miss or defeat")
        ->check(CLI::IsMember({"menu", "aim", "win", "miss", "defeat"}));
    cli.add_option("--self-ad", out.selfAd,
                   "Open a self ad over the first screen: more, full, center, reward, banner or "
                   "rectangle")
        ->check(CLI::IsMember({"more", "full", "center", "reward", "banner", "rectangle"}));
    cli.add_flag("--inspector", out.inspector,
                 "Open the ad inspector (the developer overlay of the ad system; F2 toggles it)");
    cli.add_option("--inspector-page", out.inspectorPage,
                   "With --inspector: the page to open: overview, banner, banner2, interstitial, "
                   "rewarded, analytics or selfads (default interstitial)")
        ->check(CLI::IsMember(
            {"overview", "banner", "banner2", "interstitial", "rewarded", "analytics", "selfads"}));
    cli.add_option("--shot-level", out.shotLevel,
                   "With --shot: the level at which to take it; the bot wins the ones before")
        ->check(CLI::PositiveNumber);
    cli.add_option("--skill", out.skill,
                   "With --autoplay or --lab: play as a person whose aim and hold are drawn "
                   "around the solved shot, from 0 (a beginner) to 1 (exact); gives up after "
                   "misses (see --patience); --lab's default 0.5")
        ->check(CLI::Range(0.0, 1.0));
    cli.add_option("--patience", out.patience,
                   "With --skill: mean number of misses at one level before the player gives up "
                   "(default 8)")
        ->check(CLI::Range(1.0, 1000.0));
    cli.add_option("--minutes", out.minutes,
                   "With --autoplay or --lab: stop after this many minutes of game time")
        ->check(CLI::PositiveNumber);
    cli.add_flag("--lab", out.lab,
                 "Balance and ad-pacing lab: run --players simulated players (headless, in "
                 "parallel processes) over --levels levels at --skill, and write report.json "
                 "and report.html to --out; the sandbox's ARROW_ADNET_* settings apply");
    cli.add_option("--players", out.players, "With --lab: simulated players (default 10)")
        ->check(CLI::Range(1, 100000));
    cli.add_option("--jobs", out.jobs, "With --lab: players run at a time (default: the cores)")
        ->check(CLI::Range(1, 1024));
    cli.add_option("--out", out.out, "With --lab: folder of the report and the players' data");
    cli.add_option("--settle", out.settle,
                   "With --frames or --seconds: then keep running frames until no web request "
                   "is pending, for at most this many real seconds")
        ->check(CLI::NonNegativeNumber);
    cli.add_flag("--dev", out.dev,
                 "Start in the developer scene (SDK test buttons; D there or on the menu opens it "
                 "again)");
    cli.footer(
        "Test ads come from a sandbox ad network. Its fill model is set in settings.json in the "
        "data folder or by environment variables: ARROW_ADNET_FILL_RATE (0..1), "
        "ARROW_ADNET_LATENCY_SECONDS, ARROW_ADNET_ERROR (no_fill, network_error, internal_error), "
        "ARROW_ADNET_ERROR_MESSAGE, ARROW_ADNET_SHOW_FAILURE_RATE, ARROW_ADNET_EXPIRY_SECONDS, the "
        "same per format as ARROW_ADNET_<BANNER|INTERSTITIAL|REWARDED>_<KEY>, ARROW_ADNET_SEED, "
        "ARROW_ADNET_INIT_DELAY_SECONDS (or never) and ARROW_ADNET_REWARD_SECONDS.\n\n" +
        std::string(kExitCodesHelp));
    cli.add_flag("--render-every-frame", out.renderEveryFrame,
                 "With --headless: draw every frame (headless runs otherwise draw only the frames "
                 "a screenshot needs)");
    bool verbose = false, quiet = false;
    auto* verboseOpt = cli.add_flag("-v,--verbose", verbose,
                                    "Show the log's info lines on the terminal too (the log file "
                                    "in the data folder always has them)");
    cli.add_flag("-q,--quiet", quiet, "Show only errors on the terminal")->excludes(verboseOpt);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 numbers its errors by the check that found them (105, 109, 114, ...); a script
        // sees one code for every mistake on the command line.
        return cli.exit(e) == 0 ? kExitOk : kExitUsage;
    }
    if (eventsOpt->count() > 0) out.events = events;
    out.verbosity = verbose ? 1 : quiet ? -1 : 0;
    // An empty name would quietly mean the default folder, and with it another player's data.
    if (dataDirOpt->count() > 0 && out.dataDir.empty()) {
        std::fprintf(stderr, "--data-dir: the folder name is empty\n");
        return kExitUsage;
    }
    if (!size.empty()) {
        std::smatch m;
        std::regex re("^([0-9]{2,5})x([0-9]{2,5})$");
        if (!std::regex_match(size, m, re)) {
            std::fprintf(stderr, "--size: expected WIDTHxHEIGHT, for example 1280x720\n");
            return kExitUsage;
        }
        out.width = std::stoi(m[1]);
        out.height = std::stoi(m[2]);
    }
    if (out.lab) {
        if (out.out.empty()) {
            std::fprintf(stderr, "--lab: give --out DIR for the report\n");
            return kExitUsage;
        }
        if (out.autoplay || !out.shot.empty() || !out.screenshot.empty()) {
            std::fprintf(stderr,
                         "--lab runs its own players: no --autoplay, --shot or --screenshot\n");
            return kExitUsage;
        }
        if (!out.skill) out.skill = 0.5F;
        return std::nullopt;
    }
    if ((out.autoplay || !out.shot.empty()) && !out.headless) {
        std::fprintf(stderr, "--autoplay and --shot need --headless\n");
        return kExitUsage;
    }
    if (!out.shot.empty() && out.screenshot.empty()) {
        std::fprintf(stderr, "--shot: give --screenshot PATH\n");
        return kExitUsage;
    }
    if (!out.screenshot.empty() && !out.headless && !out.frames && !out.seconds) {
        std::fprintf(stderr, "--screenshot: give --frames or --seconds (or --headless)\n");
        return kExitUsage;
    }
    return std::nullopt;
}

std::filesystem::path FindAssetsDir(const std::filesystem::path& explicitDir, const char* argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Absolute, so that it reads the same from any working folder and its file:// addresses
    // have no host part ("fresh/assets" would make "fresh" the host).
    auto absolute = [&ec](const fs::path& p) {
        fs::path a = fs::absolute(p, ec);
        return ec ? p : a.lexically_normal();
    };
    if (!explicitDir.empty()) return absolute(explicitDir);
    if (const char* env = std::getenv("ARROW_ASSETS_DIR"); env && *env) return absolute(env);
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    // Installed: <prefix>/bin/arrow and <prefix>/share/arrow, wherever the prefix was moved.
    // In the build tree the build folder links to the source's assets.
    const fs::path bin = exe.parent_path();
    const fs::path installed = bin / "../share/arrow";
    for (const fs::path& candidate : {installed, bin / "assets", bin / "../assets"})
        if (fs::is_directory(candidate / "Resources", ec))
            return fs::weakly_canonical(candidate, ec);
    return installed.lexically_normal();
}

std::filesystem::path ExplicitDataDir(const std::filesystem::path& explicitDir) {
    if (!explicitDir.empty()) return explicitDir;
    if (const char* env = std::getenv("ARROW_DATA_DIR"); env && *env) return env;
    return {};
}

std::filesystem::path FindDataDir(const std::filesystem::path& explicitDir,
                                  const std::string& package, std::string& error) {
    if (auto given = ExplicitDataDir(explicitDir); !given.empty()) return given;
    // Relative values are ignored, as the base-directory rules say: they would put the player's
    // data in whatever folder the game was started from.
    auto usable = [](const char* value) {
        return value && *value && std::filesystem::path(value).is_absolute();
    };
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); usable(xdg))
        return std::filesystem::path(xdg) / package;
    if (const char* home = std::getenv("HOME"); usable(home))
        return std::filesystem::path(home) / ".local/share" / package;
    error =
        "no folder for the game's data: HOME is not set (or not an absolute path) and "
        "XDG_DATA_HOME names no absolute folder; set one of them, or give the folder with "
        "--data-dir or ARROW_DATA_DIR";
    return {};
}

}  // namespace app

/*
 * Turns the command line into an Options and finds the folders of the assets and the data.
 * ParseOptions declares the options to CLI11, sorts them into help groups, parses, and then checks
 * by hand which options go together; it returns an exit code when the program should end there and
 * nothing when the run may go on. The help is laid out here too: TerminalWidth sets the width,
 * HelpFormatter writes the options, and Columns and Wrap set the tabbed footer texts. Both folder
 * searches take a named folder first, then the environment, then a place they work out.
 */
#include "app/Options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>
#include <sys/ioctl.h>
#include <unistd.h>

#include "app/DevTools.h"
#include "app/ExitCodes.h"

namespace app {

namespace {

// The groups of options, in the order the help lists them.
constexpr const char* kPlay = "Play";
// Group names are matched by their text in make_help and handed out by the table in ParseOptions.
// An option whose group is none of these five does not appear in the help.
constexpr const char* kHeadless = "Headless and screenshots";
constexpr const char* kBot = "Bot and lab";
constexpr const char* kDeveloper = "Developer";
constexpr const char* kData = "Data and network";

// Each entry is one line, name and meaning split by a tab, for Columns to lay out. A blank line
// inside would cut the block in two, since make_help splits the footer there.
constexpr const char* kEnvironmentHelp =
    "Environment variables:\n"
    "  ARROW_DATA_DIR\tthe data folder, when --data-dir is not given\n"
    "  ARROW_ASSETS_DIR\tthe assets folder, when --assets is not given (else ../share/arrow "
    "beside the program's folder)\n"
    "  XDG_DATA_HOME, HOME\tthe data folder is $XDG_DATA_HOME/com.tallowby.arrow.tw, else "
    "$HOME/.local/share/com.tallowby.arrow.tw; relative values are ignored\n"
    "  TMPDIR\twhere a bot run without a named data folder makes a fresh one, and where a lab "
    "task makes its players' data folders\n"
    "  DISPLAY, WAYLAND_DISPLAY\twithout either the game runs headless\n"
    "  SDL_RENDER_DRIVER\tthe window's renderer (software, opengl, opengles2); unset, the "
    "graphics card's OpenGL, or SDL's software renderer where OpenGL draws in software\n"
    "  ARROW_LOOPBACK_ONLY\t1: no web request leaves this machine (tests)\n"
    "  ARROW_ADNET_*\tthe sandbox ad network's fill model (also settings.json in the data "
    "folder): ARROW_ADNET_FILL_RATE (0..1), ARROW_ADNET_LATENCY_SECONDS, ARROW_ADNET_ERROR "
    "(no_fill, network_error, internal_error), ARROW_ADNET_ERROR_MESSAGE, "
    "ARROW_ADNET_SHOW_FAILURE_RATE, ARROW_ADNET_EXPIRY_SECONDS, the same per format as "
    "ARROW_ADNET_<BANNER|INTERSTITIAL|REWARDED>_<KEY>, ARROW_ADNET_SEED, "
    "ARROW_ADNET_INIT_DELAY_SECONDS (or never) and ARROW_ADNET_REWARD_SECONDS\n"
    "  SLURM_CONF, PATH\t--lab --scheduler slurm runs sbatch and squeue as found there\n"
    "  ARROW_LAB_HOLD_AFTER\t<round>:<task>:<players>: that lab task stops after that many "
    "players and waits to be cancelled (tests of pre-emption)";

// Only the tab ends a name, so names may hold spaces and commas, as the entry for the two
// preference files does.
constexpr const char* kFilesHelp =
    "Files:\n"
    "  <assets>/\tread only: Resources/ (scenes, pictures, sounds, fonts) and "
    "StreamingAssets/appConfig.json, whose log switch also governs the SDK's lines\n"
    "  <data>/arrow.log\tthe log, every line (the terminal shows warnings and errors; see -v, "
    "-q); older ones as arrow.log.1 to .3\n"
    "  <data>/playerprefs.json, fileprefs.json\tprogress and preferences (the best level, the "
    "sound switch, the window's size, place and full screen)\n"
    "  <data>/settings.json\tthe sandbox ad network's settings, read when present\n"
    "  <data>/analytics.db\tthe analytics events (see --events)\n"
    "  <data>/instance.lock\theld while an instance plays in the folder\n"
    "  <data>/remote_config.json, RemoteSelfAdsXMLData\tthe last remote configuration and "
    "self-ads catalogue, and the pictures downloaded for them\n"
    "  <out>/lab.json, summaries/\t--lab: the lab's tasks and how they ended, one summary line "
    "per player; beside them logs/ (each task's output), report.json and report.html";

// The width the help is wrapped to: the terminal's, or $COLUMNS, else 80.
size_t TerminalWidth() {
    // Stands when the output is no terminal and COLUMNS is unset or empty. A terminal that reports
    // its width wins over COLUMNS.
    size_t width = 80;
    winsize ws{};
    if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0)
        width = ws.ws_col;
    else if (const char* columns = std::getenv("COLUMNS"); columns && *columns)
        width = std::strtoul(columns, nullptr, 10);
    // Text that is no number reads as 0, so COLUMNS=abc gives 40 and COLUMNS=500 gives 160. At the
    // floor of 40 the option column of 26 still leaves 14 characters for the descriptions.
    return std::clamp<size_t>(width, 40, 160);
}

// `text` in lines of at most `width` characters, words kept whole; the first line starts at
// column `first`, the others at `indent` (the caller has written the first line's lead).
std::string Wrap(std::string_view text, size_t width, size_t first, size_t indent) {
    // Fills lines greedily, a word at a time. Only spaces part words; a newline in the text would
    // be counted as part of a word and throw the column off.
    std::string out;
    // Counts what the caller already wrote on the line, so the first line wraps at the same right
    // edge as the others.
    size_t column = first;
    size_t at = 0;
    // True until a word stands on the current line. It keeps a space from leading the line, and it
    // lets a word longer than the whole line go out uncut instead of breaking again before it.
    bool lineStart = true;
    while (at < text.size()) {
        // Runs of spaces shrink to the single one written below.
        while (at < text.size() && text[at] == ' ')
            ++at;
        size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view word = text.substr(at, end - at);
        // Happens only when the text is empty or ends in spaces.
        if (word.empty()) break;
        // The 1 is the space before the word. At width 40 and column 30 a word of 9 still fits (30
        // + 1 + 9 = 40), and one of 10 moves to the next line.
        if (!lineStart && column + 1 + word.size() > width) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            lineStart = true;
        }
        if (!lineStart) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineStart = false;
        at = end;
    }
    return out;
}

// Lines of "  name<TAB>meaning" as two columns, the meaning wrapped beside the names; other
// lines (headings) as they are.
std::string Columns(std::string_view block, size_t width) {
    // Two passes: the lines are gathered first because the column depends on the longest name
    // among them. The views point into `block`, which must outlive them.
    std::vector<std::string_view> lines;
    // The `<=` keeps an empty last line, and an empty block counts as one empty line; `at` then
    // lands past the size and ends the loop.
    for (size_t at = 0; at <= block.size();) {
        size_t end = block.find('\n', at);
        if (end == std::string_view::npos) end = block.size();
        lines.push_back(block.substr(at, end - at));
        at = end + 1;
    }
    // Widest name plus a gap of two spaces.
    size_t column = 0;
    for (std::string_view line : lines)
        if (size_t tab = line.find('\t'); tab != std::string_view::npos)
            column = std::max(column, tab + 2);
    // One long name must not squeeze the meanings: the column is at most a third of the width and
    // at most 30. Width 40 caps it at 13, width 80 at 26, and from 90 on it is 30.
    column = std::min<size_t>(column, std::min<size_t>(30, width / 3));
    std::string out;
    for (std::string_view line : lines) {
        size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            out += std::string(line) + "\n";
            continue;
        }
        std::string_view name = line.substr(0, tab);
        out += name;
        size_t at = name.size();
        // The name needs two spaces after it. With the column at 26 a name of 24 characters, its
        // indent included, shares the line with its meaning; one of 25 stands alone and the
        // meaning starts below.
        if (at + 2 > column) {
            out += "\n";
            at = 0;
        }
        // Cannot wrap below zero: `at` is either 0 or at least two short of the column.
        out += std::string(column - at, ' ');
        out += Wrap(line.substr(tab + 1), width, column, column) + "\n";
    }
    return out;
}

// Replaces CLI11's layout of the help so that the groups keep a fixed order and the descriptions
// wrap to the given width. It is built with the width measured at the start of ParseOptions.
class HelpFormatter : public CLI::Formatter {
  public:
    explicit HelpFormatter(size_t width) : width_(width) { column_width(26); }

    // Writes description, usage, the option groups and the footer, in that order. Options with an
    // empty group, such as --lab-task, match none of the names and so stay hidden.
    std::string make_help(const CLI::App* app, std::string name,
                          CLI::AppFormatMode mode) const override {
        (void)mode;
        std::string out = Wrap(app->get_description(), width_, 0, 0) + "\n";
        out += make_usage(app, std::move(name));
        for (const char* group : {kPlay, kHeadless, kBot, kDeveloper, kData}) {
            std::vector<const CLI::Option*> opts =
                app->get_options([group](const CLI::Option* o) { return o->get_group() == group; });
            if (opts.empty()) continue;
            out += "\n" + std::string(group) + ":\n";
            for (const CLI::Option* o : opts)
                out += make_option(o, false);
        }
        // Paragraphs of the footer, each its own two columns.
        std::string footer = app->get_footer();
        // Each paragraph goes to Columns by itself, so a long name in one does not widen the
        // column of another. After the last one `at` lies past the end, which stops the loop.
        for (size_t at = 0; at < footer.size();) {
            size_t end = footer.find("\n\n", at);
            if (end == std::string::npos) end = footer.size();
            out += "\n" + Columns(std::string_view(footer).substr(at, end - at), width_);
            at = end + 2;
        }
        return out;
    }

    // Same rule as in Columns, but with the formatter's fixed column: at 26 a name of 12
    // characters is followed by 14 spaces, and one of 25 or more gets a line of its own.
    std::string make_option(const CLI::Option* opt, bool positional) const override {
        std::string name = "  " + make_option_name(opt, positional) + make_option_opts(opt);
        const size_t column = get_column_width();
        std::string out = name;
        size_t at = name.size();
        if (at + 2 > column) {
            out += "\n";
            at = 0;
        }
        out += std::string(column - at, ' ');
        return out + Wrap(make_option_desc(opt), width_, column, column) + "\n";
    }

  private:
    size_t width_;
};

}  // namespace

// CLI11 writes straight into `out` while it parses, so after an exit code `out` may be half filled
// and should not be used.
std::optional<int> ParseOptions(int argc, char** argv, Options& out) {
    CLI::App cli{"arrow: a casual archery game. Press to draw the bow, release to shoot."};
    cli.formatter(std::make_shared<HelpFormatter>(TerminalWidth()));
    cli.set_help_flag("-h,--help", "Print this help and exit")->group(kPlay);
    cli.set_version_flag("--version", "arrow " ARROW_VERSION)->group(kPlay);
    // Taken as text first; the pattern further down splits it into width and height.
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
    // A local, copied to `out` only when --events was given, so that its 20 does not look like a
    // request to print events.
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
    // These names must match StopOf in DevTools.cpp. One accepted only here would map to no stop
    // state, and RunBot would end in a report instead of a picture.
    cli.add_option("--shot", out.shot,
                   "With --screenshot: let the bot play to this state and capture it: menu, "
                   "records (BEST), achievements (RANK), aim (full draw), win, miss or defeat")
        ->check(CLI::IsMember({"menu", "records", "achievements", "aim", "win", "miss", "defeat"}))
        ->option_text("STATE");
    cli.add_option("--self-ad", out.selfAd,
                   "Open a self ad over the first screen: more, full, center, reward, banner or "
                   "rectangle")
        ->check(CLI::IsMember({"more", "full", "center", "reward", "banner", "rectangle"}))
        ->option_text("KIND");
    cli.add_flag("--inspector", out.inspector,
                 "Open the ad inspector (the developer overlay of the ad system; F2 toggles it)");
    // The same names as the table in OpenInspector; one known only here would open the overlay
    // without changing its page.
    cli.add_option("--inspector-page", out.inspectorPage,
                   "With --inspector: the page to open: overview, banner, banner2, interstitial, "
                   "rewarded, analytics or selfads (default interstitial)")
        ->check(CLI::IsMember(
            {"overview", "banner", "banner2", "interstitial", "rewarded", "analytics", "selfads"}))
        ->option_text("PAGE");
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
                 "tasks of several players a process, on this machine or as a Slurm job array) "
                 "over --levels levels at --skill, and write report.json and report.html to "
                 "--out; the sandbox's ARROW_ADNET_* settings apply");
    cli.add_option("--players", out.players, "With --lab: simulated players (default 10)")
        ->check(CLI::Range(1, 100000000));
    cli.add_option("--jobs", out.jobs,
                   "With --lab on this machine: tasks run at a time (default: the cores)")
        ->check(CLI::Range(1, 1024));
    cli.add_option("--out", out.out,
                   "With --lab: folder of the report and the players' summaries (shared by "
                   "every node with --scheduler slurm)");
    cli.add_option("--scheduler", out.scheduler,
                   "With --lab: where the players run: local (this machine, default) or slurm "
                   "(one Slurm job array; sbatch and squeue on the PATH)")
        ->check(CLI::IsMember({"local", "slurm"}));
    cli.add_option("--partition", out.partition,
                   "With --lab --scheduler slurm: the partition (default: the cluster's)");
    cli.add_option("--tasks", out.tasks,
                   "With --lab: tasks the players are split into, each a contiguous range "
                   "played one after another in one process (default: local 4 per job, slurm "
                   "one per 200 players, at most 1000)")
        ->check(CLI::Range(1, 100000));
    cli.add_option("--resume", out.resume,
                   "Play only the players of the lab in DIR whose summaries are missing (failed "
                   "or pre-empted tasks), with its settings, and write its report again");
    // The three internal options get an empty group at once, which keeps them out of the help, and
    // so they are absent from the table of groups below.
    auto* labTaskOpt =
        cli.add_option("--lab-task", out.labTask, "Internal: play one task of the lab in DIR");
    labTaskOpt->group("");
    cli.add_option("--lab-round", out.labRound, "Internal: the round of --lab-task")->group("");
    cli.add_option("--lab-task-index", out.labTaskIndex,
                   "Internal: the task of --lab-task (default: $SLURM_ARRAY_TASK_ID)")
        ->group("");
    cli.add_option("--settle", out.settle,
                   "With --frames or --seconds: then keep running frames until no web request "
                   "is pending, for at most this many real seconds")
        ->check(CLI::NonNegativeNumber);
    cli.add_flag("--dev", out.dev,
                 "Start in the developer scene (SDK test buttons; D there or on the menu opens it "
                 "again)");
    // The blank lines between the texts are what make_help cuts the footer at.
    cli.footer(std::string(kEnvironmentHelp) + "\n\n" + kFilesHelp + "\n\n" + kExitCodesHelp);
    cli.add_flag("--render-every-frame", out.renderEveryFrame,
                 "With --headless: draw every frame (headless runs otherwise draw only the frames "
                 "a screenshot needs)");
    bool verbose = false, quiet = false;
    cli.add_flag("-v,--verbose", verbose,
                 "Show the log's info lines on the terminal too (the log file "
                 "in the data folder always has them)");
    cli.add_flag("-q,--quiet", quiet, "Show only errors on the terminal");
    // A new option needs an entry here as well; without one it keeps CLI11's default group and is
    // still parsed, but the help does not show it.
    const std::pair<const char*, std::vector<const char*>> groups[] = {
        {kPlay, {"--fullscreen", "--size", "--verbose", "--quiet"}},
        {kHeadless,
         {"--headless", "--frames", "--seconds", "--screenshot", "--shot", "--shot-level",
          "--self-ad", "--settle", "--render-every-frame"}},
        {kBot,
         {"--autoplay", "--levels", "--seed", "--report", "--skill", "--patience", "--minutes",
          "--lab", "--players", "--jobs", "--out", "--scheduler", "--partition", "--tasks",
          "--resume"}},
        {kDeveloper, {"--dev", "--inspector", "--inspector-page"}},
        {kData, {"--assets", "--data-dir", "--events"}},
    };
    // Has to follow the declarations: get_option throws for a name it does not know. This stands
    // outside the try below, so a misspelled entry would fail at every start, not just for --help.
    for (const auto& [group, names] : groups)
        for (const char* name : names)
            cli.get_option(name)->group(group);
    try {
        // CLI11 throws for --help and --version too. cli.exit prints their text and returns 0,
        // which is how they end as kExitOk while real mistakes become kExitUsage.
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 numbers its errors by the check that found them (105, 109, 114, ...); a script
        // sees one code for every mistake on the command line.
        return cli.exit(e) == 0 ? kExitOk : kExitUsage;
    }
    // count() tells a given option from an absent one, which the value 20 alone could not.
    if (eventsOpt->count() > 0) out.events = events;
    if (verbose && quiet) {
        std::fprintf(stderr, "--verbose and --quiet: give one of them\n");
        return kExitUsage;
    }
    // One number for both flags: 1 for verbose, -1 for quiet, 0 for neither. RunLabTask hands it
    // on to its players.
    out.verbosity = verbose ? 1 : quiet ? -1 : 0;
    // An empty name would quietly mean the default folder, and with it another player's data.
    if (dataDirOpt->count() > 0 && out.dataDir.empty()) {
        std::fprintf(stderr, "--data-dir: the folder name is empty\n");
        return kExitUsage;
    }
    if (!size.empty()) {
        std::smatch m;
        // The whole text has to match, with a small x and two to five digits a side: 1280x720
        // passes, 5x5 and 1280X720 do not. Five digits at most also keep stoi in range.
        std::regex re("^([0-9]{2,5})x([0-9]{2,5})$");
        if (!std::regex_match(size, m, re)) {
            std::fprintf(stderr, "--size: expected WIDTHxHEIGHT, for example 1280x720\n");
            return kExitUsage;
        }
        out.width = std::stoi(m[1]);
        out.height = std::stoi(m[2]);
        // Tells a size that was asked for from the default one, even when the numbers are equal.
        out.sizeGiven = true;
    }
    // Comes before the checks on combinations, so a person whose build lacks a tool is told that
    // first and not sent to add --headless or --out for nothing.
    if (RefuseLeftOutTools(out)) return kExitUsage;
    // A lab task skips the checks below; RunLabTask sets up each player's options itself.
    if (!out.labTask.empty()) return std::nullopt;
    // Must stand before the lab block: it sets the folder that block insists on, and then a
    // resumed lab passes through the same checks as a new one.
    if (!out.resume.empty()) {
        // Compares the names as written, not the folders: --resume D --out D passes, --resume D
        // --out ./D is refused.
        if (!out.out.empty() && out.out != out.resume) {
            std::fprintf(stderr, "--resume DIR writes its report into DIR: no other --out\n");
            return kExitUsage;
        }
        out.lab = true;
        out.out = out.resume;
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
        // An absent skill would mean the exact bot, not a person, so a lab gets the middle of the
        // range.
        if (!out.skill) out.skill = 0.5F;
        // Leaves before the --headless rule below: the lab's command line need not say it, as
        // RunLabTask makes every player headless.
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
    // With a window there is no default length, so without --frames or --seconds there would be no
    // last frame to capture. Headless runs have one, as the help says.
    if (!out.screenshot.empty() && !out.headless && !out.frames && !out.seconds) {
        std::fprintf(stderr, "--screenshot: give --frames or --seconds (or --headless)\n");
        return kExitUsage;
    }
    return std::nullopt;
}

// A folder named by option or environment is returned without a look at whether it exists; only
// the places beside the program are tested.
std::filesystem::path FindAssetsDir(const std::filesystem::path& explicitDir, const char* argv0) {
    namespace fs = std::filesystem;
    // Passed to the filesystem calls that touch the system, so that they report failure here
    // instead of throwing.
    std::error_code ec;
    // Absolute, so that it reads the same from any working folder and its file:// addresses
    // have no host part ("fresh/assets" would make "fresh" the host).
    auto absolute = [&ec](const fs::path& p) {
        // Run from /home/p, "game/../assets" becomes /home/p/assets. The normal form is worked out
        // from the text alone, without following links; if the working folder cannot be read, the
        // path stays as given.
        fs::path a = fs::absolute(p, ec);
        return ec ? p : a.lexically_normal();
    };
    if (!explicitDir.empty()) return absolute(explicitDir);
    if (const char* env = std::getenv("ARROW_ASSETS_DIR"); env && *env) return absolute(env);
    // The link names the running program itself, even when it was found on the PATH and argv[0] is
    // a bare name. argv[0], read against the working folder, is only the fallback.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    // Installed: <prefix>/bin/arrow and <prefix>/share/arrow, wherever the prefix was moved.
    // In the build tree the build folder links to the source's assets.
    const fs::path bin = exe.parent_path();
    const fs::path installed = bin / "../share/arrow";
    // The first candidate with a Resources folder wins, so an installed tree comes before the
    // build tree. The path returned has its links and ".." resolved.
    for (const fs::path& candidate : {installed, bin / "assets", bin / "../assets"})
        if (fs::is_directory(candidate / "Resources", ec))
            return fs::weakly_canonical(candidate, ec);
    // Nothing was found: the installed place is returned all the same, so the caller must still
    // check it. For /opt/arrow/bin/arrow it is /opt/arrow/share/arrow.
    return installed.lexically_normal();
}

// An empty result means that nobody named a folder. A relative path is accepted here and returned
// as given, unlike the values of XDG_DATA_HOME and HOME in FindDataDir.
std::filesystem::path ExplicitDataDir(const std::filesystem::path& explicitDir) {
    if (!explicitDir.empty()) return explicitDir;
    if (const char* env = std::getenv("ARROW_DATA_DIR"); env && *env) return env;
    return {};
}

// `error` is written only when the result is empty, so callers should test the path and not the
// text.
std::filesystem::path FindDataDir(const std::filesystem::path& explicitDir,
                                  const std::string& package, std::string& error) {
    if (auto given = ExplicitDataDir(explicitDir); !given.empty()) return given;
    // Relative values are ignored, as the base-directory rules say: they would put the player's
    // data in whatever folder the game was started from.
    auto usable = [](const char* value) {
        // The null test must come first: getenv returns null for an unset variable, and a path
        // cannot be built from that.
        return value && *value && std::filesystem::path(value).is_absolute();
    };
    // XDG_DATA_HOME goes before HOME, but a relative value falls through: with XDG_DATA_HOME=data
    // and HOME=/home/p the result is /home/p/.local/share/ and the package name.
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

// [App][Process] the arrow executable as a process: its exit codes, its signals, a reader of its
// output that goes away, and the data folder its bot plays in.
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/PrefStore.h"
#include "game/GameMgr.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Env = std::map<std::string, std::optional<std::string>>;  // set, or unset (nullopt)

// Starts arrow with `args`, the environment changed by `env`, and its standard output and error
// on `out` and `err` (-1: /dev/null). Signals start as a fresh process's would, whatever the
// test runner ignores or blocks.
pid_t Start(const std::vector<std::string>& args, const Env& env, int out = -1, int err = -1) {
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string var = *e;
        if (!env.contains(var.substr(0, var.find('=')))) vars.push_back(var);
    }
    vars.emplace_back("SDL_VIDEODRIVER=offscreen");
    vars.emplace_back("SDL_AUDIODRIVER=dummy");
    for (const auto& [name, value] : env)
        if (value) vars.push_back(name + "=" + *value);
    std::vector<std::string> argv = {ARROW_EXECUTABLE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp, envp;
    for (auto& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto& v : vars)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int devnull = ::open("/dev/null", O_RDWR);
    posix_spawn_file_actions_adddup2(&actions, devnull, 0);
    posix_spawn_file_actions_adddup2(&actions, out >= 0 ? out : devnull, 1);
    posix_spawn_file_actions_adddup2(&actions, err >= 0 ? err : devnull, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int sig : {SIGHUP, SIGINT, SIGTERM, SIGPIPE})
        sigaddset(&defaults, sig);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argp[0], &actions, &attr, argp.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    ::close(devnull);
    EXPECT_EQ(rc, 0) << "can't start " << ARROW_EXECUTABLE;
    return rc == 0 ? pid : -1;
}

// How a process ended, as a shell tells it: its exit code, or 128 + the signal that ended it.
int Wait(pid_t pid) {
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Finished {
    int code = -1;
    std::string out, err;
};

// Runs arrow to its end with its output in files below `dir`.
Finished RunArrow(const testsupport::TempDir& dir, const std::vector<std::string>& args,
                  const Env& env = {}) {
    static int runs = 0;
    const std::string name = "run" + std::to_string(++runs);
    const fs::path outFile = dir.path() / (name + ".out"), errFile = dir.path() / (name + ".err");
    int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Finished f;
    f.code = Wait(Start(args, env, out, err));
    ::close(out);
    ::close(err);
    f.out = dir.Read(name + ".out");
    f.err = dir.Read(name + ".err");
    return f;
}

int StoredRecord(const fs::path& data) {
    return engine::PrefStore(data / "fileprefs.json", true).GetInt(GameMgr::STR_LEVELMAX, 0);
}

// Every file below `folder` (none when it does not exist).
std::set<std::string> FilesBelow(const fs::path& folder) {
    std::set<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        out.insert(it->path().string());
    return out;
}

TEST(Process, EveryUsageErrorExitsWithTwoAndSaysWhy) {
    testsupport::TempDir dir;
    const std::vector<std::vector<std::string>> mistakes = {
        {"--no-such-option"},
        {"--headless", "stray"},
        {"--frames"},
        {"--frames", "0"},
        {"--frames", "many"},
        {"--events", "0"},
        {"--skill", "2"},
        {"--shot", "sideways", "--headless", "--screenshot", "x.png"},
        {"--size", "big"},
        {"--data-dir", ""},
        {"--autoplay"},
        {"--headless", "--shot", "menu"},
        {"--lab", "--players", "2"},
        {"-v", "-q"},
    };
    for (const auto& args : mistakes) {
        Finished f = RunArrow(dir, args);
        EXPECT_EQ(f.code, 2) << testing::PrintToString(args) << "\n" << f.err;
        EXPECT_FALSE(f.err.empty()) << testing::PrintToString(args);
    }
}

// The help: every option once, in its group, the groups in order, then the environment, the
// files and the exit codes, wrapped to the terminal's width (here $COLUMNS, as without a tty).
TEST(Process, HelpGroupsEveryOptionWrapsToTheTerminalAndListsEveryExitCode) {
    testsupport::TempDir dir;
    for (int columns : {60, 100}) {
        SCOPED_TRACE(columns);
        Finished f = RunArrow(dir, {"--help"}, {{"COLUMNS", std::to_string(columns)}});
        EXPECT_EQ(f.code, 0);
        size_t at = 0;
        for (const char* heading :
             {"\nPlay:\n", "\nHeadless and screenshots:\n", "\nBot and lab:\n", "\nDeveloper:\n",
              "\nData and network:\n", "\nEnvironment variables:\n", "\nFiles:\n",
              "\nExit codes:\n"}) {
            size_t found = f.out.find(heading, at);
            EXPECT_NE(found, std::string::npos) << heading << "\n" << f.out;
            if (found != std::string::npos) at = found;
        }
        for (const char* line : {"\n  0  done", "\n  1  the run failed", "\n  2  a usage error",
                                 "\n  3  the data folder is in use by another",
                                 "\n  4  the assets folder is missing", "\n  5  no data folder"})
            EXPECT_NE(f.out.find(line), std::string::npos) << line << "\n" << f.out;
        for (const char* option : {"--help",
                                   "--version",
                                   "--verbose",
                                   "--quiet",
                                   "--fullscreen",
                                   "--size",
                                   "--headless",
                                   "--frames",
                                   "--seconds",
                                   "--screenshot",
                                   "--shot",
                                   "--shot-level",
                                   "--self-ad",
                                   "--settle",
                                   "--render-every-frame",
                                   "--autoplay",
                                   "--levels",
                                   "--seed",
                                   "--report",
                                   "--skill",
                                   "--patience",
                                   "--minutes",
                                   "--lab",
                                   "--players",
                                   "--jobs",
                                   "--out",
                                   "--dev",
                                   "--inspector",
                                   "--inspector-page",
                                   "--assets",
                                   "--data-dir",
                                   "--events"})
            EXPECT_TRUE(std::regex_search(
                f.out, std::regex("\n  (-[a-z],)?" + std::string(option) + "[ \n]")))
                << option;
        // The lab's scheduling and resuming.
        for (const char* option : {"--scheduler", "--partition", "--tasks", "--resume"})
            EXPECT_TRUE(
                std::regex_search(f.out, std::regex("\n  " + std::string(option) + "[ \n]")))
                << option;
        std::istringstream lines(f.out);
        // Only a word longer than the room beside the names (a path) may stand out.
        for (std::string line; std::getline(lines, line);)
            if (line.find(' ', line.find_first_not_of(' ')) != std::string::npos) {
                EXPECT_LE(line.size(), static_cast<size_t>(columns)) << line;
            }
    }
}

TEST(Process, MissingAssetsAreRefusedWithTheFolderNamed) {
    testsupport::TempDir dir;
    const fs::path nowhere = dir.path() / "nowhere";
    const fs::path bare = dir.path() / "bare";  // a folder, but not of assets
    const fs::path noScene = dir.path() / "no-scene";
    fs::create_directories(bare);
    fs::create_directories(noScene / "Resources");
    struct Case {
        std::vector<std::string> args;
        Env env;
        fs::path named;
        bool refusedBeforeStart;  // nothing is written to the data folder
    };
    const std::vector<Case> cases = {
        {{"--assets", nowhere.string()}, {}, nowhere, true},
        {{}, {{"ARROW_ASSETS_DIR", nowhere.string()}}, nowhere, true},
        {{"--assets", bare.string()}, {}, bare, true},
        {{"--assets", noScene.string()}, {}, noScene, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path data = dir.path() / ("data" + std::to_string(++n));
        std::vector<std::string> args = {"--headless", "--frames", "5", "--data-dir",
                                         data.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Finished f = RunArrow(dir, args, c.env);
        EXPECT_EQ(f.code, 4) << c.named << "\n" << f.err;
        EXPECT_NE(f.err.find(c.named.string()), std::string::npos) << f.err;
        if (c.refusedBeforeStart) {
            EXPECT_TRUE(FilesBelow(data).empty()) << c.named;
        }
    }
}

// `arrow 2>&1 | head`, with a reader that is gone before the first line: the game plays to its
// end, saves, and says by its exit code that its report was lost.
TEST(Process, AReaderThatGoesAwayEndsNeitherTheGameNorItsSaves) {
    testsupport::TempDir dir;
    const fs::path data = dir.path() / "data";
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    pid_t pid = Start(
        {"--headless", "--autoplay", "--levels", "3", "--seed", "3", "--data-dir", data.string()},
        {}, fds[1], fds[1]);
    ::close(fds[1]);
    EXPECT_EQ(Wait(pid), 1) << "not ended by SIGPIPE (141), and the lost report is a failure";
    EXPECT_EQ(StoredRecord(data), 2) << "three levels won";
    EXPECT_TRUE(engine::PrefStore(data / "playerprefs.json", false).HasKey("HintDone"));
    EXPECT_FALSE(fs::exists(data / "analytics.db-wal")) << "the event store was closed";
}

// Reads `file` until it holds `line`, while `pid` runs (a minute at most, for a broken build).
bool WaitForLine(const fs::path& file, const std::string& line, pid_t pid) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < giveUp) {
        std::error_code ec;
        if (fs::exists(file, ec)) {
            std::ifstream in(file);
            std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
            if (text.find(line) != std::string::npos) return true;
        }
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A closed terminal (SIGHUP) ends the game the way SIGTERM and Ctrl-C do: the frames stop, the
// preferences are saved and the event store is closed (its write-ahead log folded in).
TEST(Process, HangUpTerminateAndInterruptEndTheGameWithEverythingSaved) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        testsupport::TempDir dir;
        const fs::path data = dir.path() / "data";
        // Game time for ever: only the signal ends the run.
        pid_t pid = Start({"--headless", "--seconds", "1e9", "--data-dir", data.string()}, {});
        // Logged once the first start's flag is set (not yet saved) and the store holds events.
        if (!WaitForLine(data / "arrow.log", "Firebase Event: InitSDK_InitSDKFirst", pid)) {
            ::kill(pid, SIGKILL);
            Wait(pid);
            ADD_FAILURE() << "the game did not start";
            continue;
        }
        ::kill(pid, sig);
        EXPECT_EQ(Wait(pid), 0);
        EXPECT_TRUE(engine::PrefStore(data / "playerprefs.json", false).HasKey("InitSDKFirst"))
            << "the preferences were saved";
        EXPECT_FALSE(fs::exists(data / "analytics.db-wal")) << "the event store was closed";
        std::ifstream log(data / "arrow.log");
        std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("real time per frame"), std::string::npos) << "the run's last line";
    }
}

// The bot answers the consent dialog, raises the record and uses up the first-play flags, so it
// plays in a fresh folder of its own unless a data folder is named; it says which.
TEST(Process, TheBotPlaysInTheDefaultDataFolderOnlyWhenItIsNamed) {
    testsupport::TempDir dir;
    const fs::path home = dir.path() / "home", xdg = dir.path() / "xdg", tmp = dir.path() / "tmp";
    fs::create_directories(home);
    fs::create_directories(tmp);
    Env env = {{"HOME", home.string()},   {"XDG_DATA_HOME", xdg.string()},
               {"TMPDIR", tmp.string()},  {"ARROW_DATA_DIR", std::nullopt},
               {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
    const std::regex said("a fresh data folder, (\\S+) ");
    struct BotRun {
        std::vector<std::string> args;
        bool winsThreeLevels;
    };
    const std::vector<BotRun> runs = {
        {{}, true},  // plain `arrow` with no display: the demo
        {{"--headless"}, true},
        {{"--headless", "--autoplay", "--levels", "3", "--report",
          (dir.path() / "r.json").string()},
         true},
        {{"--headless", "--shot", "menu", "--screenshot", (dir.path() / "menu.png").string()},
         false},
    };
    std::set<std::string> used;
    for (const auto& [args, winsThreeLevels] : runs) {
        SCOPED_TRACE(testing::PrintToString(args));
        Finished f = RunArrow(dir, args, env);
        EXPECT_EQ(f.code, 0) << f.err;
        EXPECT_EQ(FilesBelow(xdg), std::set<std::string>{});
        EXPECT_EQ(FilesBelow(home), std::set<std::string>{});
        std::smatch m;
        ASSERT_TRUE(std::regex_search(f.err, m, said)) << f.err;
        const fs::path folder = m[1].str();
        EXPECT_EQ(folder.parent_path(), tmp);
        EXPECT_TRUE(fs::exists(folder / "arrow.log"));
        if (winsThreeLevels) {
            EXPECT_EQ(StoredRecord(folder), 2) << "the bot played there";
        }
        used.insert(folder.string());
    }
    EXPECT_EQ(used.size(), runs.size()) << "a fresh folder each time";

    // Named, the folder is used, whichever way it is named.
    const fs::path named = dir.path() / "named";
    env["ARROW_DATA_DIR"] = named.string();
    Finished f = RunArrow(dir, {"--headless", "--autoplay", "--levels", "3"}, env);
    EXPECT_EQ(f.code, 0) << f.err;
    EXPECT_EQ(f.err.find("a fresh data folder"), std::string::npos) << f.err;
    EXPECT_EQ(StoredRecord(named), 2);
    EXPECT_EQ(FilesBelow(xdg), std::set<std::string>{});
}

// The data folder follows the base-directory rules: XDG_DATA_HOME, else HOME/.local/share, each
// only when absolute (a relative one would write into the working folder); with neither the game
// refuses to start, says why, and writes nothing.
TEST(Process, TheDataFolderIsFoundByTheBaseDirectoryRules) {
    testsupport::TempDir dir;
    const fs::path home = dir.path() / "home", xdg = dir.path() / "xdg";
    const std::string pkg = "com.tallowby.arrow.tw";
    // Relative names, unique to this test, looked for in the working folder afterwards.
    const std::string relative = "relative-" + dir.path().filename().string();
    struct Case {
        std::optional<std::string> home, xdg;
        fs::path expected;  // empty: refused
    };
    const std::vector<Case> cases = {
        {home.string(), xdg.string(), xdg / pkg},
        {home.string(), std::nullopt, home / ".local/share" / pkg},
        {home.string(), "", home / ".local/share" / pkg},
        {home.string(), relative, home / ".local/share" / pkg},
        {std::nullopt, xdg.string(), xdg / pkg},
        {std::nullopt, std::nullopt, {}},
        {"", relative, {}},
        {relative, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.home) + " " + testing::PrintToString(c.xdg));
        fs::remove_all(home);
        fs::remove_all(xdg);
        Env env = {{"HOME", c.home},
                   {"XDG_DATA_HOME", c.xdg},
                   {"ARROW_DATA_DIR", std::nullopt},
                   {"DISPLAY", std::nullopt},
                   {"WAYLAND_DISPLAY", std::nullopt}};
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--headless", "--frames", "5"},
              std::vector<std::string>{"--events", "3"}}) {
            Finished f = RunArrow(dir, args, env);
            if (c.expected.empty()) {
                EXPECT_EQ(f.code, 5) << f.err;
                EXPECT_NE(f.err.find("no folder for the game's data"), std::string::npos) << f.err;
                EXPECT_EQ(FilesBelow(home), std::set<std::string>{});
                EXPECT_EQ(FilesBelow(xdg), std::set<std::string>{});
            } else if (args[0] == "--headless") {
                EXPECT_EQ(f.code, 0) << f.err;
                EXPECT_TRUE(fs::exists(c.expected / "arrow.log")) << c.expected;
            }
            EXPECT_FALSE(fs::exists(relative)) << "written into the working folder";
            EXPECT_FALSE(fs::exists(".local")) << "written into the working folder";
        }
    }
}

// The terminal shows warnings and errors (-q: errors, -v: everything); the log file always keeps
// every line, the first of them naming the version that wrote it.
TEST(Process, TheTerminalShowsWhatTheChosenVerbosityAsksAndTheLogFileEverything) {
    testsupport::TempDir dir;
    // A first start warns (no saved self-ads catalogue) and logs an error (no network).
    struct Case {
        std::vector<std::string> flags;
        bool info, warnings;
    };
    const std::vector<Case> cases = {{{}, false, true},
                                     {{"-v"}, true, true},
                                     {{"--verbose"}, true, true},
                                     {{"-q"}, false, false},
                                     {{"--quiet"}, false, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.flags));
        const fs::path data = dir.path() / ("data" + std::to_string(++n));
        std::vector<std::string> args = {"--headless", "--frames", "5", "--data-dir",
                                         data.string()};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        Finished f = RunArrow(dir, args);
        EXPECT_EQ(f.code, 0) << f.err;
        EXPECT_EQ(f.err.find(" I arrow: assets ") != std::string::npos, c.info) << f.err;
        EXPECT_EQ(f.err.find(" W SelfAds: ") != std::string::npos, c.warnings) << f.err;
        EXPECT_NE(f.err.find(" E "), std::string::npos) << f.err;
        std::ifstream log(data / "arrow.log");
        std::string first, all((std::istreambuf_iterator<char>(log)), {});
        first = all.substr(0, all.find('\n'));
        EXPECT_TRUE(first.ends_with(" I Arrow " ARROW_VERSION)) << first;
        for (const char* line : {" I arrow: assets ", " W SelfAds: ", " E "})
            EXPECT_NE(all.find(line), std::string::npos) << line;
    }
    Finished version = RunArrow(dir, {"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "arrow " ARROW_VERSION "\n");
}

}  // namespace

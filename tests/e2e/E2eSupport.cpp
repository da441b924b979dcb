/*
 * Runs the development server and the game as child processes and reads back what they leave on
 * disk. Both are started through Spawn and reaped through Wait, so a failed start and a crash each
 * reach the test as a plain number. ServedFolder ties the steps together: data folder, server,
 * shortened settings, after which RunGame and StoredEvents work on that same folder.
 */
#include "tests/e2e/E2eSupport.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Starts `args`; its stdout goes to `stdoutFd` (or nowhere), its stderr nowhere.
pid_t Spawn(const std::vector<std::string>& args, int stdoutFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int devnull = ::open("/dev/null", O_WRONLY);
    posix_spawn_file_actions_adddup2(&actions, stdoutFd >= 0 ? stdoutFd : devnull, 1);
    posix_spawn_file_actions_adddup2(&actions, devnull, 2);
    // These pointers borrow the strings of `args`, which outlive the call. posix_spawn does not
    // search PATH, so the first string has to be a path to the executable.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(devnull);
    return rc == 0 ? pid : -1;
}

// Also takes the -1 of a failed Spawn and hands it on. A child killed by a signal gives 128 plus
// its number: SIGSEGV (11) becomes 139, so a crash can't pass for exit code 0.
int Wait(pid_t pid) {
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

DevServerProcess::DevServerProcess(std::vector<std::string> extra, const fs::path& settings) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    std::vector<std::string> args = {DEVSERVER_EXE, "--settings", settings.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    // The parent's write end is closed straight after, so that a server that dies early ends the
    // read loop with end of file.
    pid_ = Spawn(args, fds[1]);
    ::close(fds[1]);
    std::string line;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
        line += c;
    // Kept open until Stop: a server printing again to a pipe without a reader would get SIGPIPE.
    out_ = fds[0];
    std::smatch m;
    if (std::regex_search(line, m, std::regex("http://127\\.0\\.0\\.1:([0-9]+)")))
        port_ = std::stoi(m[1]);
}

DevServerProcess::~DevServerProcess() {
    Stop();
}

void DevServerProcess::Stop() {
    // Resetting both members makes a second call do nothing, so a test may stop the server before
    // the destructor does.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        Wait(pid_);
        pid_ = -1;
    }
    if (out_ >= 0) ::close(out_);
    out_ = -1;
}

GameRun RunGame(const fs::path& data, std::vector<std::string> extra, double settleSeconds) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<std::string> args = {
        ARROW_EXE,  "--headless", "--data-dir", data.string(),
        "--frames", "120",        "--settle",   std::to_string(settleSeconds)};
    args.insert(args.end(), extra.begin(), extra.end());
    GameRun run;
    run.exitCode = Wait(Spawn(args, -1));
    run.log = ReadText(data / "arrow.log");
    // The last run's line: the log of a data folder grows over its runs.
    const std::regex times("arrow: [0-9]+ frames, real time per frame[^\n]*");
    std::string last;
    for (auto it = std::sregex_iterator(run.log.begin(), run.log.end(), times);
         it != std::sregex_iterator(); ++it)
        last = it->str();
    if (!last.empty()) std::cout << "    " << last << std::endl;
    return run;
}

void AddTestSettings(const fs::path& settingsFile) {
    json s = json::parse(ReadText(settingsFile));
    s["legacy_wl_timeout_seconds"] = 1.0;
    s["remoteconfig_timeout_seconds"] = 1.0;
    s["remoteconfig_minimum_fetch_interval_seconds"] = 0;
    s["analytics_upload_interval_seconds"] = 0.5;
    std::ofstream(settingsFile) << s.dump(2);
}

ServedFolder::ServedFolder(std::vector<std::string> serverArgs)
    : data((fs::create_directories(dir.path() / "data"), dir.path() / "data")),
      server(std::move(serverArgs), data / "settings.json") {
    // Without a port there may be no settings file, and parsing empty text would throw before the
    // test can report the failed start.
    if (server.port() > 0) AddTestSettings(data / "settings.json");
}

std::vector<std::string> StoredEvents(const fs::path& data) {
    // Beside the data folder, so the listing never mixes with the game's own files.
    fs::path listing = data.parent_path() / "events.txt";
    int fd = ::open(listing.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Wait(Spawn({ARROW_EXE, "--events", "100000", "--data-dir", data.string()}, fd));
    ::close(fd);
    std::vector<std::string> names;
    std::istringstream lines(ReadText(listing));
    std::string line;
    std::getline(lines, line);  // the heading
    // "<date> <time>  session <id>  <name>[  (uploaded)]"
    const std::regex row(R"(session \S+\s+(\S+))");
    // "session 4  InitSDK  (uploaded)" yields "InitSDK"; lines of another shape are skipped.
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_search(line, m, row)) names.push_back(m[1]);
    }
    return names;
}

}  // namespace e2e

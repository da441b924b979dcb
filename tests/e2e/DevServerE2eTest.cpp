// [E2E][Legacy][DevServer] the game started headless against the development server through its
// settings: the cross-promotion catalogue cached, drawn and used from the cache, and every fault
// mode of the server on every HTTP path taken without a crash and with the fall-back.
// Frame times are measured by the game and printed here; nothing is asserted on them.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/render/Texture.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

pid_t Spawn(const std::vector<std::string>& args, int stdoutFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    int devnull = ::open("/dev/null", O_WRONLY);
    posix_spawn_file_actions_adddup2(&actions, devnull, 2);
    if (stdoutFd < 0) posix_spawn_file_actions_adddup2(&actions, devnull, 1);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(devnull);
    return rc == 0 ? pid : -1;
}

// The development server as a child process; its address is read from its first line.
class DevServerProcess {
  public:
    explicit DevServerProcess(std::vector<std::string> extra, const fs::path& settings) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        std::vector<std::string> args = {DEVSERVER_EXE, "--settings", settings.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        pid_ = Spawn(args, fds[1]);
        ::close(fds[1]);
        std::string line;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            line += c;
        out_ = fds[0];
        std::smatch m;
        if (std::regex_search(line, m, std::regex("http://127\\.0\\.0\\.1:([0-9]+)")))
            port_ = std::stoi(m[1]);
    }
    ~DevServerProcess() { Stop(); }
    int port() const { return port_; }
    void Stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        if (out_ >= 0) ::close(out_);
        out_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = 0;
};

struct GameRun {
    int exitCode = -1;
    std::string log;
};

// The game headless on `data` (its settings.json already written), then waiting for its web
// requests to end.
GameRun RunGame(const fs::path& data, std::vector<std::string> extra = {}) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<std::string> args = {ARROW_EXE,  "--headless", "--data-dir", data.string(),
                                     "--frames", "120",        "--settle",   "8"};
    args.insert(args.end(), extra.begin(), extra.end());
    GameRun run;
    pid_t pid = Spawn(args, -1);
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid)
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.log = ReadText(data / "arrow.log");
    // The frame times the game measured, for the record.
    std::smatch m;
    if (std::regex_search(run.log, m,
                          std::regex("arrow: [0-9]+ frames, real time per frame[^\n]*")))
        std::cout << "    " << m.str() << std::endl;
    return run;
}

// Short client time-outs so that the slow fault passes them quickly; the upload every half
// second.
void AddTestSettings(const fs::path& settingsFile) {
    json s = json::parse(ReadText(settingsFile));
    s["legacy_wl_timeout_seconds"] = 1.0;
    s["remoteconfig_timeout_seconds"] = 1.0;
    s["analytics_upload_interval_seconds"] = 0.5;
    std::ofstream(settingsFile) << s.dump(2);
}

engine::Color32 PixelOf(const fs::path& png, int x, int y) {
    auto t = engine::Texture::FromFile(png);
    return t ? t->GetPixel(x, y) : engine::Color32{};
}

bool Near(engine::Color32 a, engine::Color32 b) {
    auto d = [](uint8_t p, uint8_t q) { return std::abs(int(p) - int(q)); };
    return d(a.r, b.r) < 40 && d(a.g, b.g) < 40 && d(a.b, b.b) < 40;
}

TEST(E2eWL, TheCatalogueIsCachedDrawnAndUsedFromTheCacheWhenTheServerIsDown) {
    testsupport::TempDir dir;
    const fs::path data = dir.path() / "data";
    fs::create_directories(data);
    {
        DevServerProcess server({"--no-wl-full"}, data / "settings.json");
        ASSERT_GT(server.port(), 0);
        AddTestSettings(data / "settings.json");
        GameRun run = RunGame(data, {"--screenshot", (dir.path() / "first.png").string()});
        ASSERT_EQ(run.exitCode, 0) << run.log;
        EXPECT_NE(run.log.find("AdsWL: rc:0"), std::string::npos);
    }
    ASSERT_TRUE(fs::exists(data / "WL.wat"));
    const std::string catalogue = ReadText(data / "WL.wat");
    EXPECT_NE(catalogue.find("<game>"), std::string::npos);
    ASSERT_TRUE(fs::exists(data / "wl_orchard_dash.png"));
    // The first button (1280 wide: scale 1.6, 96 x 96 from (40, 40)) shows the cached picture.
    const engine::Color32 expected = PixelOf(data / "wl_orchard_dash.png", 30, 45);
    EXPECT_TRUE(Near(PixelOf(dir.path() / "first.png", 40 + 48, 40 + 72), expected));

    // The server is down: the next start draws the same promotions from the cache.
    DevServerProcess down({"--fault", "refuse"}, dir.path() / "unused.json");
    json s = json::parse(ReadText(data / "settings.json"));
    s["legacy_wl_server_url"] =
        "http://127.0.0.1:" + std::to_string(down.port()) + "/Haldo/HaldoWL";
    std::ofstream(data / "settings.json") << s.dump(2);
    fs::remove(data / "arrow.log");
    GameRun run = RunGame(data, {"--screenshot", (dir.path() / "second.png").string()});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_NE(run.log.find("AdsWL: the catalogue request failed"), std::string::npos);
    EXPECT_EQ(ReadText(data / "WL.wat"), catalogue);
    EXPECT_TRUE(Near(PixelOf(dir.path() / "second.png", 40 + 48, 40 + 72), expected));
}

const char* const kModes[] = {"refuse", "404", "500", "slow", "truncated", "garbage", "oversized"};

// One game run per fault mode with the fault on the paths under `prefix`; `check` looks at the
// data folder and the log of each run.
void EveryFault(const char* prefix,
                const std::function<void(const std::string& mode, const fs::path& data,
                                         const GameRun& run)>& check) {
    for (const char* mode : kModes) {
        SCOPED_TRACE(std::string(prefix) + " " + mode);
        testsupport::TempDir dir;
        const fs::path data = dir.path() / "data";
        fs::create_directories(data);
        DevServerProcess server({"--fault", mode, "--fault-path", prefix, "--slow-seconds", "3",
                                 "--oversize-mib", "12"},
                                data / "settings.json");
        ASSERT_GT(server.port(), 0);
        AddTestSettings(data / "settings.json");
        std::cout << "  " << prefix << " " << mode << std::endl;
        GameRun run = RunGame(data);
        ASSERT_EQ(run.exitCode, 0) << "the game must not crash";
        check(mode, data, run);
    }
}

TEST(E2eFaults, CrossPromotionService) {
    EveryFault(
        "/Haldo/HaldoWL", [](const std::string& mode, const fs::path& data, const GameRun& run) {
            EXPECT_FALSE(fs::exists(data / "WL.wat")) << "nothing cached from a failed reply";
            EXPECT_FALSE(fs::exists(data / "wl_orchard_dash.png"));
            const char* fallBack =
                mode == "garbage" ? "AdsWL: rc:-1" : "AdsWL: the catalogue request failed";
            EXPECT_NE(run.log.find(fallBack), std::string::npos);
        });
}

TEST(E2eFaults, PictureHost) {
    EveryFault("/pictures/", [](const std::string&, const fs::path& data, const GameRun& run) {
        EXPECT_TRUE(fs::exists(data / "WL.wat")) << "the catalogue itself arrived";
        for (const auto& e : fs::directory_iterator(data))
            EXPECT_NE(e.path().extension(), ".png") << e.path() << " kept from a failed download";
        EXPECT_NE(run.log.find("the cached picture stays"), std::string::npos)
            << "the buttons keep the placeholder";
    });
}

TEST(E2eFaults, RemoteConfiguration) {
    EveryFault("/RemoteConfig.json",
               [](const std::string&, const fs::path& data, const GameRun& run) {
                   EXPECT_EQ(run.log.find("from the development server"), std::string::npos)
                       << "nothing of a failed document is activated";
                   EXPECT_NE(run.log.find("Firebase LastFetchStatus: Failure"), std::string::npos)
                       << "the fetch fails; the in-app defaults stay in use";
                   EXPECT_TRUE(fs::exists(data / "WL.wat")) << "the other services go on";
               });
}

TEST(E2eFaults, EeaStatus) {
    EveryFault("/getconfig/pubvendors",
               [](const std::string&, const fs::path& data, const GameRun&) {
                   EXPECT_TRUE(fs::exists(data / "WL.wat")) << "the other services go on";
               });
}

TEST(E2eFaults, AnalyticsUpload) {
    EveryFault(
        "/analytics/upload", [](const std::string& mode, const fs::path& data, const GameRun& run) {
            EXPECT_TRUE(fs::exists(data / "analytics.db")) << "events stay in the local store";
            // A slow answer is still awaited when the run ends; junk with status 200 is taken as
            // received.
            if (mode != "slow" && mode != "garbage") {
                EXPECT_NE(run.log.find("Analytics: upload of"), std::string::npos)
                    << "the events are kept for a retry";
            }
            EXPECT_TRUE(fs::exists(data / "WL.wat")) << "the other services go on";
        });
}

}  // namespace

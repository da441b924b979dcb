// Helpers of the end-to-end tests: the development server and the game as child processes on
// 127.0.0.1, their files and logs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

#include "tests/support/TempDir.h"

namespace e2e {

std::string ReadText(const std::filesystem::path& p);

// The development server as a child process; its address is read from its first line. Stopped
// (SIGTERM) when destroyed.
class DevServerProcess {
  public:
    DevServerProcess(std::vector<std::string> extra, const std::filesystem::path& settings);
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    void Stop();

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = 0;
};

struct GameRun {
    int exitCode = -1;
    std::string log;  // arrow.log of the data folder
};

// The game headless on `data` (its settings.json already written) for 120 frames, then waiting
// up to `settleSeconds` of real time for its web requests; prints the frame times it measured.
GameRun RunGame(const std::filesystem::path& data, std::vector<std::string> extra = {},
                double settleSeconds = 8);

// Short client time-outs so that the slow fault passes them quickly; the upload every half
// second; no fetch throttle.
void AddTestSettings(const std::filesystem::path& settingsFile);

// A fresh temporary folder with a data folder "data" whose settings point at a development server
// started with `serverArgs` (with the test settings above).
struct ServedFolder {
    explicit ServedFolder(std::vector<std::string> serverArgs);
    testsupport::TempDir dir;
    std::filesystem::path data;
    DevServerProcess server;
};

// Names of the analytics events in the data folder's store, oldest first (arrow --events).
std::vector<std::string> StoredEvents(const std::filesystem::path& data);

}  // namespace e2e

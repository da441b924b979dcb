// [Engine][Application] opening addresses: failures the player should hear about are reported
// with their reason, also when the opener fails after it has started.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Application.h"
#include "engine/Log.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace {

struct Failure {
    std::string url, reason;
};

TEST(Application, OpenUrlReportsRefusedAddressesOpenersThatCannotStartAndOnesThatFail) {
    testsupport::TestWorld w([](engine::EngineConfig& c) { c.headless = false; });
    engine::Application& app = w->app();
    std::vector<Failure> failures;
    app.onOpenUrlFailed = [&](const std::string& url, const std::string& reason) {
        failures.push_back({url, reason});
    };
    engine::LogCapture log;

    EXPECT_FALSE(app.OpenURL("file:///etc/passwd"));
    ASSERT_EQ(failures.size(), 1U);
    EXPECT_NE(failures[0].reason.find("refused"), std::string::npos);

    app.openerProgram = "arrow-no-such-opener";
    EXPECT_FALSE(app.OpenURL("https://example.org/a"));
    ASSERT_EQ(failures.size(), 2U);
    EXPECT_NE(failures[1].reason.find("can't start"), std::string::npos);

    // An opener that starts, then fails, as xdg-open does on a machine without a browser; and
    // one that succeeds, which is not reported.
    app.openerProgram = "false";
    EXPECT_TRUE(app.OpenURL("https://example.org/b"));
    app.openerProgram = "true";
    EXPECT_TRUE(app.OpenURL("https://example.org/c"));
    // Waits for the two child processes to end (a real process, not the engine's clock).
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (failures.size() < 3 && std::chrono::steady_clock::now() < until) {
        app.PollOpeners();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(failures.size(), 3U);
    EXPECT_EQ(failures[2].url, "https://example.org/b");
    EXPECT_NE(failures[2].reason.find("exited with status 1"), std::string::npos);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "OpenURL: https://example.org/b"), 1U)
        << "the reason is logged";
}

// The real opener starts a real child: a script that writes down what it was given.
TEST(Application, TheOpenersChildGetsTheStandardStreamsAndNoSecretOfTheEnvironment) {
    testsupport::TempDir dir;
    const std::string out = dir.path().string();
    auto script = dir.Write("opener.sh",
                            "#!/bin/sh\n"
                            "ls -l /proc/self/fd > '" +
                                out +
                                "/fds'\n"
                                "env > '" +
                                out +
                                "/env'\n"
                                "grep SigIgn /proc/self/status > '" +
                                out +
                                "/sig'\n"
                                "echo \"$1\" > '" +
                                out +
                                "/done.tmp'\n"
                                "mv '" +
                                out + "/done.tmp' '" + out + "/done'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);

    // What a running game holds open without close-on-exec: a log, a font, a socket.
    const int file = ::open((dir.path() / "arrow.log").c_str(), O_WRONLY | O_CREAT, 0600);
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(file, 0);
    ASSERT_GE(sock, 0);
    ::setenv("ARROW_LEGACY_CHARTBOOST_SIGN_SECRET", "s1gn-s3cret", 1);
    ::setenv("ARROW_APP_TEST_PLAIN", "kept-value", 1);
    engine::Application::HideFromChildProcesses(
        +[](std::string_view name) { return name.ends_with("_SECRET"); });
    auto* oldPipe = std::signal(SIGPIPE, SIG_IGN);

    testsupport::TestWorld w([](engine::EngineConfig& c) { c.headless = false; });
    engine::Application& app = w->app();
    app.openerProgram = script.string();
    bool failed = false;
    app.onOpenUrlFailed = [&](const std::string&, const std::string&) { failed = true; };
    EXPECT_TRUE(app.OpenURL("https://example.org/page"));
    std::signal(SIGPIPE, oldPipe);
    ::unsetenv("ARROW_LEGACY_CHARTBOOST_SIGN_SECRET");
    ::unsetenv("ARROW_APP_TEST_PLAIN");
    // Waits for the child to end (a real process, not the engine's clock).
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(dir.path() / "done") &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ::close(file);
    ::close(sock);
    ASSERT_TRUE(std::filesystem::exists(dir.path() / "done"));
    EXPECT_EQ(dir.Read("done"), "https://example.org/page\n");
    EXPECT_FALSE(failed);

    // ls lists 0, 1 (its output), 2 and the folder it reads: nothing of ours.
    const std::string fds = dir.Read("fds");
    EXPECT_EQ(fds.find("arrow.log"), std::string::npos) << fds;
    EXPECT_EQ(fds.find("socket:"), std::string::npos) << fds;
    std::istringstream lines(fds);
    for (std::string line; std::getline(lines, line);) {
        size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos) continue;
        size_t number = line.rfind(' ', arrow - 1) + 1;
        int fd = std::atoi(line.c_str() + number);
        EXPECT_TRUE(fd <= 2 || line.compare(arrow + 4, 6, "/proc/") == 0) << line;
    }

    const std::string env = dir.Read("env");
    EXPECT_EQ(env.find("s1gn-s3cret"), std::string::npos);
    EXPECT_EQ(env.find("ARROW_LEGACY_CHARTBOOST_SIGN_SECRET"), std::string::npos);
    EXPECT_NE(env.find("ARROW_APP_TEST_PLAIN=kept-value"), std::string::npos);
    EXPECT_NE(env.find("PATH="), std::string::npos);
    // SIGPIPE (bit 13) is not ignored in the child although the game ignores it.
    const std::string sig = dir.Read("sig");
    unsigned long long ignored = std::strtoull(sig.substr(sig.find(':') + 1).c_str(), nullptr, 16);
    EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0U) << sig;
}

}  // namespace

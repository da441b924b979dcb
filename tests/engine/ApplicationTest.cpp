// [Engine][Application] opening addresses: failures the player should hear about are reported
// with their reason, also when the opener fails after it has started.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/Log.h"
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

}  // namespace

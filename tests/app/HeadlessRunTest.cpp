// [App][Runner] whole headless runs of the game, read through their log.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app/Options.h"
#include "app/Runner.h"
#include "engine/Log.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Warnings and errors, less the two that a first start without a network must log: the failed
// EEA query, and the consent dialog's answer, which the ad bootstrap logs at error level.
std::string Problems(const engine::LogCapture& log) {
    std::string out;
    for (const auto& e : log.entries()) {
        if (e.level == engine::LogLevel::Info) continue;
        if (e.message.starts_with("AD: EU query failed")) continue;
        if (e.level == engine::LogLevel::Error && (e.message == "True" || e.message == "False"))
            continue;
        out += e.message + "\n";
    }
    return out;
}

TEST(Runner, AMenuAndThreeLevelsOfAutoplayLogNoWarningAndNoError) {
    testsupport::TempDir dir;
    app::Options options;
    options.headless = true;
    options.autoplay = true;
    options.levels = 3;
    options.assetsDir = ARROW_SOURCE_ASSETS_DIR;
    options.dataDir = dir.path() / "data";
    options.report = dir.path() / "report.json";
    // The EEA query goes to a closed loopback port, so the run needs no network and no DNS.
    fs::create_directories(options.dataDir);
    std::ofstream(options.dataDir / "settings.json")
        << R"({"eu_query_url": "http://127.0.0.1:9/getconfig/pubvendors"})";
    engine::LogCapture log;
    EXPECT_EQ(app::Run(options, nullptr), 0);
    EXPECT_EQ(Problems(log), "");
    EXPECT_TRUE(log.Contains("WLT++GameOver")) << "the levels were played";
}

TEST(Runner, ACorruptLogoIsNamedAndTheMenuStillLoads) {
    testsupport::TempDir dir;
    fs::path assets = dir.path() / "assets";
    fs::copy(ARROW_SOURCE_ASSETS_DIR, assets, fs::copy_options::recursive);
    fs::path logo = assets / "Resources" / "UI" / "logo.png";
    fs::resize_file(logo, 100);  // the signature and the header, then nothing
    app::Options options;
    options.headless = true;
    options.frames = 5;
    options.assetsDir = assets;
    options.dataDir = dir.path() / "data";
    engine::LogCapture log;
    EXPECT_EQ(app::Run(options, nullptr), 0);
    EXPECT_FALSE(log.Contains("could not be loaded")) << Problems(log);
    EXPECT_GE(log.Count(engine::LogLevel::Error, "can't load 'UI/logo' from " + logo.string()), 1U)
        << Problems(log);
}

}  // namespace

// [App][Runner] whole headless runs of the game, read through their log.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "app/Options.h"
#include "app/Runner.h"
#include "engine/Log.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Warnings and errors, less those that a first start without a network must log: the failed
// EEA query, the consent dialog's answer, which the ad bootstrap logs at error level, the
// self-ads manager's note that no remote catalogue was saved before, and the failed downloads
// of the remote catalogue's pictures (with the analytics client's note on their event names,
// which carry the error text).
std::string Problems(const engine::LogCapture& log) {
    std::string out;
    for (const auto& e : log.entries()) {
        if (e.level == engine::LogLevel::Info) continue;
        if (e.message.starts_with("AD: EU query failed")) continue;
        if (e.level == engine::LogLevel::Error && (e.message == "True" || e.message == "False"))
            continue;
        if (e.message.starts_with("SelfAds: ") && e.message.ends_with(" File Not Exist")) continue;
        if (e.message.starts_with("HttpDownload Error: ")) continue;
        if (e.message.starts_with("Analytics: stored ") &&
            e.message.find("(first: \"HttpDownload_Failed_") != std::string::npos)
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
    // The EEA query and the pictures of the shipped remote catalogue go to a closed loopback
    // port, so the run needs no network and no DNS.
    fs::create_directories(options.dataDir);
    std::ifstream shipped(fs::path(ARROW_SOURCE_ASSETS_DIR) / "StreamingAssets" /
                          "RemoteConfig.json");
    std::string document((std::istreambuf_iterator<char>(shipped)),
                         std::istreambuf_iterator<char>());
    for (size_t at; (at = document.find("https://promo.tallowby.example")) != std::string::npos;)
        document.replace(at, std::string("https://promo.tallowby.example").size(),
                         "http://127.0.0.1:9");
    std::ofstream(options.dataDir / "RemoteConfig.json") << document;
    std::ofstream(options.dataDir / "settings.json")
        << R"({"eu_query_url": "http://127.0.0.1:9/getconfig/pubvendors", "remoteconfig_url": ")"
        << (options.dataDir / "RemoteConfig.json").string() << R"("})";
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

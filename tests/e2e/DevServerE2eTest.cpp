// [E2E][Legacy][DevServer] the game started headless against the development server through its
// settings: the cross-promotion catalogue cached, drawn and used from the cache, and every fault
// mode of the server on every HTTP path taken without a crash and with the fall-back.
// Frame times are measured by the game and printed here; nothing is asserted on them.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "engine/render/Texture.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace e2e;

engine::Color32 PixelOf(const fs::path& png, int x, int y) {
    auto t = engine::Texture::FromFile(png);
    return t ? t->GetPixel(x, y) : engine::Color32{};
}

bool Near(engine::Color32 a, engine::Color32 b) {
    auto d = [](uint8_t p, uint8_t q) { return std::abs(int(p) - int(q)); };
    return d(a.r, b.r) < 40 && d(a.g, b.g) < 40 && d(a.b, b.b) < 40;
}

// Nothing here is slow on purpose, so the clients keep their usual time-outs and the run waits
// as long as its requests take: a busy machine only makes it slower, never makes it fail.
constexpr double kPatientSettleSeconds = 60;

void UsualTimeOuts(const fs::path& settingsFile) {
    json s = json::parse(ReadText(settingsFile));
    s.erase("legacy_wl_timeout_seconds");
    s.erase("remoteconfig_timeout_seconds");
    std::ofstream(settingsFile) << s.dump(2);
}

TEST(E2eWL, TheCatalogueIsCachedDrawnAndUsedFromTheCacheWhenTheServerIsDown) {
    testsupport::TempDir dir;
    const fs::path data = dir.path() / "data";
    fs::create_directories(data);
    {
        DevServerProcess server({"--no-wl-full"}, data / "settings.json");
        ASSERT_GT(server.port(), 0);
        AddTestSettings(data / "settings.json");
        UsualTimeOuts(data / "settings.json");
        GameRun run = RunGame(data, {"--screenshot", (dir.path() / "first.png").string()},
                              kPatientSettleSeconds);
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
    GameRun run = RunGame(data, {"--screenshot", (dir.path() / "second.png").string()},
                          kPatientSettleSeconds);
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
        ServedFolder f({"--fault", mode, "--fault-path", prefix, "--slow-seconds", "3",
                        "--oversize-mib", "12"});
        ASSERT_GT(f.server.port(), 0);
        const fs::path& data = f.data;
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
    EveryFault("/pictures/", [](const std::string& mode, const fs::path& data, const GameRun& run) {
        EXPECT_TRUE(fs::exists(data / "WL.wat")) << "the catalogue itself arrived";
        for (const auto& e : fs::directory_iterator(data)) {
            // The self-ads downloads wait longer than the slow answer takes: theirs succeed.
            if (mode == "slow" && !e.path().filename().string().starts_with("wl_")) continue;
            EXPECT_NE(e.path().extension(), ".png") << e.path() << " kept from a failed download";
        }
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

// [E2E][DevServer][CORS] a page on another loopback origin (the web build on its own static
// server) reads every answer, fault answers included, and its JSON POST passes the preflight;
// other origins get no permission; --site serves the web build with the module's type.
TEST(E2eDevServer, AnswersCrossOriginRequestsOfLoopbackPagesAndServesTheSite) {
    testsupport::TempDir dir;
    const fs::path site = dir.path() / "site";
    fs::create_directories(site);
    std::ofstream(site / "index.html") << "<!doctype html><title>t</title>";
    std::ofstream(site / "arrow.wasm", std::ios::binary) << std::string("\0asm\1\0\0\0", 8);
    DevServerProcess server({"--site", site.string(), "--cors-origin", "https://portal.example",
                             "--fault", "404", "--fault-path", "/RemoteConfig.json"},
                            dir.path() / "settings.json");
    ASSERT_GT(server.port(), 0);
    httplib::Client client("127.0.0.1", server.port());
    client.set_connection_timeout(30);
    client.set_read_timeout(30);

    struct Case {
        const char* origin;
        const char* path;
        bool allowed;
        int status;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", "/getconfig/pubvendors", true, 200},
        {"http://localhost:5173", "/pictures/wl_orchard_dash.png", true, 200},
        {"http://[::1]:8080", "/getconfig/pubvendors", true, 200},
        {"https://portal.example", "/getconfig/pubvendors", true, 200},
        // A fault answer is readable too: the game sees the 404, not a network error.
        {"http://127.0.0.1:8080", "/RemoteConfig.json", true, 404},
        {"https://evil.example", "/getconfig/pubvendors", false, 200},
        {"http://127.0.0.1.evil.example", "/getconfig/pubvendors", false, 200},
        {"http://localhost:80x", "/getconfig/pubvendors", false, 200},
        {"null", "/getconfig/pubvendors", false, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.origin) + " " + c.path);
        auto res = client.Get(c.path, {{"Origin", c.origin}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), c.allowed ? c.origin : "");
    }

    // The preflight of the cross-promotion POST (a JSON body), then the POST itself.
    auto pre =
        client.Options("/Haldo/HaldoWL", {{"Origin", "http://127.0.0.1:8080"},
                                          {"Access-Control-Request-Method", "POST"},
                                          {"Access-Control-Request-Headers", "content-type"}});
    ASSERT_TRUE(pre);
    EXPECT_EQ(pre->status, 204);
    EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Origin"), "http://127.0.0.1:8080");
    EXPECT_NE(pre->get_header_value("Access-Control-Allow-Methods").find("POST"),
              std::string::npos);
    EXPECT_NE(pre->get_header_value("Access-Control-Allow-Headers").find("Content-Type"),
              std::string::npos);
    auto post = client.Post("/Haldo/HaldoWL", {{"Origin", "http://127.0.0.1:8080"}}, "{}",
                            "application/json");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->get_header_value("Access-Control-Allow-Origin"), "http://127.0.0.1:8080");

    auto page = client.Get("/index.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<title>t</title>"), std::string::npos);
    auto module = client.Get("/arrow.wasm");
    ASSERT_TRUE(module);
    EXPECT_EQ(module->get_header_value("Content-Type"), "application/wasm");
    EXPECT_EQ(module->body.size(), 8U);
    auto settings = client.Get("/settings.json");
    ASSERT_TRUE(settings);
    EXPECT_EQ(json::parse(settings->body).value("eu_query_url", ""),
              "http://127.0.0.1:" + std::to_string(server.port()) + "/getconfig/pubvendors");
    auto escape = client.Get("/../settings.json");
    ASSERT_TRUE(escape);
    EXPECT_EQ(escape->status, 404) << "the site's folder is all that is served of the disk";
}

}  // namespace

// [Legacy][FileManager] promotion pictures are downloaded a few at a time.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/Texture.h"
#include "engine/web/WebRequests.h"
#include "legacy/FileManager.h"
#include "sdk/tools/MainThread.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestWorld.h"

namespace {

TEST(FileManagerTest, PictureDownloadsWaitTheirTurnAndAllArrive) {
    constexpr std::size_t kCount = 10, kPool = engine::kWebMaxPictureDownloads;
    testsupport::LocalHttpServer server;
    testsupport::TestWorld world;
    auto& web = world->AddSubsystem(std::make_unique<engine::WebRequests>(world.engine()));
    auto bytes = engine::Texture(4, 4).EncodeToPNG();
    const std::string png(bytes.begin(), bytes.end());
    // Every picture is held until the gate opens.
    server.Get(R"(/pic/\d+\.png)", [&](const httplib::Request&, httplib::Response& res) {
        server.WaitGate("go", 30);
        res.set_content(png, "image/png");
    });
    server.ServeText("/ping", "pong");
    for (std::size_t i = 0; i < kCount; ++i) {
        std::string name = "pic" + std::to_string(i) + ".png";
        VelSDK::Tools::MainThread::Instance()->StartRoutine(FileManager::DownloadFile(
            server.url("/pic/" + std::to_string(i) + ".png"), (world.dataDir() / name).string()));
    }
    auto pictures = [&] { return server.received().size() - server.requestCount("/ping"); };
    auto pump = [&](const std::function<bool()>& until) {
        for (int frame = 0; frame < 600 && !until(); ++frame) {
            web.WaitForCompletions(1, 0.02);
            world->Step(1.0 / 60);
        }
        return until();
    };
    // A request sent after them is not held back, and no fifth picture has started meanwhile.
    auto ping = engine::WebRequest::Get(server.url("/ping"));
    ping.Send();
    ASSERT_TRUE(pump([&] { return ping.done() && pictures() >= kPool; }));
    EXPECT_EQ(pictures(), kPool);
    server.OpenGate("go");
    ASSERT_TRUE(pump([&] { return web.pendingCount() == 0; }));
    for (std::size_t i = 0; i < kCount; ++i)
        EXPECT_TRUE(std::filesystem::exists(world.dataDir() / ("pic" + std::to_string(i) + ".png")))
            << i;
}

}  // namespace

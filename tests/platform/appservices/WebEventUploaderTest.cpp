// [Platform][Analytics] batches go to the collection address through real web requests.
#include <atomic>
#include <chrono>
#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/web/WebRequests.h"
#include "platform/appservices/AnalyticsClient.h"
#include "platform/appservices/WebEventUploader.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestWorld.h"

namespace {

// Sends logged events to a collection address over real HTTP and checks how the answer comes back
// to the store. A frame stores the event and starts the upload, the web subsystem carries the
// request, and the status decides whether the batch is marked sent or kept for another try. Both
// tests learn that an upload has ended from the captured log, pumping frames until the client
// reports it or five real seconds have passed.
TEST(WebEventUploaderTest, A2xxAnswerMarksTheBatchSentAndAFailureIsRetried) {
    testsupport::LocalHttpServer server;  // outlives the engine
    testsupport::TestWorld world;
    auto& web = world->AddSubsystem(std::make_unique<engine::WebRequests>(world.engine()));
    platform::AnalyticsClient::Options o;
    o.database = world.dataDir() / "analytics.db";
    // The later Advance of 10 simulated seconds matches this interval and so brings the retry.
    o.uploadIntervalSeconds = 10;
    auto& client = world->AddSubsystem(std::make_unique<platform::AnalyticsClient>(o));
    client.SetUploader(platform::WebEventUploader::Create(server.url("/collect")));

    std::atomic<int> answers = 0;  // the first upload fails, later ones succeed
    server.Post("/collect", [&](const httplib::Request&, httplib::Response& res) {
        // The counter is raised before it is compared, so the first request gets 500 and each
        // later one 204. It is atomic because the handler runs on a server thread.
        res.status = ++answers == 1 ? 500 : 204;
    });
    // Runs frames until the client has taken in an upload's answer (it logs each one).
    engine::LogCapture log;
    auto pumpUntilLogged = [&](const char* line) {
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!log.Contains(line) && std::chrono::steady_clock::now() < giveUp) {
            // The answer needs real time, so the loop waits briefly for the worker instead of
            // racing through frames.
            if (web.pendingCount() > 0) web.WaitForCompletions(1, 0.02);
            world->Step(1.0 / 60);
        }
        return log.Contains(line);
    };

    client.LogEvent("level_up", "level", 3L);
    ASSERT_TRUE(pumpUntilLogged("failed (HTTP 500)"));
    ASSERT_EQ(server.requestCount("/collect"), 1U);
    EXPECT_EQ(client.store()->Unsent(10).size(), 1U);  // 500: kept for a retry

    // Simulated time only makes the retry due; its answer still takes real time, hence the pumping
    // that follows.
    world->Advance(10, 0.5);
    ASSERT_TRUE(pumpUntilLogged("Analytics: uploaded 1 events"));
    ASSERT_EQ(server.requestCount("/collect"), 2U);
    EXPECT_TRUE(client.store()->Unsent(10).empty());

    // The last request received is the retry, so this also shows that it carries the same event as
    // the failed one.
    auto sent = server.received().back();
    EXPECT_EQ(sent.method, "POST");
    auto body = nlohmann::json::parse(sent.body);
    ASSERT_EQ(body["events"].size(), 1U);
    EXPECT_EQ(body["events"][0]["name"], "level_up");
    EXPECT_EQ(body["events"][0]["parameters"]["level"], 3);

    // An address that is not HTTP gives no uploader at all.
    EXPECT_EQ(platform::WebEventUploader::Create("file:///tmp/collect"), nullptr);
}

TEST(WebEventUploaderTest, AnUploadWithoutAnswerLogsTheTransportsOwnError) {
    testsupport::TestWorld world;
    auto& web = world->AddSubsystem(std::make_unique<engine::WebRequests>(world.engine()));
    platform::AnalyticsClient::Options o;
    o.database = world.dataDir() / "analytics.db";
    auto& client = world->AddSubsystem(std::make_unique<platform::AnalyticsClient>(o));
    // Nothing listens on this port, so the request ends without any HTTP status.
    client.SetUploader(platform::WebEventUploader::Create(
        "http://127.0.0.1:" + std::to_string(testsupport::LocalHttpServer::UnusedPort()) + "/c"));
    engine::LogCapture log;
    client.LogEvent("level_up", "level", 3L);
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits for a failure in any wording. The exact text is checked afterwards, so a different one
    // shows up there with the messages printed.
    while (!log.Contains("failed (") && std::chrono::steady_clock::now() < giveUp) {
        if (web.pendingCount() > 0) web.WaitForCompletions(1, 0.02);
        world->Step(1.0 / 60);
    }
    ASSERT_EQ(
        log.Count(engine::LogLevel::Warning, "Analytics: upload of 1 events failed (no answer): "),
        1U)
        << testing::PrintToString(log.messages());
    for (const auto& line : log.messages()) {
        // The words searched for are 20 characters long, so the error text begins at at + 20.
        // Finding the retry words past at + 21 means that at least two characters of error stand
        // between.
        size_t at = line.find("failed (no answer): ");
        if (at == std::string::npos) continue;
        // Something between the specified words and the retry: the transport's own error.
        EXPECT_GT(line.find("; retrying in"), at + 21) << line;
    }
}

}  // namespace

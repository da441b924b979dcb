// [SDK][HttpDownload] one GET as a waiting routine, against a real local server.
#include <optional>
#include <string>
#include <vector>

#include "engine/web/WebRequest.h"
#include "sdk/tools/HttpDownload.h"
#include "tests/sdk/SdkWebTest.h"

namespace {

using VelSDK::Tools::HttpDownload;
using VelSDK::Tools::MainThread;

// The base fixture brings the server, the event list and the frame pump; this class adds one
// helper that drives a download from start to finish.
class HttpDownloadTest : public sdktest::SdkWebTest {
  protected:
    // Runs one download to its end; what the callback saw, and the events sent before it ran.
    struct Outcome {
        int calls = 0;
        std::optional<std::vector<std::uint8_t>> bytes;
        size_t eventsBeforeCallback = 0;
        size_t errorLinesBeforeCallback = 0;
    };
    // The callback writes into locals of this function, so the wait below has to see it run before
    // the result is returned.
    Outcome Download(const std::string& url) {
        Outcome out;
        engine::LogCapture log;
        MainThread::Instance()->StartRoutine(HttpDownload::GetData(url, [&](auto bytes) {
            ++out.calls;
            out.bytes = std::move(bytes);
            // Both counts are taken inside the callback because that is the only moment that tells
            // the order: afterwards the events and the error line are there either way.
            out.eventsBeforeCallback = Waiting().size();
            out.errorLinesBeforeCallback = log.Count("HttpDownload Error: ");
        }));
        EXPECT_TRUE(PumpUntil([&] { return out.calls > 0; })) << url;
        // The routine goes on after its callback, so these frames let it send its events, and a
        // second callback would show up in the count.
        Frames(2);
        return out;
    }
};

TEST_F(HttpDownloadTest, TheBodyComesByteForByteThenTheSuccessEvent) {
    // The explicit length keeps the zero bytes: 8 signature bytes, 4 length bytes and 4 letters
    // make 16, where a plain literal would end at the first zero, after 8.
    const std::string picture("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    server.ServeText("/icon.png", picture, "image/png");
    Outcome out = Download(server.url("/icon.png"));
    EXPECT_EQ(out.calls, 1);
    ASSERT_TRUE(out.bytes);
    EXPECT_EQ(std::string(out.bytes->begin(), out.bytes->end()), picture);
    EXPECT_EQ(out.eventsBeforeCallback, 0U);
    EXPECT_EQ(Waiting(), std::vector<std::string>{"HttpDownload_Success"});
}

TEST_F(HttpDownloadTest, AFailureCallsBackWithNullBeforeTheLogAndTheEvents) {
    server.ServeText("/gone.png", "not here", "text/plain", 404);
    struct Case {
        std::string url;
        std::string errorStart;  // of the request's error text
    };
    // The first case gets a reply with an error status, whose body must not be handed over as
    // bytes; the second gets no connection at all.
    for (const Case& c :
         {Case{server.url("/gone.png"), "HTTP/1.1 404"},
          Case{"http://127.0.0.1:" + std::to_string(testsupport::LocalHttpServer::UnusedPort()) +
                   "/icon.png",
               ""}}) {
        ResetAnalytics();
        // This capture outlives the download, so it also holds the error line written after the
        // callback.
        engine::LogCapture log;
        Outcome out = Download(c.url);
        EXPECT_EQ(out.calls, 1) << c.url;
        EXPECT_FALSE(out.bytes) << c.url;
        EXPECT_EQ(out.eventsBeforeCallback, 0U) << c.url;
        EXPECT_EQ(out.errorLinesBeforeCallback, 0U) << c.url;
        ASSERT_EQ(log.Count(engine::LogLevel::Error, "HttpDownload Error: " + c.errorStart), 1U)
            << c.url;
        std::vector<std::string> events = Waiting();
        ASSERT_EQ(events.size(), 2U) << c.url;
        EXPECT_EQ(events[0], "HttpDownload_Failed");
        // The second names the error text (cut to the service's 39 characters).
        EXPECT_TRUE(events[1].starts_with("HttpDownload_Failed_")) << events[1];
        EXPECT_LE(events[1].size(), 39U);
    }
}

TEST_F(HttpDownloadTest, DownloadsWaitTheirTurnAmongTheFewPictureDownloads) {
    constexpr std::size_t kCount = 10, kPool = engine::kWebMaxPictureDownloads;
    // Every picture is held until the gate opens.
    server.Get(R"(/pic/\d+\.png)", [&](const httplib::Request&, httplib::Response& res) {
        server.WaitGate("go", 30);
        res.set_content("picture", "image/png");
    });
    server.ServeText("/ping", "pong");
    int done = 0;
    for (std::size_t i = 0; i < kCount; ++i) {
        // A failed download adds 0 here, so the final wait for ten succeeds only when each one
        // delivered bytes.
        MainThread::Instance()->StartRoutine(
            HttpDownload::GetData(server.url("/pic/" + std::to_string(i) + ".png"),
                                  [&](auto bytes) { done += !!bytes; }));
    }
    // The server records a request before its handler runs, so pictures held at the gate count
    // too.
    auto pictures = [&] { return server.received().size() - server.requestCount("/ping"); };
    // A request sent after them is not held back, and no fifth picture has started meanwhile.
    auto ping = engine::WebRequest::Get(server.url("/ping"));
    ping.Send();
    ASSERT_TRUE(PumpUntil([&] { return ping.done() && pictures() >= kPool; }));
    // With the gate still shut no picture can have finished, so this is the number running at
    // once.
    EXPECT_EQ(pictures(), kPool);
    // The gate stays open, so the queued pictures pass straight through.
    server.OpenGate("go");
    ASSERT_TRUE(PumpUntil([&] { return done == static_cast<int>(kCount); }));
}

}  // namespace

// [Engine][Web] requests against a real HTTP server on 127.0.0.1: results, limits, concurrency,
// delivery on the main thread, the routine and blocking forms, cancellation.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include "engine/Behaviour.h"
#include "engine/Log.h"
#include "tests/engine/web/WebTestWorld.h"

namespace {

using engine::WebRequest;
using engine::WebResult;
using namespace std::string_literals;

using webtest::ScopedEnv;
using WebRequestTest = webtest::WebWorldTest;

TEST_F(WebRequestTest, GetDeliversBodyStatusAndHeadersOnTheMainThreadInALaterFrame) {
    server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Arrow", "7");
        res.set_content("hi there", "text/plain");
    });
    auto req = WebRequest::Get(server.url("/hello"));
    std::thread::id calledOn;
    int calls = 0;
    req.SetOnComplete([&](WebRequest& r) {
        calledOn = std::this_thread::get_id();
        ++calls;
        EXPECT_TRUE(r.done());
    });
    req.Send();
    ASSERT_TRUE(web->WaitForCompletions(1, 5));
    EXPECT_FALSE(req.done()) << "finished requests are only delivered by a frame";

    world->Step(1.0 / 60.0);
    ASSERT_TRUE(req.done());
    EXPECT_EQ(req.result(), WebResult::Success);
    EXPECT_EQ(req.statusCode(), 200);
    EXPECT_EQ(req.text(), "hi there");
    EXPECT_EQ(req.bytes().size(), 8u);
    EXPECT_EQ(req.responseHeader("x-arrow"), "7");
    EXPECT_TRUE(req.error().empty());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_EQ(web->pendingCount(), 0u);
}

TEST_F(WebRequestTest, HttpErrorStatusesAreProtocolErrorsThatKeepTheReply) {
    server.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.status = std::stoi(req.matches[1].str());
        res.set_content("nope", "text/plain");
    });
    struct Case {
        int status;
        const char* error;
    };
    for (Case c :
         {Case{404, "HTTP/1.1 404 Not Found"}, Case{500, "HTTP/1.1 500 Internal Server Error"}}) {
        auto req = WebRequest::Get(server.url("/status/" + std::to_string(c.status)));
        req.Send();
        ASSERT_TRUE(Finish(req));
        EXPECT_EQ(req.result(), WebResult::ProtocolError) << c.status;
        EXPECT_EQ(req.statusCode(), c.status);
        EXPECT_EQ(req.error(), c.error);
        EXPECT_EQ(req.text(), "nope");
    }
}

TEST_F(WebRequestTest, NetworkFailuresAreConnectionErrors) {
    server.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        server.WaitGate("never");
        res.set_content("late", "text/plain");
    });
    server.Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
        // Promises 1000 bytes, sends 10, then closes the connection.
        res.set_content_provider(1000, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
            sink.write("0123456789", 10);
            return false;
        });
    });
    struct Case {
        std::string url;
        double timeout;
        const char* errorPart;
    };
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(testsupport::LocalHttpServer::UnusedPort()) + "/x", 5,
         "onnect"},
        {server.url("/slow"), 0.3, "timed out"},
        {server.url("/truncated"), 5, "remaining to read"},
        {"ftp://127.0.0.1:" + std::to_string(server.port()) + "/x", 5, "Unsupported"},
        {"", 5, "Unsupported"},
        // With ARROW_LOOPBACK_ONLY another host fails before its name is looked up.
        {"http://arrow-test.invalid/x", 5, "Not a loopback address"},
        {"https://user:secret@arrow-test.invalid/x?key=k", 5,
         "https://***@arrow-test.invalid/x?key=***"},
    };
    ScopedEnv loopbackOnly("ARROW_LOOPBACK_ONLY", "1");
    for (const Case& c : cases) {
        auto req = WebRequest::Get(c.url);
        req.SetTimeout(c.timeout);
        req.Send();
        ASSERT_TRUE(Finish(req)) << c.url;
        EXPECT_EQ(req.result(), WebResult::ConnectionError) << c.url;
        EXPECT_NE(req.error().find(c.errorPart), std::string::npos) << c.url << ": " << req.error();
        EXPECT_TRUE(req.text().empty()) << c.url << ": a broken reply is not handed on";
    }
}

TEST_F(WebRequestTest, BodiesOverTheLimitAreDataProcessingErrors) {
    const size_t kDefault = engine::kWebDefaultMaxBodyBytes;
    auto serve = [&](const std::string& path, size_t size, bool chunked) {
        server.Get(path, [size, chunked](const httplib::Request&, httplib::Response& res) {
            if (!chunked) {
                res.set_content(std::string(size, 'x'), "application/octet-stream");
                return;
            }
            // No Content-Length: the limit has to be enforced while reading.
            res.set_chunked_content_provider(
                "application/octet-stream", [size](size_t offset, httplib::DataSink& sink) {
                    if (offset >= size) {
                        sink.done();
                        return true;
                    }
                    std::string chunk(std::min<size_t>(size_t{64} << 10, size - offset), 'x');
                    return sink.write(chunk.data(), chunk.size());
                });
        });
    };
    struct Case {
        const char* path;
        size_t size;
        size_t limit;  // 0: the default
        WebResult expected;
        bool chunked;
    };
    const Case cases[] = {
        {"/length-over", 5000, 1000, WebResult::DataProcessingError, false},
        {"/chunked-over", 5000, 1000, WebResult::DataProcessingError, true},
        {"/at-limit", 1000, 1000, WebResult::Success, true},
        {"/default-at", kDefault, 0, WebResult::Success, false},
        {"/default-over", kDefault + 1, 0, WebResult::DataProcessingError, true},
    };
    for (const Case& c : cases) {
        serve(c.path, c.size, c.chunked);
        auto req = WebRequest::Get(server.url(c.path));
        if (c.limit) req.SetMaxBodyBytes(c.limit);
        req.Send();
        ASSERT_TRUE(Finish(req)) << c.path;
        EXPECT_EQ(req.result(), c.expected) << c.path << ": " << req.error();
        EXPECT_EQ(req.text().size(), c.expected == WebResult::Success ? c.size : 0u) << c.path;
    }
}

TEST_F(WebRequestTest, RedirectsAreFollowedFiveTimesAndOnlyToHttp) {
    server.Get(R"(/r/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
        int n = std::stoi(req.matches[1].str());
        if (n == 0)
            res.set_content("end", "text/plain");
        else
            res.set_redirect("/r/" + std::to_string(n - 1));
    });
    server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file:///etc/passwd");
    });
    struct Case {
        const char* path;
        WebResult expected;
    };
    for (Case c : {Case{"/r/5", WebResult::Success}, Case{"/r/6", WebResult::ConnectionError},
                   Case{"/to-file", WebResult::ConnectionError}}) {
        auto req = WebRequest::Get(server.url(c.path));
        req.Send();
        ASSERT_TRUE(Finish(req)) << c.path;
        EXPECT_EQ(req.result(), c.expected) << c.path << ": " << req.error();
        EXPECT_EQ(req.text(), c.expected == WebResult::Success ? "end" : "") << c.path;
    }
}

TEST_F(WebRequestTest, PostSendsTheBodyByteExactWithItsHeaders) {
    server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("got " + std::to_string(req.body.size()), "text/plain");
    });
    const std::string body =
        "{\"name\":\"J\xC3\xA9r\xC3\xB4me \xE6\x97\xA5\"}\0\x01\xFF\r\n\0end"s +
        std::string(3000, '\0');  // large enough for an Expect: round trip
    auto req = WebRequest::Post(server.url("/echo"), body, "application/octet-stream");
    req.SetRequestHeader("X-Token", "abc");
    engine::LogCapture log;
    req.SetRequestHeader("X-Bad", "1\r\nInjected: yes");
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "X-Bad"), 1u);
    req.Send();
    ASSERT_TRUE(Finish(req));
    EXPECT_EQ(req.result(), WebResult::Success) << req.error();
    EXPECT_EQ(req.text(), "got " + std::to_string(body.size()));

    auto got = server.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].body, body);
    EXPECT_EQ(got[0].headers.find("Content-Type")->second, "application/octet-stream");
    EXPECT_EQ(got[0].headers.find("X-Token")->second, "abc");
    EXPECT_EQ(got[0].headers.count("X-Bad"), 0u);
    EXPECT_EQ(got[0].headers.count("Injected"), 0u);
}

TEST_F(WebRequestTest, TwentyRequestsRunAtTheSameTime) {
    constexpr int kCount = 20;
    std::atomic<int> arrived{0};
    // Every handler waits until all twenty have arrived: requests run one after another would
    // never get there.
    server.Get(R"(/c/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
        if (++arrived == kCount) server.OpenGate("all");
        if (!server.WaitGate("all", 5)) {
            res.status = 503;
            return;
        }
        res.set_content("reply " + req.matches[1].str(), "text/plain");
    });
    std::vector<WebRequest> requests;
    int completed = 0;
    for (int i = 0; i < kCount; ++i) {
        requests.push_back(WebRequest::Get(server.url("/c/" + std::to_string(i))));
        requests.back().SetOnComplete([&](WebRequest&) { ++completed; });
        requests.back().Send();
    }
    ASSERT_TRUE(PumpUntil([&] { return completed == kCount; }));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(requests[i].result(), WebResult::Success) << i << ": " << requests[i].error();
        EXPECT_EQ(requests[i].text(), "reply " + std::to_string(i));
    }
}

// Descriptors this process holds open.
std::size_t OpenDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

TEST_F(WebRequestTest, PictureDownloadsRunAFewAtATimeAndAllComplete) {
    constexpr int kCount = 40;
    constexpr int kPool = static_cast<int>(engine::kWebMaxPictureDownloads);
    testsupport::LocalHttpServer pictures(kCount + 8);  // a thread for every request it may hold
    std::mutex mutex;
    int active = 0, most = 0;
    // Every picture is held until the test opens the gate: downloads beyond the pool would pile
    // up here.
    pictures.Get(R"(/pic/(\d+)\.png)", [&](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(mutex);
            most = std::max(most, ++active);
        }
        pictures.WaitGate("go", 30);
        {
            std::lock_guard lock(mutex);
            --active;
        }
        res.set_content("picture " + req.matches[1].str(), "image/png");
    });
    server.ServeText("/ping", "pong");
    auto activeNow = [&] {
        std::lock_guard lock(mutex);
        return active;
    };

    const std::size_t descriptorsBefore = OpenDescriptors();
    std::vector<WebRequest> requests;
    for (int i = 0; i < kCount; ++i) {
        requests.push_back(WebRequest::Get(pictures.url("/pic/" + std::to_string(i) + ".png")));
        requests.back().SetKind(engine::WebRequestKind::Picture);
        requests.back().Send();
    }
    // Other requests do not wait for the pictures.
    auto ping = WebRequest::Get(server.url("/ping"));
    ping.Send();
    ASSERT_TRUE(PumpUntil([&] { return ping.done() && activeNow() >= kPool; }));
    EXPECT_EQ(ping.text(), "pong");
    EXPECT_EQ(activeNow(), kPool);
    EXPECT_EQ(pictures.received().size(), static_cast<std::size_t>(kPool));
    // A server socket and a client socket per held picture, and a little slack.
    EXPECT_LE(OpenDescriptors(), descriptorsBefore + 2 * kPool + 8);
    // A waiting picture that is given up never reaches the server.
    requests.back().Abort();

    pictures.OpenGate("go");
    ASSERT_TRUE(PumpUntil([&] {
        return std::all_of(requests.begin(), requests.end(), [](auto& r) { return r.done(); });
    }));
    for (int i = 0; i + 1 < kCount; ++i) {
        EXPECT_EQ(requests[i].result(), WebResult::Success) << i << ": " << requests[i].error();
        EXPECT_EQ(requests[i].text(), "picture " + std::to_string(i));
    }
    EXPECT_EQ(requests.back().result(), WebResult::Cancelled);
    EXPECT_EQ(pictures.received().size(), static_cast<std::size_t>(kCount - 1));
    EXPECT_EQ(pictures.requestCount("/pic/" + std::to_string(kCount - 1) + ".png"), 0u);
    EXPECT_LE(most, kPool);
}

TEST_F(WebRequestTest, CompletionsAreDeliveredInTheOrderTheyFinished) {
    server.Get("/held", [&](const httplib::Request&, httplib::Response& res) {
        server.WaitGate("held");
        res.set_content("held", "text/plain");
    });
    server.ServeText("/quick", "quick");
    std::vector<std::string> order;
    auto held = WebRequest::Get(server.url("/held"));
    held.SetOnComplete([&](WebRequest& r) { order.push_back(r.text()); });
    held.Send();
    WebRequest::SendDetached(WebRequest::Get(server.url("/quick")),
                             [&](WebRequest& r) { order.push_back(r.text()); });

    // Both finish before the next frame, the quick one first; one frame delivers both.
    ASSERT_TRUE(web->WaitForCompletions(1, 5));
    server.OpenGate("held");
    ASSERT_TRUE(web->WaitForCompletions(2, 5));
    EXPECT_TRUE(order.empty());
    world->Step(1.0 / 60.0);
    EXPECT_EQ(order, (std::vector<std::string>{"quick", "held"}));
    EXPECT_EQ(web->pendingCount(), 0u);
}

// Sets (or with null, removes) an environment variable for the scope, then puts it back.

TEST_F(WebRequestTest, ProxiesFromTheEnvironmentApplyExceptToLoopback) {
    testsupport::LocalHttpServer proxy;
    proxy.Get(".*", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("via proxy", "text/plain");
    });
    server.ServeText("/direct", "direct");
    ScopedEnv noProxy("no_proxy", nullptr), noProxyUpper("NO_PROXY", nullptr);
    ScopedEnv httpProxy("http_proxy", proxy.url("").c_str());
    // The exceptions are read when the subsystem starts: start it under this environment.
    world.Restart();
    web = &world->AddSubsystem(std::make_unique<engine::WebRequests>(world.engine()));

    auto direct = WebRequest::Get(server.url("/direct"));
    auto remote = WebRequest::Get("http://arrow.invalid/page");  // never resolved: the proxy is
    direct.Send();
    remote.Send();
    ASSERT_TRUE(PumpUntil([&] { return direct.done() && remote.done(); }));
    EXPECT_EQ(direct.text(), "direct");
    EXPECT_EQ(remote.text(), "via proxy");
    auto seen = proxy.received();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].path.find("arrow.invalid"), std::string::npos) << seen[0].path;
}

TEST_F(WebRequestTest, HttpsRefusesACertificateNobodyVouchesFor) {
    // A self-signed certificate for 127.0.0.1, made on the spot.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
    ASSERT_TRUE(key && cert);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    ASSERT_GT(X509_sign(cert.get(), key.get(), EVP_sha256()), 0);

    httplib::SSLServer tls(cert.get(), key.get());
    ASSERT_TRUE(tls.is_valid());
    std::atomic<int> served{0};
    tls.Get("/", [&](const httplib::Request&, httplib::Response& res) {
        ++served;
        res.set_content("secret", "text/plain");
    });
    int port = tls.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread thread([&] { tls.listen_after_bind(); });
    while (!tls.is_running())
        std::this_thread::yield();

    auto req = WebRequest::Get("https://127.0.0.1:" + std::to_string(port) + "/");
    req.Send();
    bool finished = Finish(req);
    tls.stop();
    thread.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(req.result(), WebResult::ConnectionError);
    EXPECT_NE(req.error().find("certificate"), std::string::npos) << req.error();
    EXPECT_EQ(served, 0);
}

class WebRoutineHost : public engine::Behaviour {
  public:
    std::string url;
    bool finished = false;
    WebResult result = WebResult::InProgress;
    std::string text;
    uint64_t finishedInFrame = 0;

    engine::Routine Fetch() {
        auto req = WebRequest::Get(url);
        result = co_await req.Send();
        text = req.text();
        finished = true;
        finishedInFrame = engine::Engine::current().time().frameCount;
    }
};

TEST_F(WebRequestTest, ARoutineAwaitsTheRequest) {
    server.ServeText("/data", "payload");
    auto& host = engine::GameObject::Create("Fetcher").AddComponent<WebRoutineHost>();
    host.url = server.url("/data");
    host.StartRoutine(host.Fetch());
    EXPECT_FALSE(host.finished);
    ASSERT_TRUE(PumpUntil([&] { return host.finished; }));
    EXPECT_EQ(host.result, WebResult::Success);
    EXPECT_EQ(host.text, "payload");
    EXPECT_GE(host.finishedInFrame, 1u);
}

TEST_F(WebRequestTest, DestroyingTheOwnerOfAWaitingRoutineCancelsItsRequest) {
    server.Get("/held", [&](const httplib::Request&, httplib::Response& res) {
        server.WaitGate("held");
        res.set_content("held", "text/plain");
    });
    auto& host = engine::GameObject::Create("Fetcher").AddComponent<WebRoutineHost>();
    host.url = server.url("/held");
    host.StartRoutine(host.Fetch());
    engine::Ref<WebRoutineHost> ref(&host);
    world->Step(1.0 / 60.0);
    EXPECT_EQ(web->pendingCount(), 1u);

    engine::Destroy(&host.gameObject());
    world->Step(1.0 / 60.0);
    EXPECT_EQ(web->pendingCount(), 0u);
    server.OpenGate("held");
    world->Advance(0.1);  // a late reply finds nobody and harms nothing
    EXPECT_FALSE(ref);
}

TEST_F(WebRequestTest, BlockingSendWorksBeforeTheFirstFrame) {
    server.ServeText("/config", R"({"IsTestAd":true})", "application/json");
    auto req = WebRequest::Get(server.url("/config"));
    bool called = false;
    req.SetOnComplete([&](WebRequest&) { called = true; });
    EXPECT_EQ(req.SendBlocking(), WebResult::Success);
    EXPECT_TRUE(req.done());
    EXPECT_TRUE(called);
    EXPECT_EQ(req.text(), R"({"IsTestAd":true})");
    EXPECT_EQ(world->time().frameCount, 0u);
    EXPECT_EQ(web->pendingCount(), 0u);
}

TEST_F(WebRequestTest, ShutdownCancelsRequestsInFlightWithoutCallbacks) {
    server.Get("/held", [&](const httplib::Request&, httplib::Response& res) {
        server.WaitGate("held", 30);
        res.set_content("held", "text/plain");
    });
    int callbacks = 0;
    auto owned = WebRequest::Get(server.url("/held"));
    owned.SetOnComplete([&](WebRequest&) { ++callbacks; });
    owned.Send();
    WebRequest::SendDetached(WebRequest::Get(server.url("/held")),
                             [&](WebRequest&) { ++callbacks; });
    auto& host = engine::GameObject::Create("Fetcher").AddComponent<WebRoutineHost>();
    host.url = server.url("/held");
    host.StartRoutine(host.Fetch());
    ASSERT_TRUE(PumpUntil([&] { return server.requestCount("/held") == 3; }));

    world.Restart();  // the engine shuts down while all three wait for their replies
    EXPECT_TRUE(owned.done());
    EXPECT_EQ(owned.result(), WebResult::Cancelled);
    EXPECT_EQ(callbacks, 0);
    server.OpenGate("held");
}

TEST(WebRequestWithoutSubsystem, FailsAtOnceAndSaysWhy) {
    testsupport::TestWorld world;
    engine::LogCapture log;
    auto req = WebRequest::Get("http://127.0.0.1:1/x");
    bool called = false;
    req.SetOnComplete([&](WebRequest&) { called = true; });
    req.Send();
    EXPECT_TRUE(req.done());
    EXPECT_TRUE(called);
    EXPECT_EQ(req.result(), WebResult::ConnectionError);
    EXPECT_TRUE(log.Contains("no WebRequests subsystem"));
}

}  // namespace

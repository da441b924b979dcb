// A real HTTP server for tests: cpp-httplib on 127.0.0.1, on a port the OS picks, running on its
// own thread from construction until Stop() or destruction. Handlers may be added at any time
// (also while requests run); every request that arrives is recorded and can be read back.
//
//   testsupport::LocalHttpServer server;  // listening once constructed
//   server.ServeText("/getconfig/pubvendors", R"({"is_request_in_eea_or_unknown":false})",
//                    "application/json");
//   server.Post("/Haldo/HaldoWL", [](const httplib::Request& req, httplib::Response& res) {
//       res.set_content(R"({"rc":0,"msg":"ok","data":"<game/>"})", "application/json");
//   });
//   std::string address = server.url("/getconfig/pubvendors");  // http://127.0.0.1:<port>/...
//   ... let the code under test talk to it ...
//   EXPECT_EQ(server.received().back().body, expectedJson);
//
// Slow replies: a handler can wait on a named gate (WaitGate) that the test opens (OpenGate);
// stopping the server opens every gate, so a test never waits for a stalled handler at teardown.
// Each reply closes its connection (no keep-alive), so idle clients hold no server thread.
// Constructing one ignores SIGPIPE for the process: writing to a client that gave up must not
// kill the test.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <httplib.h>

namespace testsupport {

class LocalHttpServer {
  public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // What arrived, recorded before the handler runs.
    struct Received {
        std::string method;
        std::string path;  // without the query
        std::string body;  // exactly the bytes sent
        httplib::Headers headers;
        httplib::Params params;  // query parameters
    };

    // `threads`: requests handled at the same time (handlers waiting on gates each hold one).
    explicit LocalHttpServer(std::size_t threads = 32);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(std::string_view path = "/") const;

    // Handles `method` requests whose path fully matches the regular expression `pattern`. The
    // handler registered last wins where several match; without a match the reply is 404. The
    // request a handler sees holds the pattern's groups in `matches`. Handlers run on the server's
    // threads.
    void Handle(std::string method, const std::string& pattern, Handler handler);
    void Get(const std::string& pattern, Handler handler);
    void Post(const std::string& pattern, Handler handler);
    // GET `path` (taken literally) answers `body` with `status`.
    void ServeText(const std::string& path, std::string body,
                   std::string contentType = "text/plain", int status = 200);

    // Every request so far, in arrival order (a copy).
    std::vector<Received> received() const;
    // Requests so far whose path is `path`.
    std::size_t requestCount(std::string_view path) const;

    // For handlers: blocks until OpenGate(name), Stop(), or `maxSeconds` of real time; true when
    // the gate was opened. A gate stays open once opened.
    bool WaitGate(const std::string& name, double maxSeconds = 10);
    void OpenGate(const std::string& name);

    // Stops listening and joins the thread (waits for handlers that are still running). Idempotent.
    void Stop();

    // A loopback port with nothing listening on it (bound by the OS, then closed): connecting to
    // it is refused.
    static int UnusedPort();

  private:
    struct Route {
        std::string method;
        std::regex pattern;
        Handler handler;
    };
    // httplib with its listening socket reachable, to lengthen the accept queue.
    class Server : public httplib::Server {
      public:
        socket_t listeningSocket() const { return svr_sock_; }
    };
    void Dispatch(const httplib::Request& req, httplib::Response& res);
    void WaitUntilRunning() const;

    Server server_;
    int port_ = -1;
    std::thread thread_;

    mutable std::mutex mutex_;  // routes_, received_
    std::vector<Route> routes_;
    std::vector<Received> received_;

    std::mutex gateMutex_;
    std::condition_variable gateChanged_;
    std::set<std::string> openGates_;
    bool stopping_ = false;
};

}  // namespace testsupport

/*
 * Runs an HTTP server on its own thread and answers requests from a list of routes that tests can
 * extend while it runs. httplib passes requests to Dispatch, which records them, picks the newest
 * matching route and calls its handler on a server thread. Routes and recorded requests share one
 * mutex; gates have another, so a handler waiting on a gate does not hold up recording or
 * registration. Stop first releases the waiting handlers, then ends the listener and joins its
 * thread.
 */
#include "tests/support/LocalHttpServer.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

LocalHttpServer::LocalHttpServer(std::size_t threads) {
    std::signal(SIGPIPE, SIG_IGN);
    // httplib owns and deletes the pool it is given.
    server_.new_task_queue = [threads] {
        return std::make_unique<httplib::ThreadPool>(threads).release();
    };
    server_.set_keep_alive_max_count(1);
    // One catch-all serves these verbs, so httplib's own table is complete before the thread
    // starts. Routes added later go to `routes_`, which has a lock.
    auto dispatch = [this](const httplib::Request& req, httplib::Response& res) {
        Dispatch(req, res);
    };
    server_.Get(".*", dispatch);
    server_.Post(".*", dispatch);
    server_.Put(".*", dispatch);
    server_.Patch(".*", dispatch);
    server_.Delete(".*", dispatch);
    server_.Options(".*", dispatch);

    // Binding happens before the thread starts, so the port is known to url() as soon as the
    // constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // Throwing is possible here because no thread runs yet; the destructor would not be called to
    // join it.
    if (port_ <= 0) throw std::runtime_error("LocalHttpServer: cannot bind a port on 127.0.0.1");
    // httplib listens with a backlog of 5: a burst of connections beyond it loses SYNs, which the
    // client only sends again a second later. Listening again lengthens the queue.
    ::listen(server_.listeningSocket(), SOMAXCONN);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    WaitUntilRunning();
}

LocalHttpServer::~LocalHttpServer() {
    // Destroying a thread that is still joinable would end the whole program, so it has to be
    // joined first.
    Stop();
}

std::string LocalHttpServer::url(std::string_view path) const {
    // The path is appended unchanged and has to bring its own leading slash.
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void LocalHttpServer::Handle(std::string method, const std::string& pattern, Handler handler) {
    std::lock_guard lock(mutex_);
    // The expression is compiled here, so a malformed pattern throws at the test that registers it
    // and not later while a request is handled.
    routes_.push_back({std::move(method), std::regex(pattern), std::move(handler)});
}

void LocalHttpServer::Get(const std::string& pattern, Handler handler) {
    Handle("GET", pattern, std::move(handler));
}

void LocalHttpServer::Post(const std::string& pattern, Handler handler) {
    Handle("POST", pattern, std::move(handler));
}

void LocalHttpServer::ServeText(const std::string& path, std::string body, std::string contentType,
                                int status) {
    // The path literally: escape everything a regular expression would read.
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    // In the replacement, $& stands for the matched character, with a backslash put before it.
    // "/icon.png" becomes "/icon\.png", which no longer matches "/iconXpng".
    std::string pattern = std::regex_replace(path, special, R"(\$&)");
    Get(pattern, [body = std::move(body), contentType = std::move(contentType), status](
                     const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_content(body, contentType);
    });
}

std::vector<LocalHttpServer::Received> LocalHttpServer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::size_t LocalHttpServer::requestCount(std::string_view path) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(
        received_.begin(), received_.end(), [&](const Received& r) { return r.path == path; }));
}

bool LocalHttpServer::WaitGate(const std::string& name, double maxSeconds) {
    std::unique_lock lock(gateMutex_);
    // The condition is checked before waiting, so a gate opened earlier lets the handler through
    // at once.
    gateChanged_.wait_for(lock, std::chrono::duration<double>(maxSeconds),
                          [&] { return openGates_.contains(name) || stopping_; });
    // Asked again because the wait also ends on Stop or on the time limit; in those cases the
    // result is false unless the gate is open.
    return openGates_.contains(name);
}

void LocalHttpServer::OpenGate(const std::string& name) {
    {
        std::lock_guard lock(gateMutex_);
        openGates_.insert(name);
    }
    // The gates share one condition variable, so every waiter is woken and checks its own name.
    // The lock is already released, so they need not wait for it.
    gateChanged_.notify_all();
}

void LocalHttpServer::Stop() {
    // After the first Stop the thread is joined, so a further call, such as the destructor's,
    // returns here.
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(gateMutex_);
        // Set before the server is stopped, because the join waits for running handlers and one at
        // a gate would hold it up until its time limit.
        stopping_ = true;
    }
    gateChanged_.notify_all();
    // stop() before listen has started would be lost, and join would then wait forever.
    WaitUntilRunning();
    server_.stop();
    thread_.join();
}

int LocalHttpServer::UnusedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("LocalHttpServer: socket() failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system to choose; getsockname then writes the chosen number back into the
    // same address.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    // Checked after the socket is closed, so the failing path does not leave it open.
    if (port <= 0) throw std::runtime_error("LocalHttpServer: no free loopback port");
    return port;
}

void LocalHttpServer::Dispatch(const httplib::Request& req, httplib::Response& res) {
    Handler handler;
    // The handler sees the groups of its own pattern in `matches`.
    httplib::Request matched = req;
    {
        std::lock_guard lock(mutex_);
        // Recorded before a route is looked up, so requests that end in 404 appear too, and HEAD
        // keeps its own name.
        received_.push_back({req.method, req.path, req.body, req.headers, req.params});
        // HEAD requests reach the GET handlers, as in httplib.
        std::string method = req.method == "HEAD" ? "GET" : req.method;
        for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
            // The match results point into the path they were taken from, so the path and
            // `matches` have to belong to the same request copy, which lives until the handler
            // returns.
            if (it->method == method &&
                std::regex_match(matched.path, matched.matches, it->pattern)) {
                // Copied, because once the lock is released another thread may register a route
                // and move the elements of the list.
                handler = it->handler;
                break;
            }
        }
    }
    if (!handler) {
        res.status = 404;
        res.set_content("no handler for " + req.method + " " + req.path, "text/plain");
        return;
    }
    // Called without the lock, so a handler may wait at a gate, register routes or read the
    // recorded requests while other requests go on.
    handler(matched, res);
}

void LocalHttpServer::WaitUntilRunning() const {
    // The wait gives up after five seconds without reporting an error. The steady clock keeps that
    // limit independent of changes to the system time.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_.is_running() && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

}  // namespace testsupport

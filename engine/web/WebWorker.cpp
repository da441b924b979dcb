#include "engine/web/WebWorker.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Strings.h"
#include "engine/Url.h"
#include "engine/web/AssetAddress.h"
#include "engine/web/Loopback.h"
#include "engine/web/WebRedirect.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Loopback servers (tests, the development server) are reached directly; proxies from the
// environment apply to everything else, with the environment's own exceptions kept.
std::string NoProxyList() {
    std::string list = "localhost,127.0.0.1,::1";
    const char* env = std::getenv("no_proxy");
    if (!env || !*env) env = std::getenv("NO_PROXY");
    if (env && std::string_view(env) == "*") return "*";  // curl reads "*" only on its own
    if (env && *env) list.append(",").append(env);
    return list;
}
constexpr const char* kUserAgent = "ArrowEngine/1.0";

std::string UrlHost(const std::string& url) {
    return Url::Parse(url).host();
}

bool ProxyFromEnvironment(const std::string& url) {
    const bool https = url.starts_with("https:");
    // For plain http the upper-case HTTP_PROXY is left out, as curl itself ignores it; the empty
    // name in its place is skipped by the loop.
    for (const char* name : {https ? "https_proxy" : "http_proxy", https ? "HTTPS_PROXY" : "",
                             "all_proxy", "ALL_PROXY"}) {
        const char* env = *name ? std::getenv(name) : nullptr;
        if (env && *env) return true;
    }
    return false;
}

// True when ARROW_LOOPBACK_ONLY is set and `url` would leave this machine: such an address fails
// at once, before any name is looked up (redirect targets too, since the worker follows them
// itself), and a connection to a non-loopback address is refused. Through a proxy the name is not
// looked up here; the socket check still holds.
bool OffLoopback(const std::string& url) {
    return LoopbackOnly() && !IsLoopbackHost(UrlHost(url)) && !ProxyFromEnvironment(url);
}

curl_socket_t OpenLoopbackSocket(void*, curlsocktype, struct curl_sockaddr* address) {
    bool loopback = false;
    if (address->family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address->addr);
        loopback = (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    } else if (address->family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address->addr);
        loopback = IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
    }
    // curl treats this value as a failed connection. The address here is the resolved one, so a
    // harmless-looking name that points elsewhere is stopped too.
    if (!loopback) return CURL_SOCKET_BAD;
    return socket(address->family, address->socktype, address->protocol);
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            Log::Error("Web requests: curl_global_init failed");
    });
}

// 2.5 seconds become 2500; zero or a negative value becomes 1, which times out almost at once
// instead of never.
long Milliseconds(double seconds) {
    // At least 1 ms (0 would mean "no limit" to curl), at most a day.
    return static_cast<long>(std::clamp(seconds * 1000.0, 1.0, 86'400'000.0));
}

std::string TooLarge(std::size_t limit) {
    return "Response body exceeds the limit of " + std::to_string(limit) + " bytes";
}

// One HTTP transfer while it runs; worker thread only.
struct Transfer {
    WebJob job;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string body;
    WebHeaders headers;
    std::string statusLine;
    bool oversized = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    long redirects = 0;                              // hops followed so far
    std::chrono::steady_clock::time_point deadline;  // of the whole request, redirects included

    Transfer() = default;
    // curl holds pointers to this object and its members, so it must stay at one address; Run
    // keeps it behind a unique_ptr for that reason.
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        // The handle goes first because it still refers to the header list. It must already be out
        // of the multi handle by then.
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    // Subtracting avoids an overflow in the sum, and cannot wrap because the stored body never
    // exceeds the limit. With a limit of 10 and 8 bytes held, a chunk of 2 is accepted and a chunk
    // of 3 is refused. Chunks arrive decompressed, so the limit applies to the unpacked size.
    if (bytes > t->job.maxBodyBytes - t->body.size()) {
        t->oversized = true;
        return 0;  // anything but `bytes` ends the transfer at once
    }
    t->body.append(data, bytes);
    return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string_view line = Trim(std::string_view(data, size * count));
    if (line.starts_with("HTTP/")) {
        // A new reply (after a redirect or a 100 Continue): only the last one's headers count.
        t->statusLine = std::string(line);
        t->headers.clear();
    } else if (size_t colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
        t->headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                std::string(Trim(line.substr(colon + 1))));
    }
    // curl aborts the transfer if the count returned differs from what it passed in, so lines that
    // were ignored are reported as consumed too.
    return size * count;
}

// Sets up the easy handle; false (with `error`) if curl refuses an option, so that a request is
// never sent without its limits.
bool Configure(Transfer& t, const std::string& noProxy, std::string& error) {
    CURL* e = t.easy;
    CURLcode failed = CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
        CURLcode rc = curl_easy_setopt(e, option, value);
        if (rc != CURLE_OK && failed == CURLE_OK) failed = rc;
    };
    const WebJob& job = t.job;
    if (LoopbackOnly()) {
        if (OffLoopback(job.url)) {
            error =
                "Not a loopback address, and ARROW_LOOPBACK_ONLY is set: " + MaskAddress(job.url);
            return false;
        }
        set(CURLOPT_OPENSOCKETFUNCTION, &OpenLoopbackSocket);
    }
    std::chrono::duration<double> left = t.deadline - std::chrono::steady_clock::now();
    if (left.count() <= 0) {
        error = "Timed out after " + std::to_string(t.redirects) + " redirects";
        return false;
    }
    set(CURLOPT_URL, job.url.c_str());
    set(CURLOPT_PRIVATE, static_cast<void*>(&t));
    set(CURLOPT_ERRORBUFFER, t.errorBuffer);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    // The worker follows redirects itself, hop by hop, checking each target first.
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(std::min(job.connectTimeout, left.count())));
    set(CURLOPT_TIMEOUT_MS, Milliseconds(left.count()));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_NOPROXY, noProxy.c_str());
    set(CURLOPT_ACCEPT_ENCODING, "");
    set(CURLOPT_USERAGENT, kUserAgent);
    set(CURLOPT_MAXFILESIZE_LARGE,
        static_cast<curl_off_t>(std::min<std::uintmax_t>(job.maxBodyBytes, INT64_MAX)));
    set(CURLOPT_WRITEFUNCTION, &OnBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&t));
    set(CURLOPT_HEADERFUNCTION, &OnHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&t));
    for (const auto& [name, value] : job.headers) {
        std::string line = name;
        line.append(": ").append(value);
        t.headerList = curl_slist_append(t.headerList, line.c_str());
    }
    if (job.method == "POST") {
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
        set(CURLOPT_POSTFIELDS, job.body.data());
        // No "Expect: 100-continue" round trip before larger bodies.
        t.headerList = curl_slist_append(t.headerList, "Expect:");
    } else {
        set(CURLOPT_HTTPGET, 1L);
    }
    if (t.headerList) set(CURLOPT_HTTPHEADER, t.headerList);
    if (failed != CURLE_OK) {
        error = std::string("Cannot set up the request: ") + curl_easy_strerror(failed);
        return false;
    }
    return true;
}

WebCompletion Finish(Transfer& t, CURLcode code) {
    WebCompletion c;
    c.id = t.job.id;
    // Has to be a long, because curl writes the code through a long pointer. It stays 0 when no
    // reply came.
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    c.statusCode = static_cast<int>(status);
    c.headers = std::move(t.headers);
    // Tested before the general failure: when OnBody refuses a chunk, curl reports a write error,
    // which would otherwise end up as ConnectionError. The partial body is not passed on.
    if (t.oversized || code == CURLE_FILESIZE_EXCEEDED) {
        c.result = WebResult::DataProcessingError;
        c.error = TooLarge(t.job.maxBodyBytes);
    } else if (code != CURLE_OK) {
        c.result = WebResult::ConnectionError;
        c.error = t.errorBuffer[0] ? std::string(t.errorBuffer) : curl_easy_strerror(code);
    } else if (status >= 400) {
        c.result = WebResult::ProtocolError;
        c.error = t.statusLine.empty() ? "HTTP error " + std::to_string(status) : t.statusLine;
        c.body = std::move(t.body);  // error pages are kept for whoever wants to read them
    } else {
        // Whatever is below 400 lands here, including a 304 or a redirect status that curl had no
        // location to follow.
        c.result = WebResult::Success;
        c.body = std::move(t.body);
    }
    return c;
}

WebCompletion Failed(uint64_t id, WebResult result, std::string error) {
    WebCompletion c;
    c.id = id;
    c.result = result;
    c.error = std::move(error);
    return c;
}

bool IsRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The address a finished hop redirects to (resolved against the hop's own), or empty.
std::string RedirectTarget(const Transfer& t, long status) {
    if (!IsRedirectStatus(status)) return {};
    char* next = nullptr;
    if (curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &next) != CURLE_OK || !next) return {};
    return next;
}

// Turns the transfer into the request for its next hop. A POST becomes a GET except after 307 and
// 308, as browsers do it; credentials are not sent on to another host.
void PrepareNextHop(Transfer& t, std::string next, long status) {
    WebJob& job = t.job;
    auto drop = [&](std::string_view name) {
        std::erase_if(job.headers, [&](const auto& h) { return EqualsIgnoreCase(h.first, name); });
    };
    if (job.method == "POST" && status != 307 && status != 308) {
        job.method = "GET";
        job.body.clear();
        drop("Content-Type");
    }
    if (!EqualsIgnoreCase(UrlHost(job.url), UrlHost(next))) {
        drop("Authorization");
        drop("Cookie");
    }
    job.url = std::move(next);
    t.body.clear();
    t.headers.clear();
    t.statusLine.clear();
    t.oversized = false;
    t.errorBuffer[0] = '\0';
    if (t.headerList) curl_slist_free_all(t.headerList);
    t.headerList = nullptr;
    curl_easy_reset(t.easy);
    ++t.redirects;
}

}  // namespace

WebWorker::WebWorker(fs::path assetsDir, fs::path streamingDir)
    : assetsDir_(std::move(assetsDir)),
      streamingDir_(std::move(streamingDir)),
      noProxy_(NoProxyList()) {
    InitCurlOnce();
    multi_ = curl_multi_init();
    if (!multi_) {
        Log::Error("Web requests: curl_multi_init failed; every request will fail");
        stopping_ = true;
        return;
    }
    // Bounds the worker's sockets whatever is sent: transfers beyond the limit wait inside curl,
    // and idle connections kept for reuse are few.
    curl_multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, kWebMaxConnections);
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, kWebMaxIdleConnections);
    thread_ = std::thread([this] { Run(); });
}

WebWorker::~WebWorker() {
    // The thread must be joined before the multi handle is freed, as Run uses it up to its last
    // statement.
    Stop();
    if (multi_) curl_multi_cleanup(multi_);
}

void WebWorker::Submit(WebJob job) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            inbox_.push_back(std::move(job));
        } else {
            // Answered rather than dropped, so the request still reaches done through the normal
            // delivery.
            completed_.push_back(
                Failed(job.id, WebResult::Cancelled, "The web worker is not running"));
            finished_.notify_all();
            return;
        }
    }
    // Ends the worker's poll early; otherwise the job could wait up to a second. A wake-up sent
    // while the worker is not polling makes its next poll return at once, so it is not lost.
    curl_multi_wakeup(multi_);
}

void WebWorker::Cancel(uint64_t id) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        cancels_.insert(id);
    }
    curl_multi_wakeup(multi_);
}

std::vector<WebCompletion> WebWorker::TakeCompletions() {
    std::lock_guard lock(mutex_);
    std::vector<WebCompletion> out(std::make_move_iterator(completed_.begin()),
                                   std::make_move_iterator(completed_.end()));
    completed_.clear();
    return out;
}

WebCompletion WebWorker::WaitFor(uint64_t id) {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Takes just the matching completion and leaves the others queued in their order for
        // BeginFrame. The queue is searched before stopping_ is tested, so a result that arrived
        // before the stop is still returned.
        auto it = std::find_if(completed_.begin(), completed_.end(),
                               [id](const WebCompletion& c) { return c.id == id; });
        if (it != completed_.end()) {
            WebCompletion c = std::move(*it);
            completed_.erase(it);
            return c;
        }
        if (stopping_) return Failed(id, WebResult::Cancelled, "The web worker has stopped");
        finished_.wait(lock);
    }
}

bool WebWorker::WaitForQueued(std::size_t count, std::chrono::duration<double> timeout) {
    std::unique_lock lock(mutex_);
    return finished_.wait_for(lock, timeout, [&] {
        // A stop also ends the wait, hence the second size test below: with count 2 and one
        // completion queued, stopping wakes the caller and the result is false.
        return completed_.size() >= count || stopping_;
    }) && completed_.size() >= count;
}

std::size_t WebWorker::queuedCount() const {
    std::lock_guard lock(mutex_);
    return completed_.size();
}

void WebWorker::Stop() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that a waiter cannot test the flag, miss the notification and then
        // sleep for good.
        stopping_ = true;
    }
    finished_.notify_all();
    // Makes repeated calls harmless: WebRequests::Shutdown stops the worker, and the destructor
    // calls this again after the join.
    if (thread_.joinable()) {
        curl_multi_wakeup(multi_);
        thread_.join();
    }
}

void WebWorker::Post(WebCompletion completion) {
    {
        std::lock_guard lock(mutex_);
        completed_.push_back(std::move(completion));
    }
    finished_.notify_all();
}

// Runs on the worker thread without the lock, and blocks it: running HTTP transfers make no
// progress until the file has been read.
WebCompletion WebWorker::ReadAsset(const WebJob& job) const {
    std::string error;
    std::optional<fs::path> file = AssetAddress::Resolve(job.url, assetsDir_, streamingDir_, error);
    if (!file) return Failed(job.id, WebResult::ConnectionError, std::move(error));
    std::error_code ec;
    fs::file_status st = fs::status(*file, ec);
    if (!fs::exists(st))
        return Failed(job.id, WebResult::ConnectionError,
                      "Cannot read " + job.url + ": no such file");
    if (!fs::is_regular_file(st))
        return Failed(job.id, WebResult::ConnectionError,
                      "Cannot read " + job.url + ": not a file");
    std::uintmax_t size = fs::file_size(*file, ec);
    if (ec)
        return Failed(job.id, WebResult::ConnectionError,
                      "Cannot read " + job.url + ": " + ec.message());
    // Checked before reading so that an oversized file ends as DataProcessingError; a failure of
    // the read below is reported as ConnectionError.
    if (size > job.maxBodyBytes)
        return Failed(job.id, WebResult::DataProcessingError, TooLarge(job.maxBodyBytes));
    // Checked again as it is opened: the file may have been replaced since (by a FIFO, say).
    std::string why;
    std::optional<std::string> body = ReadRegularFile(*file, job.maxBodyBytes, why);
    if (!body)
        return Failed(job.id, WebResult::ConnectionError, "Cannot read " + job.url + ": " + why);
    WebCompletion c;
    c.id = job.id;
    c.result = WebResult::Success;
    c.body = std::move(*body);
    return c;
}

void WebWorker::Run() {
    std::unordered_map<uint64_t, std::unique_ptr<Transfer>> running;
    std::deque<WebJob> waitingPictures;  // in the order they were sent
    std::size_t picturesRunning = 0;

    // Ends a transfer that is in the multi handle, with or without a completion.
    auto end = [&](Transfer& t, std::optional<WebCompletion> completion) {
        if (completion) Post(std::move(*completion));
        if (t.job.kind == WebRequestKind::Picture) --picturesRunning;
        curl_multi_remove_handle(multi_, t.easy);
        const uint64_t id = t.job.id;  // `t` goes with the entry
        running.erase(id);
    };
    // Starts the current hop of `t`; false (with a posted completion) when it cannot start.
    auto launch = [&](Transfer& t) {
        std::string error = "Cannot create a transfer";
        if (t.easy && Configure(t, noProxy_, error) &&
            curl_multi_add_handle(multi_, t.easy) == CURLM_OK)
            return true;
        Post(Failed(t.job.id, WebResult::ConnectionError, std::move(error)));
        return false;
    };
    auto start = [&](WebJob job) {
        auto t = std::make_unique<Transfer>();
        t->job = std::move(job);
        t->easy = curl_easy_init();
        t->deadline = std::chrono::steady_clock::now() +
                      std::chrono::milliseconds(Milliseconds(t->job.timeout));
        if (!launch(*t)) return;
        if (t->job.kind == WebRequestKind::Picture) ++picturesRunning;
        uint64_t id = t->job.id;
        running.emplace(id, std::move(t));
    };
    // A finished hop: the next hop when it redirects and may be followed, else the completion.
    auto finished = [&](Transfer& t, CURLcode code) {
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        std::string next =
            code == CURLE_OK && !t.oversized ? RedirectTarget(t, status) : std::string();
        if (next.empty()) return end(t, Finish(t, code));
        std::string why = WebRedirect::Refusal(t.job.url, next, t.job.kind);
        if (why.empty() && t.redirects >= WebRedirect::MaxHops(t.job.kind))
            why = "more than " + std::to_string(WebRedirect::MaxHops(t.job.kind)) + " redirects";
        if (why.empty() && OffLoopback(next))
            why = "not a loopback address, and ARROW_LOOPBACK_ONLY is set";
        if (!why.empty()) {
            std::string error = "Refused the redirect from " + MaskAddress(t.job.url) + " to " +
                                MaskAddress(next) + ": " + why;
            Log::Warning("Web requests: " + error);
            WebCompletion c = Finish(t, code);
            c.result = WebResult::ConnectionError;
            c.body.clear();
            c.error = std::move(error);
            return end(t, std::move(c));
        }
        curl_multi_remove_handle(multi_, t.easy);
        PrepareNextHop(t, std::move(next), status);
        if (launch(t)) return;
        end(t, std::nullopt);  // already removed; removing again is harmless
    };

    for (;;) {
        std::vector<WebJob> jobs;
        std::unordered_set<uint64_t> cancels;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            jobs.swap(inbox_);
            cancels.swap(cancels_);
        }
        for (uint64_t id : cancels) {
            std::erase_if(waitingPictures, [id](const WebJob& j) { return j.id == id; });
            if (auto it = running.find(id); it != running.end()) end(*it->second, std::nullopt);
        }
        for (WebJob& job : jobs) {
            if (cancels.contains(job.id)) continue;
            switch (AssetAddress::Classify(job.url)) {
                case AddressKind::PackedAsset:
                    Post(ReadAsset(job));
                    break;
                case AddressKind::Unsupported:
                    Post(Failed(job.id, WebResult::ConnectionError,
                                "Unsupported address: " + job.url));
                    break;
                case AddressKind::Http:
                    if (job.kind == WebRequestKind::Picture)
                        waitingPictures.push_back(std::move(job));
                    else
                        start(std::move(job));
                    break;
            }
        }

        // Finished transfers free their places in the picture pool before it is refilled.
        for (bool again = true; again;) {
            while (picturesRunning < kWebMaxPictureDownloads && !waitingPictures.empty()) {
                WebJob job = std::move(waitingPictures.front());
                waitingPictures.pop_front();
                start(std::move(job));
            }
            int active = 0;
            curl_multi_perform(multi_, &active);
            again = false;
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                void* priv = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
                finished(*static_cast<Transfer*>(priv), msg->data.result);
                again = true;
            }
        }
        // Sleeps until a socket is ready, curl's next time-out, or a wake-up from another thread.
        curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
    for (auto& [id, t] : running)
        curl_multi_remove_handle(multi_, t->easy);
}

}  // namespace engine

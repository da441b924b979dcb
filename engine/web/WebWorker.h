// The web worker: one thread that runs every request (in the browser, the page's fetch: see
// WebWorkerFetch.cpp). HTTP and HTTPS go through one curl multi
// handle, so transfers run side by side, picture downloads a few at a time (the others wait in
// order), and redirects are followed here, each target checked before its name is looked up;
// packed assets are read from the assets folder on the same thread. Finished requests wait in a
// queue until the main thread takes them. Internal to engine/web: callers use WebRequest and the
// WebRequests subsystem.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif

#include "engine/web/WebResult.h"

namespace engine {

// Everything the worker needs to run one request (copied off the main thread's request).
struct WebJob {
    uint64_t id = 0;
    std::string method = "GET";  // "GET" or "POST"
    std::string url;
    std::string body;                                          // POST only
    std::vector<std::pair<std::string, std::string>> headers;  // request headers
    double connectTimeout = kWebDefaultConnectTimeout;         // seconds
    double timeout = kWebDefaultTimeout;                       // seconds
    std::size_t maxBodyBytes = kWebDefaultMaxBodyBytes;
    WebRequestKind kind = WebRequestKind::Endpoint;
};

// How one request ended, as handed back to the main thread.
struct WebCompletion {
    uint64_t id = 0;
    WebResult result = WebResult::ConnectionError;
    int statusCode = 0;  // HTTP status of the last reply; 0 without one (and for packed assets)
    std::string body;
    std::string error;
    WebHeaders headers;
};

class WebWorker {
  public:
    // Packed assets are read from `assetsDir` (file URLs, plain paths) and `streamingDir` (jar
    // form). Starts the thread.
    WebWorker(std::filesystem::path assetsDir, std::filesystem::path streamingDir);
    ~WebWorker();
    WebWorker(const WebWorker&) = delete;
    WebWorker& operator=(const WebWorker&) = delete;

    // Any thread. A job submitted after Stop completes at once as cancelled.
    void Submit(WebJob job);
    // Any thread: drops the request; its completion (if already queued) stays and is ignored.
    void Cancel(uint64_t id);

    // Finished requests in the order they finished; the queue is emptied.
    std::vector<WebCompletion> TakeCompletions();
    // Blocks until the request `id` has finished and takes its completion out of the queue (the
    // others stay in order).
    WebCompletion WaitFor(uint64_t id);
    // Blocks until at least `count` completions are queued or `timeout` passes; true if they are.
    bool WaitForQueued(std::size_t count, std::chrono::duration<double> timeout);
    std::size_t queuedCount() const;

    // Cancels every running request and joins the thread. Idempotent.
    void Stop();

#ifdef __EMSCRIPTEN__
    // From the page's fetch callbacks: one request ended.
    void Finished(WebCompletion completion);
    const WebJob* Running(uint64_t id) const;
#endif

  private:
    void Run();
    void Post(WebCompletion completion);
    WebCompletion ReadAsset(const WebJob& job) const;

    const std::filesystem::path assetsDir_, streamingDir_;
    const std::string noProxy_;  // hosts reached without a proxy (CURLOPT_NOPROXY)
    mutable std::mutex mutex_;
    std::condition_variable finished_;
    std::vector<WebJob> inbox_;
    std::unordered_set<uint64_t> cancels_;
    std::deque<WebCompletion> completed_;
    bool stopping_ = false;
#ifdef __EMSCRIPTEN__
    void Start(WebJob job);
    void StartWaitingPictures();
    std::unordered_map<uint64_t, WebJob> running_;  // fetches under way, by id
    std::deque<WebJob> waitingPictures_;            // in the order they were sent
    std::size_t picturesRunning_ = 0;
#else
    CURLM* multi_ = nullptr;  // made here, used on the worker; other threads only wake it
    std::thread thread_;
#endif
};

}  // namespace engine

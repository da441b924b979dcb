/*
 * Carries web requests from the main thread to the worker and back. Submit records the caller's
 * state under a new id and hands the worker a job; BeginFrame or WaitFor later fetches the
 * completion, and Deliver uses the id to find the state, fill it in and run the callback. A
 * completion whose id has left live_ is dropped, which is how cancelled requests stay silent.
 */
#include "engine/web/WebRequests.h"

#include <chrono>
#include <exception>

#include "engine/Log.h"
#include "engine/Strings.h"
#include "engine/web/WebRequestState.h"
#include "engine/web/WebWorker.h"

namespace engine {

using detail::WebRequestState;

WebRequests::WebRequests(Engine& engine)
    : worker_(std::make_unique<WebWorker>(engine.app().dataPath(),
                                          engine.app().streamingAssetsPath())) {}

WebRequests::~WebRequests() {
    Shutdown();
}

WebRequests* WebRequests::current() {
    Engine* engine = Engine::currentOrNull();
    return engine ? engine->subsystem<WebRequests>() : nullptr;
}

void WebRequests::BeginFrame() {
    std::vector<WebCompletion> batch = worker_->TakeCompletions();
    for (WebCompletion& c : batch)
        Deliver(c);
}

// The worker is joined first, so nothing runs while the states are marked cancelled. Callbacks are
// dropped, not called.
void WebRequests::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    worker_->Stop();
    for (auto& [id, s] : live_) {
        s->web = nullptr;
        s->done = true;
        s->result = WebResult::Cancelled;
        s->error = "Cancelled: the engine shut down";
        s->onComplete = nullptr;
    }
    live_.clear();
    detached_.clear();
}

// Delivers nothing itself. With one completion queued and a count of 2, it returns false as soon
// as the worker stops, without using up the time.
bool WebRequests::WaitForCompletions(std::size_t count, double seconds) {
    return worker_->WaitForQueued(count, std::chrono::duration<double>(seconds));
}

void WebRequests::Submit(WebRequestState& s) {
    if (shutDown_) {
        s.done = true;
        s.result = WebResult::Cancelled;
        s.error = "Cancelled: the engine shut down";
        s.onComplete = nullptr;
        return;
    }
    // Ids are not reused, so a late completion cannot match a newer request.
    s.id = nextId_++;
    s.web = this;
    live_[s.id] = &s;
    WebJob job;
    job.id = s.id;
    job.method = s.method;
    job.url = s.url;
    job.body = std::move(s.body);  // only the worker needs it from now on
    job.headers = s.headers;
    job.connectTimeout = s.connectTimeout;
    job.timeout = s.timeout;
    job.maxBodyBytes = s.maxBodyBytes;
    job.kind = s.kind;
    worker_->Submit(std::move(job));
}

void WebRequests::Cancel(WebRequestState& s) {
    live_.erase(s.id);
    s.web = nullptr;
    worker_->Cancel(s.id);
}

// Runs the callback inside this call, ahead of completions that finished earlier and are still
// queued.
void WebRequests::WaitFor(WebRequestState& s) {
    WebCompletion c = worker_->WaitFor(s.id);
    Deliver(c);
}

void WebRequests::Adopt(WebRequest request) {
    auto held = std::make_unique<WebRequest>(std::move(request));
    if (!held->sent()) held->Send();
    WebRequestState* s = held->state_.get();
    // Still running: keep it until it completes. Otherwise it has already called back.
    if (s && s->web == this) detached_.emplace(s->id, std::move(held));
}

void WebRequests::Deliver(WebCompletion& c) {
    auto it = live_.find(c.id);
    if (it == live_.end()) return;  // cancelled after it finished
    WebRequestState& s = *it->second;
    // Removed before the callback runs, since a callback that sends a request changes live_ and
    // could invalidate the iterator.
    live_.erase(it);
    s.web = nullptr;
    s.done = true;
    s.result = c.result;
    s.statusCode = c.statusCode;
    s.responseBody = std::move(c.body);
    s.error = std::move(c.error);
    s.responseHeaders = std::move(c.headers);

    // A detached request lives until its callback has returned.
    std::unique_ptr<WebRequest> held;
    if (auto d = detached_.find(c.id); d != detached_.end()) {
        held = std::move(d->second);
        detached_.erase(d);
    }
    // Moved to a local so that the function outlives the request if the callback destroys it.
    WebRequest::Callback cb = std::move(s.onComplete);
    s.onComplete = nullptr;
    if (!cb || !s.owner) return;
    std::string url = MaskAddress(s.url);  // the callback may destroy the request
    // An exception stops here, so the rest of the batch in BeginFrame is still delivered.
    try {
        cb(*s.owner);
    } catch (const std::exception& e) {
        Log::Error("Web request callback for " + url + " threw: " + e.what());
    } catch (...) {
        Log::Error("Web request callback for " + url + " threw an unknown exception");
    }
}

}  // namespace engine

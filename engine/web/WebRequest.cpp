/*
 * Implements the request handle as a thin front over a shared state record: setters fill the
 * record until it is sent or aborted, Send passes it to the current WebRequests subsystem, and the
 * accessors read the outcome from it. With no subsystem, Send completes the request on the spot as
 * a ConnectionError. The handle owns the record, while awaiting routines hold only weak pointers,
 * so a destroyed request reads as Cancelled to them. A moved-from handle has no record, and the
 * methods check for that first.
 */
#include "engine/web/WebRequest.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "engine/Log.h"
#include "engine/Strings.h"
#include "engine/web/WebRequestState.h"
#include "engine/web/WebRequests.h"

namespace engine {

using detail::WebRequestState;

const char* WebResultName(WebResult result) {
    switch (result) {
        case WebResult::InProgress:
            return "InProgress";
        case WebResult::Success:
            return "Success";
        case WebResult::ConnectionError:
            return "ConnectionError";
        case WebResult::ProtocolError:
            return "ProtocolError";
        case WebResult::DataProcessingError:
            return "DataProcessingError";
        case WebResult::Cancelled:
            return "Cancelled";
    }
    // Reached only by a value outside the enum; the switch has no default.
    return "Unknown";
}

namespace {

// Stands in for the record of a moved-from handle, so that accessors returning references always
// have something that outlives the call.
const WebRequestState& EmptyState() {
    static const WebRequestState empty;
    return empty;
}

// Accepts bytes 0x21 to 0x7e except the colon, which would end the name early.
bool ValidHeaderName(std::string_view name) {
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7f && c != ':';
    });
}

// A line break in a value would start another header line in the request.
bool ValidHeaderValue(std::string_view value) {
    return std::none_of(value.begin(), value.end(),
                        [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

}  // namespace

WebRequest::WebRequest(std::string method, std::string url)
    : state_(std::make_shared<WebRequestState>()) {
    state_->method = std::move(method);
    state_->url = std::move(url);
    state_->owner = this;
}

WebRequest WebRequest::Get(std::string url) {
    return WebRequest("GET", std::move(url));
}

// The content type goes through the same check as other headers: a malformed one is logged and the
// request is left without it.
WebRequest WebRequest::Post(std::string url, std::string body, std::string contentType) {
    WebRequest r("POST", std::move(url));
    r.state_->body = std::move(body);
    r.SetRequestHeader("Content-Type", std::move(contentType));
    return r;
}

// The record points back to its handle, so each move must update that pointer or it would refer to
// the emptied object.
WebRequest::WebRequest(WebRequest&& other) noexcept : state_(std::move(other.state_)) {
    if (state_) state_->owner = this;
}

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
    if (this != &other) {
        // The request held until now is cancelled before its record is replaced; the
        // self-assignment test above keeps a request from cancelling itself.
        Abort();
        state_ = std::move(other.state_);
        if (state_) state_->owner = this;
    }
    return *this;
}

WebRequest::~WebRequest() {
    Abort();
}

namespace {
bool Configurable(const std::shared_ptr<WebRequestState>& s, const char* what) {
    if (!s) return false;
    // Both flags are needed: a request aborted before sending is done without ever having been
    // sent.
    if (!s->sent && !s->done) return true;
    Log::Warning(std::string("WebRequest::") + what + " after Send is ignored (" +
                 MaskAddress(s->url) + ")");
    return false;
}
}  // namespace

void WebRequest::SetConnectTimeout(double seconds) {
    if (Configurable(state_, "SetConnectTimeout")) state_->connectTimeout = seconds;
}

void WebRequest::SetTimeout(double seconds) {
    if (Configurable(state_, "SetTimeout")) state_->timeout = seconds;
}

void WebRequest::SetMaxBodyBytes(std::size_t bytes) {
    if (Configurable(state_, "SetMaxBodyBytes")) state_->maxBodyBytes = bytes;
}

void WebRequest::SetKind(WebRequestKind kind) {
    if (Configurable(state_, "SetKind")) state_->kind = kind;
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
    if (!Configurable(state_, "SetRequestHeader")) return;
    if (!ValidHeaderName(name) || !ValidHeaderValue(value)) {
        Log::Error("WebRequest: refused the malformed request header '" + name + "' for " +
                   MaskAddress(state_->url));
        return;
    }
    auto& headers = state_->headers;
    // Compares without case, so setting "content-type" on a Post replaces its "Content-Type"
    // instead of sending both. This must run before the name is moved into the list.
    auto same = [&](const auto& h) { return EqualsIgnoreCase(h.first, name); };
    std::erase_if(headers, same);
    headers.emplace_back(std::move(name), std::move(value));
}

void WebRequest::SetOnComplete(Callback onComplete) {
    if (Configurable(state_, "SetOnComplete")) state_->onComplete = std::move(onComplete);
}

WebRequest::SendOperation WebRequest::Send() {
    if (!state_) return SendOperation({});
    if (state_->sent || state_->done) {
        Log::Warning("WebRequest::Send: " + MaskAddress(state_->url) + " was already sent");
        return SendOperation(state_);
    }
    // Set before the hand-over, so from here on the setters and a second Send are turned away.
    state_->sent = true;
    if (WebRequests* web = WebRequests::current()) {
        web->Submit(*state_);
        return SendOperation(state_);
    }
    Log::Error("WebRequest: no WebRequests subsystem is installed; " + MaskAddress(state_->url) +
               " fails");
    // The outcome is complete before the callback runs, so the callback sees a finished request.
    state_->done = true;
    state_->result = WebResult::ConnectionError;
    state_->error = "No WebRequests subsystem is installed";
    // Run from a local, because a callback that assigns a new request to the handle would
    // otherwise destroy the function while it executes. Exceptions are logged and stop here, so
    // Send still returns.
    if (Callback cb = std::move(state_->onComplete)) {
        try {
            cb(*this);
        } catch (const std::exception& e) {
            Log::Error(std::string("WebRequest callback threw: ") + e.what());
        } catch (...) {
            Log::Error("WebRequest callback threw an unknown exception");
        }
    }
    return SendOperation(state_);
}

WebResult WebRequest::SendBlocking() {
    if (!state_) return WebResult::Cancelled;
    if (state_->sent || state_->done) {
        Log::Warning("WebRequest::SendBlocking: " + MaskAddress(state_->url) + " was already sent");
        return state_->result;
    }
    Send();
    // When Send has already failed for want of a subsystem, web is null and there is nothing to
    // wait for.
    if (state_->web) state_->web->WaitFor(*state_);
    // The handle is tested again because a callback run during the wait may have moved it away.
    return state_ ? state_->result : WebResult::Cancelled;
}

void WebRequest::SendDetached(WebRequest request, Callback onComplete) {
    if (!request.state_) return;
    request.state_->onComplete = std::move(onComplete);
    if (WebRequests* web = WebRequests::current()) {
        // The subsystem takes over the handle itself; otherwise the request would be cancelled
        // when this parameter is destroyed.
        web->Adopt(std::move(request));
        return;
    }
    request.Send();  // fails at once and calls back
}

// A finished request keeps its result. An unfinished one is withdrawn from the subsystem first,
// then marked done; this also holds before sending, after which Send only warns. Clearing the
// callback also releases whatever it captured.
void WebRequest::Abort() {
    if (!state_ || state_->done) return;
    if (state_->web) state_->web->Cancel(*state_);
    state_->done = true;
    state_->result = WebResult::Cancelled;
    state_->error = "Request aborted";
    state_->onComplete = nullptr;
}

const std::string& WebRequest::url() const {
    return (state_ ? *state_ : EmptyState()).url;
}
const std::string& WebRequest::method() const {
    return (state_ ? *state_ : EmptyState()).method;
}
bool WebRequest::sent() const {
    return state_ && state_->sent;
}
bool WebRequest::done() const {
    return state_ && state_->done;
}
WebResult WebRequest::result() const {
    return state_ ? state_->result : WebResult::Cancelled;
}
int WebRequest::statusCode() const {
    return state_ ? state_->statusCode : 0;
}
const std::string& WebRequest::text() const {
    return (state_ ? *state_ : EmptyState()).responseBody;
}
// A view into the stored body, not a copy: it must not be used after the request is destroyed or
// reassigned.
std::span<const std::uint8_t> WebRequest::bytes() const {
    const std::string& b = text();
    return {reinterpret_cast<const std::uint8_t*>(b.data()), b.size()};
}
const std::string& WebRequest::error() const {
    return (state_ ? *state_ : EmptyState()).error;
}
const WebHeaders& WebRequest::responseHeaders() const {
    return (state_ ? *state_ : EmptyState()).responseHeaders;
}
std::string WebRequest::responseHeader(std::string_view name) const {
    for (const auto& [n, v] : responseHeaders())
        if (EqualsIgnoreCase(n, name)) return v;
    return {};
}

// An expired record counts as finished, so the routine does not suspend for a request that is
// gone.
bool WebRequest::SendOperation::await_ready() const noexcept {
    auto s = state_.lock();
    return !s || s->done;
}

void WebRequest::SendOperation::await_suspend(Routine::Handle h) {
    // The condition captures its own weak pointer rather than this operation, so waiting neither
    // depends on the operation's lifetime nor keeps the request alive.
    detail::SuspendRoutine(
        h, RoutineWait{RoutineWait::Kind::Until, detail::CurrentFrame(), 0, [w = state_] {
                           auto s = w.lock();
                           return !s || s->done;
                       }});
}

WebResult WebRequest::SendOperation::await_resume() const noexcept {
    auto s = state_.lock();
    return s ? s->result : WebResult::Cancelled;
}

}  // namespace engine

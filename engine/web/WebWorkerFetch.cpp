// The browser's form of the web worker: no thread and no libcurl. HTTP and HTTPS go through the
// page's fetch, which runs transfers side by side and calls back on later turns of the event loop;
// those callbacks only queue the completion, which the main thread takes at the start of its next
// frame, in the order the requests finished, as on the desktop. Picture downloads run a few at a
// time (the others wait in order). The browser follows redirects itself: where one led is checked
// when the reply arrives (WebRedirect's rules, against the address the reply came from), and a
// reply from a place the request may not go is dropped as a refused redirect. Packed assets are
// read from the page's file system (the packed assets) at once. A request cannot block the page:
// waiting for an http request that has not finished fails it (WaitFor).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include <emscripten.h>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Strings.h"
#include "engine/Url.h"
#include "engine/web/AssetAddress.h"
#include "engine/web/Loopback.h"
#include "engine/web/WebRedirect.h"
#include "engine/web/WebWorker.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// A plain C callback carries only a request id, so this pointer is how arrow_fetch_done finds the
// object that holds the job.
WebWorker* theWorker = nullptr;  // the one worker the page's callbacks report to

std::string TooLarge(std::size_t limit) {
    return "Response body exceeds the limit of " + std::to_string(limit) + " bytes";
}

// For requests that end without a usable reply: status, headers and body keep their defaults.
WebCompletion Failed(uint64_t id, WebResult result, std::string error) {
    WebCompletion c;
    c.id = id;
    c.result = result;
    c.error = std::move(error);
    return c;
}

// Headers as "Name: value" lines.
std::string HeaderLines(const std::vector<std::pair<std::string, std::string>>& headers) {
    std::string out;
    for (const auto& [name, value] : headers)
        out.append(name).append(": ").append(value).append("\n");
    return out;
}

// clang-format off
EM_JS(void, ArrowFetchStart, (double id, const char* method, const char* url, const char* headerLines,
                              const char* body, int bodySize, double timeoutMs, double maxBytes), {
    var fetches = Module["arrowFetches"] || (Module["arrowFetches"] = {});
    var ctrl = new AbortController();
    var state = {ctrl: ctrl, timedOut: false, done: false};
    fetches[id] = state;
    state.timer = setTimeout(function() { state.timedOut = true; ctrl.abort(); }, timeoutMs);
    var headers = new Headers();
    UTF8ToString(headerLines).split("\n").forEach(function(line) {
        // Only the first colon splits, so a value may hold more of them. The text ends in a
        // newline, which leaves an empty last piece; indexOf gives -1 there and the piece is
        // skipped.
        var colon = line.indexOf(":");
        if (colon > 0) {
            // append throws on a name or value the browser does not accept. Caught here, that
            // costs one header and not the whole request.
            try { headers.append(line.substring(0, colon), line.substring(colon + 1).trim()); }
            catch (e) { console.warn("arrow: request header refused: " + e); }
        }
    });
    var init = {method: UTF8ToString(method), headers: headers, signal: ctrl.signal,
                redirect: "follow", credentials: "omit", cache: "no-store"};
    if (init.method === "POST") init.body = HEAPU8.slice(body, body + bodySize);
    var text = function(s) {
        // lengthBytesUTF8 leaves out the closing zero, hence the extra byte. Take frees this copy
        // on the C++ side.
        var size = lengthBytesUTF8(s) + 1;
        var p = _arrow_engine_alloc(size);
        stringToUTF8(s, p, size);
        return p;
    };
    var finish = function(kind, status, statusLine, headerText, finalUrl, bytes, error) {
        // A request is reported once. An exception thrown while reporting lands in the catch at
        // the end of the chain, which calls finish again.
        if (state.done) return;
        state.done = true;
        clearTimeout(state.timer);
        delete fetches[id];
        // p stays 0 for a missing or empty body, and arrow_fetch_done then neither reads nor frees
        // it. Otherwise it is an offset into the module's memory, so it stays good if the
        // allocations made by text() grow that memory.
        var p = 0;
        if (bytes && bytes.length > 0) {
            p = _arrow_engine_alloc(bytes.length);
            HEAPU8.set(bytes, p);
        }
        // Ownership of the four texts and the body passes to arrow_fetch_done, which frees them
        // even when nobody wants the reply any more.
        _arrow_fetch_done(id, kind, status, text(statusLine), text(headerText), text(finalUrl),
                          p, bytes ? bytes.length : 0, text(error));
    };
    fetch(UTF8ToString(url), init).then(function(resp) {
        var headerText = "";
        // fetch gives header names in lower case and joins repeated ones with a comma, so
        // ParseHeaderLines sees one line per name.
        resp.headers.forEach(function(value, name) { headerText += name + ": " + value + "\n"; });
        var statusLine = "HTTP " + resp.status + (resp.statusText ? " " + resp.statusText : "");
        var declared = resp.headers.get("content-length");
        // Refuses a large reply before its body is downloaded. An absent length is null and an
        // unreadable one turns into NaN, which compares false; both leave the limit to the count
        // in pump.
        if (declared !== null && +declared > maxBytes) {
            ctrl.abort();
            finish(2, resp.status, statusLine, headerText, resp.url, null, "");
            return;
        }
        // Some replies have no body stream, a 204 for example; they count as complete with zero
        // bytes.
        if (!resp.body) {
            finish(0, resp.status, statusLine, headerText, resp.url, new Uint8Array(0), "");
            return;
        }
        var reader = resp.body.getReader();
        var chunks = [];
        var total = 0;
        // Reads one chunk per call and calls itself for the next. The promises are returned so
        // that a read broken off by a time-out, a cancel or a lost connection reaches the catch
        // below.
        var pump = function() {
            return reader.read().then(function(part) {
                if (part.done) {
                    // total is the sum of the chunk lengths, so they fit exactly: chunks of 3 and
                    // 5 bytes go to offsets 0 and 3 of an array of 8.
                    var all = new Uint8Array(total);
                    var at = 0;
                    chunks.forEach(function(c) { all.set(c, at); at += c.length; });
                    finish(0, resp.status, statusLine, headerText, resp.url, all, "");
                    return;
                }
                total += part.value.length;
                // Checked before the chunk is kept, so no more than maxBytes is ever held. With a
                // limit of 100, chunks of 60 and 40 pass, while 60 and 41 end the request as kind
                // 2.
                if (total > maxBytes) {
                    ctrl.abort();
                    finish(2, resp.status, statusLine, headerText, resp.url, null, "");
                    return;
                }
                chunks.push(part.value);
                return pump();
            });
        };
        return pump();
    }).catch(function(e) {
        // The worker forgot this id before it asked for the abort, so only the page's own record
        // is cleared and nothing is reported.
        if (state.cancelled) { state.done = true; clearTimeout(state.timer); delete fetches[id]; return; }
        // A time-out also arrives as an abort error; the flag set by the timer tells it from other
        // failures.
        var why = state.timedOut ? "Timed out after " + timeoutMs + " milliseconds"
                                 : (e && e.message ? e.message : "" + e);
        finish(1, 0, "", "", "", null, why);
    });
});

// An id that has finished has no entry left and is ignored. The cancelled flag goes up before the
// abort, because the rejected promise reads it to stay silent.
EM_JS(void, ArrowFetchCancel, (double id), {
    var fetches = Module["arrowFetches"];
    var state = fetches && fetches[id];
    if (!state) return;
    state.cancelled = true;
    clearTimeout(state.timer);
    state.ctrl.abort();
});
// clang-format on

std::string Take(char* text) {
    // Copies the text up to its closing zero and frees the buffer, so a pointer may be passed here
    // only once.
    if (!text) return {};
    std::string out(text);
    std::free(text);
    return out;
}

WebHeaders ParseHeaderLines(std::string_view text) {
    WebHeaders out;
    while (!text.empty()) {
        // A last line without a newline gives npos, which min turns into the rest of the text. For
        // "A: 1\nB: 2" the first pass has end 4 and drops 5 characters; the second has end 4 again
        // and drops the remaining 4.
        size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // Clamped because remove_prefix past the end is undefined.
        text.remove_prefix(std::min(end + 1, text.size()));
        size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) continue;
        out.emplace_back(std::string(Trim(line.substr(0, colon))),
                         std::string(Trim(line.substr(colon + 1))));
    }
    return out;
}

}  // namespace

WebWorker::WebWorker(fs::path assetsDir, fs::path streamingDir)
    : assetsDir_(std::move(assetsDir)), streamingDir_(std::move(streamingDir)) {
    // The worker made last receives the callbacks.
    theWorker = this;
}

WebWorker::~WebWorker() {
    Stop();
    // A newer worker may have taken the pointer over; it must not be unhooked by the end of an
    // older one.
    if (theWorker == this) theWorker = nullptr;
}

void WebWorker::Submit(WebJob job) {
    // Each refusal below queues a completion too, so whoever waits for this id still gets an
    // answer.
    if (stopping_) {
        completed_.push_back(Failed(job.id, WebResult::Cancelled, "The web worker is not running"));
        return;
    }
    switch (AssetAddress::Classify(job.url)) {
        case AddressKind::PackedAsset:
            Post(ReadAsset(job));
            return;
        case AddressKind::Unsupported:
            Post(Failed(job.id, WebResult::ConnectionError, "Unsupported address: " + job.url));
            return;
        case AddressKind::Http:
            break;
    }
    // Tested before the picture queue, so a refused address takes neither a slot nor a place in
    // line. Packed assets have returned above and are not affected.
    if (LoopbackOnly() && !IsLoopbackHost(Url::Parse(job.url).host())) {
        Post(Failed(
            job.id, WebResult::ConnectionError,
            "Not a loopback address, and ARROW_LOOPBACK_ONLY is set: " + MaskAddress(job.url)));
        return;
    }
    // Only pictures are limited; other kinds start at once, however many are running.
    if (job.kind == WebRequestKind::Picture && picturesRunning_ >= kWebMaxPictureDownloads) {
        waitingPictures_.push_back(std::move(job));
        return;
    }
    Start(std::move(job));
}

void WebWorker::Start(WebJob job) {
    // Paired with the decrement in Finished or Cancel; Stop resets the count to zero.
    if (job.kind == WebRequestKind::Picture) ++picturesRunning_;
    // Read before the job is moved into running_, after which the parameter must not be used.
    const uint64_t id = job.id;
    std::string lines = HeaderLines(job.headers);
    auto [it, added] = running_.emplace(id, std::move(job));
    const WebJob& j = it->second;
    // The page's fetch has no separate connection time-out: the whole request's bounds both.
    const double timeout = std::clamp(j.timeout, 0.001, 86'400.0) * 1000.0;
    // The pointers need to live only for this call: the script copies the texts and the body
    // before it returns. The time-out goes over in milliseconds, so 30 s becomes 30,000. An id
    // survives the trip through double exactly up to 2^53.
    ArrowFetchStart(static_cast<double>(id), j.method.c_str(), j.url.c_str(), lines.c_str(),
                    j.body.data(), static_cast<int>(j.body.size()), timeout,
                    static_cast<double>(j.maxBodyBytes));
}

void WebWorker::StartWaitingPictures() {
    // Fills every free slot, oldest job first. Finished and Cancel call this after giving a slot
    // back; without that the waiting pictures would never start.
    while (picturesRunning_ < kWebMaxPictureDownloads && !waitingPictures_.empty()) {
        WebJob job = std::move(waitingPictures_.front());
        waitingPictures_.pop_front();
        Start(std::move(job));
    }
}

// The pointer leads into running_ and is good only until Finished, Cancel or Stop erases the
// entry.
const WebJob* WebWorker::Running(uint64_t id) const {
    auto it = running_.find(id);
    return it == running_.end() ? nullptr : &it->second;
}

void WebWorker::Finished(WebCompletion completion) {
    auto it = running_.find(completion.id);
    if (it == running_.end()) return;  // cancelled
    // The kind has to be read before the erase, and the slot given back before
    // StartWaitingPictures looks for one.
    if (it->second.kind == WebRequestKind::Picture) --picturesRunning_;
    running_.erase(it);
    Post(std::move(completion));
    StartWaitingPictures();
}

void WebWorker::Cancel(uint64_t id) {
    // A waiting picture has no fetch and holds no slot, so taking it out of the line is enough.
    // Cancel posts no completion, and one already queued stays queued.
    std::erase_if(waitingPictures_, [id](const WebJob& j) { return j.id == id; });
    auto it = running_.find(id);
    if (it == running_.end()) return;
    if (it->second.kind == WebRequestKind::Picture) --picturesRunning_;
    running_.erase(it);
    ArrowFetchCancel(static_cast<double>(id));
    StartWaitingPictures();
}

std::vector<WebCompletion> WebWorker::TakeCompletions() {
    std::vector<WebCompletion> out(std::make_move_iterator(completed_.begin()),
                                   std::make_move_iterator(completed_.end()));
    // Moving the elements out leaves empty shells behind, which would be handed out again without
    // this.
    completed_.clear();
    return out;
}

WebCompletion WebWorker::WaitFor(uint64_t id) {
    auto it = std::find_if(completed_.begin(), completed_.end(),
                           [id](const WebCompletion& c) { return c.id == id; });
    // Packed assets and refused requests are answered inside Submit, so waiting for them works.
    // The completion leaves the queue here and TakeCompletions will not return it a second time.
    if (it != completed_.end()) {
        WebCompletion c = std::move(*it);
        completed_.erase(it);
        return c;
    }
    // The page's one thread cannot wait for the network: the request ends here, said plainly.
    Cancel(id);
    std::erase_if(waitingPictures_, [id](const WebJob& j) { return j.id == id; });
    return Failed(id, WebResult::ConnectionError,
                  "A blocking web request can't wait in the browser; send it and await it");
}

// Never waits: the time given is ignored, and the answer is whether that many completions are
// queued already.
bool WebWorker::WaitForQueued(std::size_t count, std::chrono::duration<double>) {
    return completed_.size() >= count;
}

std::size_t WebWorker::queuedCount() const {
    return completed_.size();
}

void WebWorker::Stop() {
    if (stopping_) return;
    // From here on Submit answers with Cancelled. Running and waiting jobs are dropped without a
    // completion, while those already queued can still be taken.
    stopping_ = true;
    std::vector<uint64_t> ids;
    for (const auto& [id, job] : running_)
        ids.push_back(id);
    for (uint64_t id : ids)
        ArrowFetchCancel(static_cast<double>(id));
    running_.clear();
    waitingPictures_.clear();
    picturesRunning_ = 0;
}

void WebWorker::Post(WebCompletion completion) {
    completed_.push_back(std::move(completion));
}

WebCompletion WebWorker::ReadAsset(const WebJob& job) const {
    std::string error;
    std::optional<fs::path> file = AssetAddress::Resolve(job.url, assetsDir_, streamingDir_, error);
    if (!file) return Failed(job.id, WebResult::ConnectionError, std::move(error));
    std::error_code ec;
    // With an error code, exists does not throw; a failed lookup counts as no such file.
    if (!fs::exists(*file, ec))
        return Failed(job.id, WebResult::ConnectionError,
                      "Cannot read " + job.url + ": no such file");
    std::string why;
    std::optional<std::string> body = ReadRegularFile(*file, job.maxBodyBytes, why);
    if (!body) {
        // The read failed, and the size tells why: a file over the limit gets the same result as a
        // reply over the limit, anything else passes on the reader's reason.
        std::uintmax_t size = fs::file_size(*file, ec);
        if (!ec && size > job.maxBodyBytes)
            return Failed(job.id, WebResult::DataProcessingError, TooLarge(job.maxBodyBytes));
        return Failed(job.id, WebResult::ConnectionError, "Cannot read " + job.url + ": " + why);
    }
    WebCompletion c;
    c.id = job.id;
    c.result = WebResult::Success;
    c.body = std::move(*body);
    return c;
}

}  // namespace engine

// kind: 0 a reply, 1 no reply (`error` says why), 2 a reply past the body limit.
extern "C" EMSCRIPTEN_KEEPALIVE void arrow_fetch_done(double id, int kind, int status,
                                                      char* statusLine, char* headerText,
                                                      char* finalUrl, char* body, int bodySize,
                                                      char* error) {
    using namespace engine;
    // All buffers are taken over before the early returns below, so a reply to a cancelled request
    // does not leak.
    std::string line = Take(statusLine), headers = Take(headerText), landed = Take(finalUrl);
    std::string why = Take(error);
    std::string bytes;
    if (body) {
        // The length is passed along because a body may contain zero bytes.
        bytes.assign(body, static_cast<size_t>(std::max(0, bodySize)));
        std::free(body);
    }
    WebWorker* worker = theWorker;
    if (!worker) return;
    const auto key = static_cast<uint64_t>(id);
    const WebJob* job = worker->Running(key);
    if (!job) return;  // cancelled meanwhile
    WebCompletion c;
    c.id = key;
    c.statusCode = status;
    c.headers = ParseHeaderLines(headers);
    // The order matters: a refused redirect is found before the status is looked at, so an error
    // page from a forbidden place is dropped too.
    if (kind == 1) {
        c.result = WebResult::ConnectionError;
        c.error = why.empty() ? "The request failed" : why;
    } else if (kind == 2) {
        c.result = WebResult::DataProcessingError;
        c.error = TooLarge(job->maxBodyBytes);
    } else if (std::string refusal = landed.empty() || landed == job->url
                                         ? std::string()
                                         : WebRedirect::Refusal(job->url, landed, job->kind);
               !refusal.empty()) {
        // The body is left out, so the caller gets nothing from the address that was refused.
        c.result = WebResult::ConnectionError;
        c.error = "Refused the redirect from " + MaskAddress(job->url) + " to " +
                  MaskAddress(landed) + ": " + refusal;
        Log::Warning("Web requests: " + c.error);
    } else if (status >= 400) {
        // The body is kept, as servers often explain the error there. The error text is the status
        // line, such as "HTTP 404 Not Found".
        c.result = WebResult::ProtocolError;
        c.error = line;
        c.body = std::move(bytes);
    } else {
        c.result = WebResult::Success;
        c.body = std::move(bytes);
    }
    // Has to come last: Finished erases the running entry, and job points into it.
    worker->Finished(std::move(c));
}

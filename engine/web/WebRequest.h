// One web request: GET or POST over http or https, or the read of a packed asset (see
// AssetAddress.h for the address forms). Requests run on the engine's web worker (the WebRequests
// subsystem); their completion is delivered on the main thread at the start of a frame, in the
// order they finished: the done flag turns true and the completion callback runs.
//
//   engine::Routine Fetch() {                        // in a routine of a behaviour
//       auto req = engine::WebRequest::Get("https://example.org/ads.xml");
//       req.SetTimeout(5);
//       if (co_await req.Send() == engine::WebResult::Success) Use(req.text());
//   }
//
//   auto cfg = engine::WebRequest::Get(address);     // start-up reads, before the first frame
//   cfg.SendBlocking();
//
//   engine::WebRequest::SendDetached(engine::WebRequest::Post(url, json),
//                                    [](engine::WebRequest& r) { Handle(r.text()); });
//
// Redirects are followed within the request's origin, never from https to http; a picture
// download (SetKind) may go to another host of the same scheme, and waits for a place among the
// few that run at a time. Every hop counts against the request's time-out.
//
// Lifetime: a request is a move-only handle, main-thread only. Destroying or aborting an unfinished
// request cancels it and its callback never runs; so a routine waiting on a local request is simply
// destroyed with its owner. Requests still running when the engine shuts down end as Cancelled,
// without callbacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/Routine.h"
#include "engine/web/WebResult.h"

namespace engine {

namespace detail {
struct WebRequestState;
}

class WebRequest {
  public:
    using Callback = std::function<void(WebRequest&)>;

    static WebRequest Get(std::string url);
    // `body` is sent byte for byte; it may hold any bytes, zeros included.
    static WebRequest Post(std::string url, std::string body,
                           std::string contentType = "application/json");

    WebRequest(WebRequest&& other) noexcept;
    WebRequest& operator=(WebRequest&& other) noexcept;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    ~WebRequest();  // cancels an unfinished request

    // --- set-up, before sending (ignored with a warning afterwards)
    // Seconds to establish the connection (default 10) and for the whole request (default 30).
    void SetConnectTimeout(double seconds);
    void SetTimeout(double seconds);
    // Largest body accepted (default 8 MiB); a larger one ends the request as DataProcessingError
    // as soon as it is seen.
    void SetMaxBodyBytes(std::size_t bytes);
    // Endpoint (the default) or Picture: see WebRequestKind.
    void SetKind(WebRequestKind kind);
    // Adds a request header. Names and values with line breaks are refused (logged, not sent).
    void SetRequestHeader(std::string name, std::string value);
    // Runs once on the main thread when the request completes (not when it is cancelled).
    void SetOnComplete(Callback onComplete);

    // Waits for a request inside an engine::Routine; `co_await` gives the result.
    class SendOperation {
      public:
        bool await_ready() const noexcept;
        void await_suspend(Routine::Handle h);
        WebResult await_resume() const noexcept;

      private:
        friend class WebRequest;
        explicit SendOperation(std::weak_ptr<detail::WebRequestState> state)
            : state_(std::move(state)) {}
        std::weak_ptr<detail::WebRequestState> state_;
    };

    // Starts the request. Await the returned operation in a routine, or watch done(), or use the
    // callback; it runs whether or not the operation is awaited. Sending twice only warns.
    SendOperation Send();
    // Starts the request and blocks the calling (main) thread until it completes, without the
    // frame loop; the callback runs before this returns. Works before the first frame.
    WebResult SendBlocking();
    // Hands the request to the web subsystem, which keeps it until it completes and then calls
    // `onComplete` once. For requests that no object owns; dropped without a call at shutdown.
    static void SendDetached(WebRequest request, Callback onComplete);
    // Cancels an unfinished request: done() turns true with the result Cancelled, and no callback
    // runs.
    void Abort();

    // --- outcome (valid once done)
    const std::string& url() const;
    const std::string& method() const;
    bool sent() const;
    bool done() const;
    WebResult result() const;
    // HTTP status of the last reply (after redirects); 0 when there was none and for packed
    // assets.
    int statusCode() const;
    // The body as received: the reply of a success or an HTTP error, the file of a packed asset;
    // empty after a connection error or a broken limit.
    const std::string& text() const;
    std::span<const std::uint8_t> bytes() const;
    // Why the request failed ("HTTP/1.1 404 Not Found", curl's message, ...); empty on success.
    const std::string& error() const;
    // Headers of the last reply.
    const WebHeaders& responseHeaders() const;
    // Value of the first response header of this name (case-insensitive), or empty.
    std::string responseHeader(std::string_view name) const;

  private:
    friend class WebRequests;
    WebRequest(std::string method, std::string url);
    std::shared_ptr<detail::WebRequestState> state_;  // shared only so that awaiters see its end
};

}  // namespace engine

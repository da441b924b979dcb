// The engine's web subsystem: owns the web worker thread, delivers finished requests on the main
// thread at the start of each frame (in the order they finished), and cancels what is still
// running when the engine shuts down.
//
// Installed once, before anything sends a request (WebRequest::Send fails without it):
//   engine.AddSubsystem(std::make_unique<engine::WebRequests>(engine));
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/Engine.h"
#include "engine/web/WebRequest.h"

namespace engine {

class WebWorker;
struct WebCompletion;

class WebRequests final : public Subsystem {
  public:
    // Packed assets are read from the engine's assets folder.
    explicit WebRequests(Engine& engine);
    ~WebRequests() override;
    WebRequests(const WebRequests&) = delete;
    WebRequests& operator=(const WebRequests&) = delete;

    // The running engine's web subsystem, or null.
    static WebRequests* current();

    void BeginFrame() override;
    void Shutdown() override;

    // Requests sent and not yet delivered.
    std::size_t pendingCount() const { return live_.size(); }
    // Blocks until at least `count` finished requests wait for delivery, or `seconds` of real
    // time pass; true if they do. For loops that run frames themselves (tests, tools), so that
    // they wait for the network instead of spinning; never call it from a behaviour.
    bool WaitForCompletions(std::size_t count, double seconds);

  private:
    friend class WebRequest;
    // From WebRequest, main thread only.
    void Submit(detail::WebRequestState& state);
    void Cancel(detail::WebRequestState& state);
    void WaitFor(detail::WebRequestState& state);
    void Adopt(WebRequest request);

    void Deliver(WebCompletion& completion);

    std::unique_ptr<WebWorker> worker_;
    // Requests in flight by id; each state removes itself when cancelled (non-owning).
    std::unordered_map<uint64_t, detail::WebRequestState*> live_;
    // Detached requests, owned here until they complete.
    std::unordered_map<uint64_t, std::unique_ptr<WebRequest>> detached_;
    uint64_t nextId_ = 1;
    bool shutDown_ = false;
};

}  // namespace engine

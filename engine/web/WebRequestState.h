// The main thread's record of one web request, shared by WebRequest (its owner) and the
// WebRequests subsystem (while it runs). Internal to engine/web.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/web/WebRequest.h"

namespace engine {

class WebRequests;

namespace detail {

struct WebRequestState {
    // Set up before sending.
    std::string method, url, body;
    std::vector<std::pair<std::string, std::string>> headers;
    double connectTimeout = kWebDefaultConnectTimeout;
    double timeout = kWebDefaultTimeout;
    std::size_t maxBodyBytes = kWebDefaultMaxBodyBytes;
    WebRequestKind kind = WebRequestKind::Endpoint;
    WebRequest::Callback onComplete;

    WebRequest* owner = nullptr;  // the handle holding this state; follows moves
    WebRequests* web = nullptr;   // the subsystem running it; null when not in flight
    uint64_t id = 0;              // given when sent

    // Outcome.
    bool sent = false;
    bool done = false;
    WebResult result = WebResult::InProgress;
    int statusCode = 0;
    std::string responseBody, error;
    WebHeaders responseHeaders;
};

}  // namespace detail
}  // namespace engine

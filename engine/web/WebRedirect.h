// Where a redirect may lead. The worker follows redirects itself, one hop at a time, so that each
// target is checked (here, and against the loopback-only switch) before its name is looked up.
// Pure functions; safe on any thread. Internal to engine/web.
#pragma once

#include <string>
#include <string_view>

#include "engine/web/WebResult.h"

namespace engine {

class WebRedirect {
  public:
    // Empty when a request of `kind` at `from` may follow a redirect to `to` (both absolute);
    // otherwise why not. Only http and https are followed, never from https to http; an endpoint
    // stays on its origin (scheme, host and port), a picture on its scheme.
    static std::string Refusal(std::string_view from, std::string_view to, WebRequestKind kind);

    // Redirects a request of `kind` may follow in a row.
    static long MaxHops(WebRequestKind kind) {
        return kind == WebRequestKind::Picture ? kWebMaxPictureRedirects : kWebMaxRedirects;
    }
};

}  // namespace engine

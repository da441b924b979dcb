/*
 * Splits both addresses of a redirect into scheme, host and port and tests them rule by rule; the
 * first rule broken supplies the refusal text.
 */
#include "engine/web/WebRedirect.h"

#include <optional>

#include "engine/Strings.h"
#include "engine/Url.h"

namespace engine {

namespace {

struct Origin {
    std::string scheme, host, port;  // host and port empty for a scheme without them
};

std::optional<Origin> OriginOf(std::string_view text) {
    const Url url = Url::Parse(text);
    if (!url.valid()) return std::nullopt;
    return Origin{ToLower(url.scheme()), ToLower(url.host()), url.port()};
}

}  // namespace

std::string WebRedirect::Refusal(std::string_view from, std::string_view to, WebRequestKind kind) {
    std::optional<Origin> a = OriginOf(from), b = OriginOf(to);
    if (!a || !b) return "not a valid address";
    if (b->scheme != "http" && b->scheme != "https") return "only http and https are followed";
    if (b->host.empty()) return "not a valid address";
    // Tested before the general scheme comparison to give a downgrade its own message; http to
    // https ends as "another scheme".
    if (a->scheme == "https" && b->scheme == "http") return "never from https to http";
    if (a->scheme != b->scheme) return "another scheme";
    if (kind == WebRequestKind::Endpoint && (a->host != b->host || a->port != b->port))
        return "another origin";
    return {};
}

}  // namespace engine

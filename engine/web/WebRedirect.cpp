#include "engine/web/WebRedirect.h"

#include <optional>

#include <curl/curl.h>

#include "engine/Strings.h"

namespace engine {

namespace {

struct Origin {
    std::string scheme, host, port;  // host and port empty for a scheme without them
};

std::optional<Origin> OriginOf(std::string_view url) {
    std::optional<Origin> out;
    CURLU* u = curl_url();
    if (!u) return out;
    std::string text(url);
    char *scheme = nullptr, *host = nullptr, *port = nullptr;
    if (curl_url_set(u, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) {
        out = Origin{ToLower(scheme), "", ""};
        if (curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) out->host = ToLower(host);
        if (curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
            out->port = port;
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(u);
    return out;
}

}  // namespace

std::string WebRedirect::Refusal(std::string_view from, std::string_view to, WebRequestKind kind) {
    std::optional<Origin> a = OriginOf(from), b = OriginOf(to);
    if (!a || !b) return "not a valid address";
    if (b->scheme != "http" && b->scheme != "https") return "only http and https are followed";
    if (b->host.empty()) return "not a valid address";
    if (a->scheme == "https" && b->scheme == "http") return "never from https to http";
    if (a->scheme != b->scheme) return "another scheme";
    if (kind == WebRequestKind::Endpoint && (a->host != b->host || a->port != b->port))
        return "another origin";
    return {};
}

}  // namespace engine

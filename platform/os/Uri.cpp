/*
 * Forwards to engine::Url, which does the splitting and the encoding.
 */
#include "platform/os/Uri.h"

namespace platform {

Uri Uri::Parse(std::string_view text) {
    Uri u;
    u.url_ = engine::Url::Parse(text);
    return u;
}

std::optional<std::string> Uri::GetQueryParameter(std::string_view key) const {
    return url_.QueryParameter(key);
}

std::string Uri::Encode(std::string_view text) {
    return engine::Url::Encode(text);
}

std::string Uri::EncodePath(std::string_view path) {
    return engine::Url::EncodePath(path);
}

// Uses the form rules, where "+" means a space; a real plus survives because Encode writes it as
// "%2B".
std::string Uri::Decode(std::string_view text) {
    return engine::Url::DecodeForm(text);
}

}  // namespace platform

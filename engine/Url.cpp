/*
 * Splits an address into parts in one left-to-right scan for delimiters, then has the curl-based
 * parser judge it and fill in host and port. The accessors and the query lookup work on the stored
 * split, so they also answer for refused addresses. The coding helpers are static and need no
 * parsed address.
 */
#include "engine/Url.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "engine/Strings.h"
#include "engine/UrlParser.h"

namespace engine {

Url Url::Parse(std::string_view text) {
    Url u;
    u.text_ = std::string(text);
    const std::string_view t = u.text_;
    // ^(([^:/?#]+):)?(//([^/?#]*))?([^?#]*)(\?([^#]*))?(#(.*))?
    size_t i = 0;
    // A colon ends a scheme only when it is the first delimiter and something precedes it: "/a:b"
    // and ":x" have none.
    if (size_t stop = t.find_first_of(":/?#");
        stop != std::string_view::npos && stop > 0 && t[stop] == ':') {
        // Spans hold offsets, not views, so a copied or moved Url still reads its own text_.
        u.scheme_ = {0, stop, true};
        i = stop + 1;
    }
    auto upTo = [&](std::string_view delimiters, size_t from) {
        return std::min(t.find_first_of(delimiters, from), t.size());
    };
    if (t.substr(i).starts_with("//")) {
        size_t end = upTo("/?#", i + 2);
        u.authority_ = {i + 2, end - i - 2, true};
        i = end;
    }
    size_t end = upTo("?#", i);
    u.path_ = {i, end - i, true};
    i = end;
    if (i < t.size() && t[i] == '?') {
        end = upTo("#", i + 1);
        u.query_ = {i + 1, end - i - 1, true};
        i = end;
    }
    if (i < t.size() && t[i] == '#') u.fragment_ = {i + 1, t.size() - i - 1, true};

    // A NUL would end the text curl reads early: such text is no address.
    if (t.find('\0') != std::string_view::npos) return u;
    u.valid_ = detail::ParseAddress(u.text_, u.host_, u.port_);
    return u;
}

std::optional<std::string_view> Url::userInfo() const {
    std::string_view authority = this->authority();
    size_t at = authority.rfind('@');
    if (at == std::string_view::npos) return std::nullopt;
    return authority.substr(0, at);
}

bool Url::HasScheme(std::string_view scheme) const {
    return scheme_.present && EqualsIgnoreCase(this->scheme(), scheme);
}

std::optional<std::string> Url::QueryParameter(std::string_view key) const {
    std::optional<std::string_view> q = query();
    if (!q) return std::nullopt;
    for (size_t start = 0; start <= q->size();) {
        size_t amp = std::min(q->find('&', start), q->size());
        std::string_view item = q->substr(start, amp - start);
        size_t eq = item.find('=');
        // For a bare item eq is npos, so substr takes it whole. Keys are compared decoded:
        // "a%62=1" answers to "ab".
        if (DecodeForm(item.substr(0, eq)) == key)
            return eq == std::string_view::npos ? std::string() : DecodeForm(item.substr(eq + 1));
        start = amp + 1;
    }
    return std::nullopt;
}

std::string Url::Encode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    detail::AppendEscaped(out, text);
    return out;
}

std::string Url::EncodePath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (size_t start = 0; start <= path.size();) {
        size_t slash = std::min(path.find('/', start), path.size());
        // Segments are escaped one by one so that the slashes between them stay: "a b/c" becomes
        // "a%20b/c".
        detail::AppendEscaped(out, path.substr(start, slash - start));
        if (slash == path.size()) break;
        out += '/';
        start = slash + 1;
    }
    return out;
}

std::string Url::DecodeForm(std::string_view text) {
    std::string spaced(text);
    // Must come before unescaping, or the plus that "%2B" stands for would turn into a space too.
    std::replace(spaced.begin(), spaced.end(), '+', ' ');
    std::string out;
    out.reserve(spaced.size());
    detail::AppendUnescaped(out, spaced);
    return out;
}

std::optional<std::string> Url::Decode(std::string_view text) {
    // Checks every escape before decoding any; stepping by 3 skips the digits just checked.
    for (size_t i = text.find('%'); i != std::string_view::npos; i = text.find('%', i + 3)) {
        if (i + 2 >= text.size() || HexDigit(text[i + 1]) < 0 || HexDigit(text[i + 2]) < 0)
            return std::nullopt;
    }
    std::string out;
    out.reserve(text.size());
    detail::AppendUnescaped(out, text);
    return out;
}

}  // namespace engine

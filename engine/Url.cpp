#include "engine/Url.h"

#include <algorithm>
#include <climits>
#include <memory>

#include <curl/curl.h>

#include "engine/Strings.h"

namespace engine {

namespace {

// Any scheme, as the store's "market://" is one; dot segments kept, as the text has them (the
// assets reader confines the path itself); spaces, as in a file path typed into a setting.
constexpr unsigned kParseFlags = CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS | CURLU_ALLOW_SPACE;

struct CurlFree {
    void operator()(char* p) const { curl_free(p); }
};
using CurlText = std::unique_ptr<char, CurlFree>;

struct UrlHandleFree {
    void operator()(CURLU* h) const { curl_url_cleanup(h); }
};

std::string Get(CURLU* h, CURLUPart part, unsigned flags) {
    char* raw = nullptr;
    if (curl_url_get(h, part, &raw, flags) != CURLUE_OK) return {};
    CurlText text(raw);
    return text ? std::string(text.get()) : std::string();
}

// libcurl's coding functions take an int length: longer text goes in pieces (an escape never
// spans two pieces: encoding works byte by byte, and Decode cuts only before a "%").
constexpr size_t kPiece = size_t{1} << 30;

void AppendEscaped(std::string& out, std::string_view text) {
    for (size_t at = 0; at < text.size(); at += kPiece) {
        std::string_view piece = text.substr(at, kPiece);
        CurlText escaped(curl_easy_escape(nullptr, piece.data(), static_cast<int>(piece.size())));
        if (escaped) out += escaped.get();
    }
}

void AppendUnescaped(std::string& out, std::string_view text) {
    while (!text.empty()) {
        size_t cut = text.size() <= kPiece ? text.size() : text.rfind('%', kPiece);
        if (cut == 0 || cut == std::string_view::npos) cut = std::min(text.size(), kPiece);
        std::string_view piece = text.substr(0, cut);
        int length = 0;
        CurlText plain(
            curl_easy_unescape(nullptr, piece.data(), static_cast<int>(piece.size()), &length));
        if (plain) out.append(plain.get(), static_cast<size_t>(length));
        text.remove_prefix(cut);
    }
}

}  // namespace

Url Url::Parse(std::string_view text) {
    Url u;
    u.text_ = std::string(text);
    const std::string_view t = u.text_;
    // ^(([^:/?#]+):)?(//([^/?#]*))?([^?#]*)(\?([^#]*))?(#(.*))?
    size_t i = 0;
    if (size_t stop = t.find_first_of(":/?#");
        stop != std::string_view::npos && stop > 0 && t[stop] == ':') {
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
    std::unique_ptr<CURLU, UrlHandleFree> handle(curl_url());
    if (handle &&
        curl_url_set(handle.get(), CURLUPART_URL, u.text_.c_str(), kParseFlags) == CURLUE_OK) {
        u.valid_ = true;
        u.host_ = Get(handle.get(), CURLUPART_HOST, 0);
        // A file address has no host, and no port (curl names its "default" 0).
        if (!u.host_.empty()) u.port_ = Get(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    }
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
        if (DecodeForm(item.substr(0, eq)) == key)
            return eq == std::string_view::npos ? std::string() : DecodeForm(item.substr(eq + 1));
        start = amp + 1;
    }
    return std::nullopt;
}

std::string Url::Encode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendEscaped(out, text);
    return out;
}

std::string Url::EncodePath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (size_t start = 0; start <= path.size();) {
        size_t slash = std::min(path.find('/', start), path.size());
        AppendEscaped(out, path.substr(start, slash - start));
        if (slash == path.size()) break;
        out += '/';
        start = slash + 1;
    }
    return out;
}

std::string Url::DecodeForm(std::string_view text) {
    std::string spaced(text);
    std::replace(spaced.begin(), spaced.end(), '+', ' ');
    std::string out;
    out.reserve(spaced.size());
    AppendUnescaped(out, spaced);
    return out;
}

std::optional<std::string> Url::Decode(std::string_view text) {
    for (size_t i = text.find('%'); i != std::string_view::npos; i = text.find('%', i + 3)) {
        if (i + 2 >= text.size() || HexDigit(text[i + 1]) < 0 || HexDigit(text[i + 2]) < 0)
            return std::nullopt;
    }
    std::string out;
    out.reserve(text.size());
    AppendUnescaped(out, text);
    return out;
}

}  // namespace engine

#include <algorithm>
#include <memory>

#include <curl/curl.h>

#include "engine/UrlParser.h"

namespace engine::detail {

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

}  // namespace

bool ParseAddress(const std::string& text, std::string& host, std::string& port) {
    std::unique_ptr<CURLU, UrlHandleFree> handle(curl_url());
    if (!handle ||
        curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), kParseFlags) != CURLUE_OK)
        return false;
    host = Get(handle.get(), CURLUPART_HOST, 0);
    // A file address has no host, and no port (curl names its "default" 0).
    if (!host.empty()) port = Get(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    return true;
}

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

}  // namespace engine::detail

// engine::Url's parser in the browser, which has no libcurl: the page's own URL parser decides
// whether an address is well formed and reads its host and port, held to the forms curl accepts
// (a scheme followed by "//", or "file:"; one "@" at most in the authority; no control characters).
// Percent-coding is plain code.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include <emscripten.h>

#include "engine/Strings.h"
#include "engine/UrlParser.h"

namespace engine::detail {

namespace {

// "host\nport" of `text` as the page's URL reads it; null when it refuses the address. The
// caller frees the text.
// clang-format off
EM_JS(char*, ArrowParseUrl, (const char* text), {
    var u;
    try { u = new URL(UTF8ToString(text)); } catch (e) { return 0; }
    var out = u.hostname + "\n" + u.port;
    var size = lengthBytesUTF8(out) + 1;
    var p = _arrow_engine_alloc(size);
    if (!p) return 0;
    stringToUTF8(out, p, size);
    return p;
});
// clang-format on

std::string DefaultPort(std::string_view scheme) {
    std::string s = ToLower(scheme);
    if (s == "http" || s == "ws") return "80";
    if (s == "https" || s == "wss") return "443";
    if (s == "ftp") return "21";
    return {};
}

}  // namespace

bool ParseAddress(const std::string& text, std::string& host, std::string& port) {
    if (std::any_of(text.begin(), text.end(),
                    [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
        return false;
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string_view scheme(text.data(), colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme.front()))) return false;
    for (char c : scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    const bool file = EqualsIgnoreCase(scheme, "file");
    const bool slashes = text.compare(colon + 1, 2, "//") == 0;
    if (!slashes && !file) return false;
    if (slashes) {
        size_t start = colon + 3;
        size_t end = std::min(text.find_first_of("/?#", start), text.size());
        std::string_view authority(text.data() + start, end - start);
        if (std::count(authority.begin(), authority.end(), '@') > 1) return false;
    }
    char* raw = ArrowParseUrl(text.c_str());
    if (!raw) return false;
    std::string parts(raw);
    std::free(raw);
    size_t newline = parts.find('\n');
    std::string h = parts.substr(0, newline);
    std::string p = newline == std::string::npos ? std::string() : parts.substr(newline + 1);
    if (file) h.clear();
    if (!h.empty() && p.empty()) p = DefaultPort(scheme);
    host = std::move(h);
    port = host.empty() ? std::string() : std::move(p);
    return true;
}

void AppendEscaped(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

void AppendUnescaped(std::string& out, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
            HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
}

}  // namespace engine::detail

/*
 * Splits addresses into their parts and converts percent-encoding both ways. Parse cuts from the
 * outside in: fragment, scheme, query, then authority and path. The parts are stored still
 * encoded, and GetQueryParameter decodes names and values when asked.
 */
#include "platform/os/Uri.h"

#include <cctype>

#include "engine/Strings.h"

namespace platform {

Uri Uri::Parse(std::string_view text) {
    Uri u;
    u.text_ = std::string(text);
    std::string_view rest = text;
    // The fragment goes first, so that a "?" or ":" inside it is not taken for a delimiter. It
    // survives in text_ alone.
    if (size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
    size_t colon = rest.find(':');
    size_t firstDelim = rest.find_first_of("/?");
    if (colon != std::string_view::npos && colon > 0 &&
        (firstDelim == std::string_view::npos || colon < firstDelim)) {
        u.scheme_ = std::string(rest.substr(0, colon));
        rest = rest.substr(colon + 1);
    }
    if (size_t q = rest.find('?'); q != std::string_view::npos) {
        u.query_ = std::string(rest.substr(q + 1));
        rest = rest.substr(0, q);
    }
    if (rest.starts_with("//")) {
        rest = rest.substr(2);
        size_t slash = rest.find('/');
        // Without a slash the position is npos, so the whole rest becomes the authority and the
        // path stays empty.
        u.authority_ = std::string(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    u.path_ = std::string(rest);
    return u;
}

std::optional<std::string> Uri::GetQueryParameter(std::string_view key) const {
    std::string_view q = query_;
    while (!q.empty()) {
        size_t amp = q.find('&');
        std::string_view pair = q.substr(0, amp);
        size_t eq = pair.find('=');
        // Names are compared after decoding. A name without "=" counts as present with an empty
        // value, unlike a missing one, which gives nullopt.
        if (Decode(pair.substr(0, eq)) == key)
            return eq == std::string_view::npos ? std::string() : Decode(pair.substr(eq + 1));
        if (amp == std::string_view::npos) break;
        q = q.substr(amp + 1);
    }
    return std::nullopt;
}

namespace {

std::string PercentEncode(std::string_view text, bool keepSlash) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        // The ASCII test keeps bytes of multi-byte characters escaped even if the locale calls
        // them letters.
        if ((std::isalnum(u) && u < 0x80) || c == '-' || c == '.' || c == '_' || c == '~' ||
            (keepSlash && c == '/')) {
            out += c;
        } else {
            out += '%';
            // High half first: "/" is 0x2F, giving "%2F".
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        }
    }
    return out;
}

}  // namespace

std::string Uri::Encode(std::string_view text) {
    return PercentEncode(text, false);
}

std::string Uri::EncodePath(std::string_view path) {
    return PercentEncode(path, true);
}

std::string Uri::Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            // Encode writes a space as "%20" and a plus as "%2B", so this rule doesn't disturb its
            // output.
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && engine::HexDigit(text[i + 1]) >= 0 &&
                   engine::HexDigit(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter "A". A cut-off "%4" fails the length check
            // above and is copied as it stands.
            out += static_cast<char>(engine::HexDigit(text[i + 1]) * 16 +
                                     engine::HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace platform

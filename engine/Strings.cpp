/*
 * Makes outside text fit for logging. EscapeControl copies text and spells out the characters that
 * NeedsEscape picks; MaskAddress takes an address apart, hides user information and query values,
 * and passes the result through EscapeControl.
 */
#include "engine/Strings.h"

namespace engine {

namespace {

bool NeedsEscape(std::string_view text, size_t i) {
    unsigned char u = static_cast<unsigned char>(text[i]);
    if (u < 0x20 || u == 0x7f) return true;
    // U+0080..U+009F: a terminal in UTF-8 mode takes U+009B as the start of a control sequence.
    return u == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[i + 1]) <= 0x9f;
}

void AppendHex(std::string& out, unsigned char u) {
    static constexpr const char* kHex = "0123456789abcdef";
    out += "\\x";
    out += kHex[u >> 4];
    out += kHex[u & 0xF];
}

}  // namespace

std::string EscapeControl(std::string_view text) {
    size_t first = 0;
    while (first < text.size() && !NeedsEscape(text, first))
        ++first;
    if (first == text.size()) return std::string(text);
    std::string out(text.substr(0, first));
    out.reserve(text.size() + 16);
    for (size_t i = first; i < text.size(); ++i) {
        if (!NeedsEscape(text, i)) {
            out += text[i];
            continue;
        }
        unsigned char u = static_cast<unsigned char>(text[i]);
        if (u == '\n') {
            out += "\\n";
        } else if (u == '\r') {
            out += "\\r";
        } else if (u == '\t') {
            out += "\\t";
        } else if (u == 0xc2) {
            AppendHex(out, u);
            // The second byte is consumed here too, so U+009B becomes "\xc2\x9b" and the loop
            // doesn't meet 9B on its own.
            AppendHex(out, static_cast<unsigned char>(text[++i]));
        } else {
            AppendHex(out, u);
        }
    }
    return out;
}

std::string MaskAddress(std::string_view url) {
    size_t scheme = url.find("://");
    if (scheme == std::string_view::npos || scheme == 0) return EscapeControl(url);
    size_t authorityStart = scheme + 3;
    size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string_view::npos) authorityEnd = url.size();
    std::string out(url.substr(0, authorityStart));
    std::string_view authority = url.substr(authorityStart, authorityEnd - authorityStart);
    // The last '@' counts, so user information that itself holds an '@' is masked whole and only
    // the host part remains.
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
        out += "***@";
        authority.remove_prefix(at + 1);
    }
    out += authority;

    std::string_view rest = url.substr(authorityEnd);
    // The fragment is cut off before the search for '?', so a '?' after the '#' doesn't start a
    // query.
    size_t hash = rest.find('#');
    std::string_view fragment = hash == std::string_view::npos ? "" : rest.substr(hash);
    rest = rest.substr(0, hash);
    size_t question = rest.find('?');
    out += rest.substr(0, question);
    if (question != std::string_view::npos) {
        std::string_view query = rest.substr(question + 1);
        out += '?';
        // "k=1&&b" becomes "k=***&&***": empty items stay empty and each '&' is kept. With a
        // trailing '&', start equals query.size(), and the last, empty item ends the loop.
        for (size_t start = 0; start <= query.size();) {
            size_t end = query.find('&', start);
            if (end == std::string_view::npos) end = query.size();
            std::string_view pair = query.substr(start, end - start);
            size_t eq = pair.find('=');
            // A bare item ("?3f9a0c") may be a key of its own: masked whole.
            if (eq == std::string_view::npos)
                out += pair.empty() ? "" : "***";
            else
                out += std::string(pair.substr(0, eq)) + "=***";
            if (end == query.size()) break;
            out += '&';
            start = end + 1;
        }
    }
    out += fragment;
    return EscapeControl(out);
}

}  // namespace engine

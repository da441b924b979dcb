#include "engine/Strings.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "engine/Url.h"

namespace engine {

namespace {

// The length of the well-formed UTF-8 sequence at `i` and its code point, or 0.
size_t Utf8At(std::string_view text, size_t i, char32_t& cp) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char u = byte(i);
    size_t n = u >= 0xf0 ? 4 : u >= 0xe0 ? 3 : u >= 0xc2 ? 2 : 0;
    if (n == 0 || u > 0xf4 || i + n > text.size()) return 0;
    cp = u & (0x7f >> n);
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3f);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return n;
}

// C1 controls, which a terminal in UTF-8 mode obeys (U+009B starts a control sequence), and the
// bidirectional controls, which reorder what the reader sees of the rest of the line.
bool IsHiddenControl(char32_t cp) {
    return (cp >= 0x80 && cp <= 0x9f) || cp == 0x061c || cp == 0x200e || cp == 0x200f ||
           (cp >= 0x202a && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069);
}

// How many bytes at `i` are to be escaped (0: none). A byte that is not part of well-formed
// UTF-8 in 0x80..0x9F is a C1 control of its own to an eight-bit terminal (0x9B: CSI).
size_t EscapeLength(std::string_view text, size_t i) {
    unsigned char u = static_cast<unsigned char>(text[i]);
    if (u < 0x80) return u < 0x20 || u == 0x7f ? 1 : 0;
    char32_t cp = 0;
    size_t n = Utf8At(text, i, cp);
    if (n == 0) return u <= 0x9f ? 1 : 0;
    return IsHiddenControl(cp) ? n : 0;
}

void AppendHex(std::string& out, unsigned char u) {
    static constexpr const char* kHex = "0123456789abcdef";
    out += "\\x";
    out += kHex[u >> 4];
    out += kHex[u & 0xF];
}

// Where the next character that needs no escape starts, from `i` (skips whole sequences).
size_t NextPlain(std::string_view text, size_t i) {
    while (i < text.size()) {
        unsigned char u = static_cast<unsigned char>(text[i]);
        if (u >= 0x20 && u < 0x7f) {
            ++i;
            continue;
        }
        if (u < 0x80) return i;
        char32_t cp = 0;
        size_t n = Utf8At(text, i, cp);
        if (n == 0 ? u <= 0x9f : IsHiddenControl(cp)) return i;
        i += n == 0 ? 1 : n;
    }
    return i;
}

}  // namespace

std::string EscapeControl(std::string_view text) {
    size_t first = NextPlain(text, 0);
    if (first == text.size()) return std::string(text);
    std::string out(text.substr(0, first));
    out.reserve(text.size() + 16);
    for (size_t i = first; i < text.size();) {
        size_t n = EscapeLength(text, i);
        if (n == 0) {
            size_t plain = NextPlain(text, i);
            if (plain == i) plain = i + 1;
            out.append(text.substr(i, plain - i));
            i = plain;
            continue;
        }
        unsigned char u = static_cast<unsigned char>(text[i]);
        if (u == '\n') {
            out += "\\n";
        } else if (u == '\r') {
            out += "\\r";
        } else if (u == '\t') {
            out += "\\t";
        } else {
            for (size_t k = 0; k < n; ++k)
                AppendHex(out, static_cast<unsigned char>(text[i + k]));
        }
        i += n;
    }
    return out;
}

std::string Abridge(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    size_t cut = maxBytes;
    // Not inside a character: back to the start of the one that would be split.
    for (size_t k = 0; k < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80;
         ++k)
        --cut;
    if ((static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) cut = maxBytes;
    return std::string(text.substr(0, cut)) + " ... (" + std::to_string(text.size() - cut) +
           " more bytes not logged)";
}

namespace {

// "k=v&bare" -> "k=***&***": a bare item ("?3f9a0c") may be a key of its own, so it goes whole.
void AppendMaskedItems(std::string& out, std::string_view items) {
    for (size_t start = 0; start <= items.size();) {
        size_t end = items.find('&', start);
        if (end == std::string_view::npos) end = items.size();
        std::string_view pair = items.substr(start, end - start);
        size_t eq = pair.find('=');
        if (eq == std::string_view::npos)
            out += pair.empty() ? "" : "***";
        else
            out += std::string(pair.substr(0, eq)) + "=***";
        if (end == items.size()) break;
        out += '&';
        start = end + 1;
    }
}

}  // namespace

std::string MaskAddress(std::string_view url) {
    // The address starts at the scheme of the first "://" (a setting or a reply may put words
    // before it); without one, the whole text is an address when it has a scheme ("jar:...").
    size_t start = 0;
    if (size_t sep = url.find("://"); sep != std::string_view::npos && sep > 0) {
        start = sep;
        auto schemeChar = [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        };
        while (start > 0 && schemeChar(url[start - 1]))
            --start;
        if (start == sep) start = 0;
    }
    const Url address = Url::Parse(url.substr(start));
    if (address.scheme().empty()) return EscapeControl(url);
    std::string out(url.substr(0, start));
    out += address.scheme();
    out += ':';
    if (address.hasAuthority()) {
        out += "//";
        std::string_view authority = address.authority();
        if (std::optional<std::string_view> user = address.userInfo()) {
            out += "***@";
            authority.remove_prefix(user->size() + 1);
        }
        out += authority;
    }
    out += address.path();
    if (std::optional<std::string_view> query = address.query()) {
        out += '?';
        AppendMaskedItems(out, *query);
    }
    // Pages and sign-in flows carry tokens in the fragment too ("#access_token=...").
    if (std::optional<std::string_view> fragment = address.fragment()) {
        out += '#';
        AppendMaskedItems(out, *fragment);
    }
    return EscapeControl(out);
}

#ifdef __EMSCRIPTEN__
namespace {
template <class T>
T ReadBack(const char* text) {
    if constexpr (sizeof(T) == sizeof(float))
        return std::strtof(text, nullptr);
    else
        return std::strtod(text, nullptr);
}

// The fewest significant digits that read back as `value`, then the shorter of the fixed and
// the scientific form with them (the fixed one on a tie), as to_chars chooses.
template <class T>
std::string Shortest(T value, int maxDigits) {
    if (!std::isfinite(value)) return value != value ? "nan" : (value < 0 ? "-inf" : "inf");
    char sci[48];
    int digits = 1;
    for (; digits <= maxDigits; ++digits) {
        std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
        if (ReadBack<T>(sci) == value) break;
    }
    // "d.ddde+XX" as to_chars writes it: no trailing zeros in the digits, at least two exponent
    // digits.
    std::string s(sci);
    size_t e = s.find('e');
    int exponent = std::atoi(s.c_str() + e + 1);
    std::string mantissa = s.substr(0, e);
    if (mantissa.find('.') != std::string::npos) {
        while (mantissa.back() == '0')
            mantissa.pop_back();
        if (mantissa.back() == '.') mantissa.pop_back();
    }
    char exp[16];
    std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    std::string scientific = mantissa + exp;
    char fixed[400];
    int decimals = std::max(0, digits - 1 - exponent);
    std::snprintf(fixed, sizeof fixed, "%.*f", decimals, static_cast<double>(value));
    std::string plain(fixed);
    return plain.size() <= scientific.size() ? plain : scientific;
}
}  // namespace

std::string ShortestText(double value) {
    return Shortest(value, 17);
}

std::string ShortestText(float value) {
    return Shortest(value, 9);
}

std::optional<float> ParseFloat(std::string_view text) {
    if (text.empty() || text.front() == '+' || std::isspace(static_cast<unsigned char>(text[0])) ||
        text.find_first_of("xX") != std::string_view::npos)
        return std::nullopt;
    std::string t(text);
    char* end = nullptr;
    errno = 0;
    float value = std::strtof(t.c_str(), &end);
    if (end != t.c_str() + t.size() || errno == ERANGE) return std::nullopt;
    return value;
}
#else
std::string ShortestText(double value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(value);
}

std::string ShortestText(float value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::optional<float> ParseFloat(std::string_view text) {
    float value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}
#endif

}  // namespace engine

// Small text helpers shared by the engine and the layers above (ASCII case only: addresses,
// schemes, locale codes and setting values are ASCII).
#pragma once

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

inline char AsciiLower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

inline std::string ToLower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), AsciiLower);
    return out;
}

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

inline bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// The value of a hexadecimal digit, or -1.
inline int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// `s` without the white space (ASCII) at either end.
inline std::string_view Trim(std::string_view s) {
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

// An http:// or https:// address (any case in the scheme).
inline bool IsHttpUrl(std::string_view url) {
    return StartsWithIgnoreCase(url, "http://") || StartsWithIgnoreCase(url, "https://");
}

// `text` fit for one log line: control characters become "\n", "\r", "\t" or "\xHH" (each
// byte), so that outside text can neither start a forged line, reach the terminal as an escape
// sequence nor reorder what the reader sees. Escaped: C0 and DEL; the C1 controls, both UTF-8
// encoded (U+0080..U+009F) and as lone bytes 0x80..0x9F outside well-formed UTF-8; the
// bidirectional controls (U+061C, U+200E, U+200F, U+202A..U+202E, U+2066..U+2069). Everything
// else is kept as it stands.
std::string EscapeControl(std::string_view text);

// `text` cut to at most `maxBytes` (at a character boundary) with " ... (N more bytes not
// logged)" after it; unchanged when it fits.
std::string Abridge(std::string_view text, size_t maxBytes);

// `url` fit for the log: the user information ("user:password@") becomes "***@" and every query
// and fragment value becomes "***" ("?api_key=***&v=***#access_token=***", a bare item "?***",
// "#***"); scheme, host, port and path are kept. The one way an address reaches the log.
// Text that is not an address is returned unchanged. Control characters are escaped as above.
std::string MaskAddress(std::string_view url);

// The shortest decimal text that reads back as the same number, as std::to_chars writes it (the
// browser's C++ library has no floating-point to_chars: there the shortest %g that reads back).
std::string ShortestText(double value);
std::string ShortestText(float value);
// The whole of `text` as a float, as std::from_chars reads it (no sign "+", no spaces, no hex);
// nullopt when it is not one, or out of a float's range.
std::optional<float> ParseFloat(std::string_view text);

}  // namespace engine

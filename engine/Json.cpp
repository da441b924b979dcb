/*
 * Turns JSON text into a value or a one-line reason, and separately decodes escapes in text that
 * need not be JSON. ParseJson checks the byte limit first, then lets the library parse with a
 * callback that counts depth and values and throws to stop early. Its handlers turn each failure
 * into an empty result plus a message, working out a line and column where they can. ReadJson
 * loads a file and hands the text to ParseJson under the file's name, so both kinds of failure
 * name the file. UnescapeJsonLeniently shares none of this: it is a single forward scan that never
 * fails.
 */
#include "engine/Json.h"

#include <algorithm>
#include <cstring>

#include "engine/Strings.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Thrown from the parser's callback to stop at once; never leave ParseJson.
struct TooDeep {};
struct TooMany {};

std::string Place(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    size_t line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

// Where the first container deeper than `maxDepth` opens (strings skipped).
size_t OffsetPastDepth(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Stepping over the character after a backslash keeps an escaped quote from ending the
            // string, which would make later brackets count wrongly.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With `maxDepth` 2, "[[[" returns offset 2, the third bracket.
            if (++depth > maxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return text.size();
}

// The library's messages start with "[json.exception.<kind>.<id>] "; the rest is for people.
std::string_view WithoutPrefix(std::string_view what) {
    if (what.starts_with("[json.exception.")) {
        size_t end = what.find("] ");
        if (end != std::string_view::npos) what.remove_prefix(end + 2);
    }
    return what;
}

// Picks the shortest form that holds `cp`: 0x20ac takes the three-byte branch and becomes e2 82
// ac. A lone surrogate is not rejected and takes that branch too.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xc0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xe0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

}  // namespace

std::optional<json> ParseJson(std::string_view text, std::string_view source, std::string& error,
                              const JsonLimits& limits) {
    std::string prefix = source.empty() ? std::string() : std::string(source) + ": ";
    auto fail = [&](size_t offset, std::string_view what) -> std::optional<json> {
        error = prefix + Place(text, offset) + ": " + std::string(what);
        return std::nullopt;
    };
    if (text.size() > limits.maxBytes) {
        error = prefix + std::to_string(text.size()) + " bytes, more than the limit of " +
                std::to_string(limits.maxBytes);
        return std::nullopt;
    }
    // The callback's depth is that of the container holding the event: 0 for the top level.
    const int maxDepth = limits.maxDepth;
    const size_t maxElements = limits.maxElements;
    size_t elements = 0;
    json::parser_callback_t limit = [maxDepth, maxElements, &elements](
                                        int depth, json::parse_event_t event, json&) {
        bool opens =
            event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
        // `depth` is zero-based and the limit counts from 1, hence the + 1: with a limit of 128,
        // depth 127 passes and 128 throws.
        if (opens && depth + 1 > maxDepth) throw TooDeep{};
        // Keys and closing events are not counted, so "[1,2]" makes 3. Exactly `maxElements`
        // values still pass.
        if ((opens || event == json::parse_event_t::value) && ++elements > maxElements)
            throw TooMany{};
        return true;
    };
    try {
        return json::parse(text.begin(), text.end(), limit);
    } catch (const TooDeep&) {
        // The callback gets no text position, so the place is found by scanning the text again.
        return fail(OffsetPastDepth(text, maxDepth),
                    "nested deeper than " + std::to_string(maxDepth) + " levels");
    } catch (const TooMany&) {
        error = prefix + "more than " + std::to_string(maxElements) + " values";
        return std::nullopt;
    } catch (const json::parse_error& e) {
        std::string_view what = WithoutPrefix(e.what());
        // "parse error at line 1, column 5: syntax error ..." carries a place we give ourselves.
        if (size_t colon = what.find(": ");
            what.starts_with("parse error") && colon != std::string_view::npos)
            what.remove_prefix(colon + 2);
        // "...: invalid string: ...; last read: '<the text>'; expected ...": the text is the
        // document's own, and so may be whatever follows it.
        if (size_t read = what.find("; last read: "); !limits.quoteText && read != what.npos)
            what = what.substr(0, read);
        // The library's byte position counts from 1, with 0 meaning none: byte 5 becomes offset 4,
        // shown as column 5 on the first line.
        return fail(e.byte > 0 ? e.byte - 1 : 0, what);
    } catch (const json::exception& e) {
        // Thrown even where the library promises no exceptions: a number past a double's range
        // (out_of_range 406) names its text, which is how we find its place.
        std::string_view what = WithoutPrefix(e.what());
        // The end of the text stands in when the message quotes nothing that can be found.
        size_t offset = text.size();
        size_t open = what.find('\'');
        size_t close = what.rfind('\'');
        if (open != std::string_view::npos && close > open + 1) {
            size_t at = text.find(what.substr(open + 1, close - open - 1));
            if (at != std::string_view::npos) offset = at;
        }
        if (!limits.quoteText && open != std::string_view::npos)
            return fail(offset, std::string(Trim(what.substr(0, open))) + " (text not shown)");
        return fail(offset, what);
    } catch (const std::exception& e) {
        error = prefix + "can't be read: " + e.what();
        return std::nullopt;
    }
}

std::optional<json> ReadJson(const std::filesystem::path& file, std::string& error,
                             const JsonLimits& limits, bool* missing) {
    std::string why;
    auto text = ReadRegularFile(file, limits.maxBytes, why, missing);
    if (!text) {
        error = file.string() + ": " + why;
        return std::nullopt;
    }
    return ParseJson(*text, file.string(), error, limits);
}

std::string UnescapeJsonLeniently(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Returns -1 unless four hex digits stand at `at`; valid results are 0 to 65535, so the two
    // can't be confused.
    auto hex4 = [&](size_t at) -> int {
        if (at + 4 > text.size()) return -1;
        int v = 0;
        for (size_t k = at; k < at + 4; ++k) {
            int d = HexDigit(text[k]);
            if (d < 0) return -1;
            v = v * 16 + d;
        }
        return v;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        char e = text[i + 1];
        const char* simple = "\"\\/bfnrt";
        const char* decoded = "\"\\/\b\f\n\r\t";
        // `simple` and `decoded` run in parallel: 'n' is at index 5 in both. strchr also matches
        // the terminating NUL, so `e` is tested to keep a NUL byte from counting as an escape.
        if (const char* p = std::strchr(simple, e); p && e) {
            out += decoded[p - simple];
            ++i;
        } else if (int u = e == 'u' ? hex4(i + 2) : -1; u >= 0) {
            char32_t cp = static_cast<char32_t>(u);
            // Moves to the last hex digit; the loop's own step then leaves the escape.
            i += 5;
            int low = -1;
            // Only a high surrogate directly followed by an escaped low one is joined: d83d and
            // de00 give 0x10000 + 0xf400 + 0x200 = 0x1f600. Otherwise `i` stays put and the next
            // escape is decoded by itself.
            if (cp >= 0xd800 && cp < 0xdc00 && i + 2 < text.size() && text[i + 1] == '\\' &&
                text[i + 2] == 'u' && (low = hex4(i + 3)) >= 0xdc00 && low < 0xe000) {
                cp = 0x10000 + ((cp - 0xd800) << 10) + (static_cast<char32_t>(low) - 0xdc00);
                i += 6;
            }
            AppendUtf8(out, cp);
        } else {
            // Only the backslash is copied here; the character after it goes through the loop as
            // ordinary text.
            out += c;
        }
    }
    return out;
}

}  // namespace engine

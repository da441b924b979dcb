/*
 * Turns catalogue text into a checked pugixml tree and reads values out of it. Load tests the
 * size, then the characters, then parses, then checks the top level, and throws at the first
 * failure. Select and InnerText walk the resulting tree, while the two number parsers take plain
 * text. The type name helpers give a caught error the name it is reported under, and Printable
 * prepares outside text for messages. The only shared state is an atomic count of loads.
 */
#include "sdk/selfads/SelfAdsXml.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <typeinfo>

#include <cxxabi.h>

#include "engine/Object.h"
#include "engine/Strings.h"
#include "sdk/selfads/SelfAdsMgr.h"

namespace VelSDK::SelfAds {

namespace {

using engine::Trim;

// Text that is an element's first child is kept as the element's value (parse_embed_pcdata):
// a catalogue is mostly such elements, and this halves its nodes.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_embed_pcdata;

// XML 1.0 forbids control characters other than tab, line feed and carriage return, raw or as
// character references. pugixml lets both through (a "&#0;" would silently cut a name short),
// so they are refused here before the parse.
void CheckCharacters(std::string_view text) {
    // Branch-free blocks (the compiler vectorises them); the offset is looked for only on a hit.
    constexpr size_t kBlock = 4096;
    for (size_t start = 0; start < text.size(); start += kBlock) {
        size_t end = std::min(text.size(), start + kBlock);
        uint8_t bad = 0;  // kept in bytes, so the vector lanes stay bytes
        for (size_t i = start; i < end; ++i) {
            // Unsigned, so that bytes of 0x80 and above, as in multi-byte UTF-8, do not compare as
            // negative and pass for control characters.
            auto u = static_cast<uint8_t>(text[i]);
            bad |= static_cast<uint8_t>((u < 0x20) & (u != '\t') & (u != '\n') & (u != '\r'));
        }
        if (!bad) continue;
        for (size_t i = start; i < end; ++i) {
            auto u = static_cast<unsigned char>(text[i]);
            if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
                throw XmlException("A control character at offset " + std::to_string(i));
        }
    }
    // This searches the raw text, so a forbidden reference is refused inside a comment or a CDATA
    // section too.
    for (size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2)) {
        size_t i = at + 2;
        // Only a small x marks hexadecimal, as in XML. "&#X41;" yields no digits here and is left
        // to the parser.
        bool hex = i < text.size() && (text[i] == 'x');
        if (hex) ++i;
        uint32_t value = 0;
        size_t digits = 0;
        // Reads at most nine digits. Eight fit 32 bits even in hexadecimal; a ninth may wrap
        // `value`, but more than eight digits are refused below whatever the value, leading zeros
        // included.
        for (; i < text.size() && digits <= 8; ++i, ++digits) {
            int d = hex ? engine::HexDigit(text[i])
                        : (std::isdigit(static_cast<unsigned char>(text[i])) ? text[i] - '0' : -1);
            if (d < 0) break;
            value = value * (hex ? 16 : 10) + static_cast<uint32_t>(d);
        }
        // The gaps leave out the surrogates (0xD800 to 0xDFFF) and 0xFFFE and 0xFFFF. "&#x1F;"
        // gives 31 and is refused, "&#65;" gives 65 and passes.
        bool isChar = value == 0x9 || value == 0xA || value == 0xD ||
                      (value >= 0x20 && value <= 0xD7FF) || (value >= 0xE000 && value <= 0xFFFD) ||
                      (value >= 0x10000 && value <= 0x10FFFF);
        if (digits > 0 && (digits > 8 || !isChar))
            throw XmlException(
                "A character reference to a character XML does not allow at offset " +
                std::to_string(at));
    }
}

std::atomic<uint64_t> documentsLoaded{0};

}  // namespace

uint64_t SelfAdsXml::DocumentsLoaded() {
    // Relaxed order is enough: the number stands alone and no other data is published through it.
    return documentsLoaded.load(std::memory_order_relaxed);
}

void SelfAdsXml::Load(pugi::xml_document& doc, std::string_view text) {
    // Counted before the checks, so a text that is refused counts as well.
    documentsLoaded.fetch_add(1, std::memory_order_relaxed);
    // Comes first, so an oversized text costs neither a scan nor a parse.
    if (text.size() > SelfAdsMgr::kMaxCatalogueBytes)
        throw XmlException("The catalogue is " + std::to_string(text.size()) +
                           " bytes, more than the limit of " +
                           std::to_string(SelfAdsMgr::kMaxCatalogueBytes));
    CheckCharacters(text);
    // load_buffer parses a copy of its own, so `text` need not outlive this call.
    pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), kParseOptions);
    if (!result)
        throw XmlException(std::string(result.description()) + " at offset " +
                           std::to_string(result.offset));
    int elements = 0;
    // pugixml accepts several top-level elements, hence the count. Comments and processing
    // instructions also appear here, because the parse options keep them, and are passed over.
    for (pugi::xml_node child : doc.children()) {
        if (child.type() == pugi::node_element) {
            ++elements;
        } else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            throw XmlException("Text outside the document element");
        }
    }
    if (elements != 1) throw XmlException("The document needs exactly one root element");
    if (std::string_view(doc.document_element().name()) != "GamesConfig")
        throw XmlException(std::string("The root element is ") +
                           Printable(doc.document_element().name()) + ", not GamesConfig");
}

// Goes down one name at a time, taking the first child of that name: "GamesConfig/Games" finds
// GamesConfig, then Games inside it. An empty path returns the document node itself. The error
// names the whole path, not the step that failed.
pugi::xml_node SelfAdsXml::Select(const pugi::xml_document& doc, const char* path) {
    std::string_view rest(path);
    pugi::xml_node node = doc;
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string name(rest.substr(0, slash));
        node = node.child(name.c_str());
        if (!node) throw NullReferenceException(std::string("No element ") + path);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    return node;
}

// Collects text in document order. For <Name>a<b>c</b>d</Name> it starts with "a", the value of
// Name, adds "c" from the value of b, then "d" from a text node, giving "acd". Comments add
// nothing, and a null node gives an empty string.
std::string SelfAdsXml::InnerText(pugi::xml_node node) {
    // An element's embedded value is its first text; its children follow it.
    std::string out = node.value();
    pugi::xml_node cur = node.first_child();
    // A walk without recursion: nesting depth is the document's to choose.
    while (cur) {
        if (cur.type() == pugi::node_pcdata || cur.type() == pugi::node_cdata ||
            cur.type() == pugi::node_element)
            out += cur.value();
        if (cur.first_child()) {
            cur = cur.first_child();
            continue;
        }
        // Climbs until some ancestor has a next sibling. Stopping at `node` keeps the walk from
        // running on into the siblings of the starting element.
        while (cur && cur != node && !cur.next_sibling())
            cur = cur.parent();
        if (!cur || cur == node) break;
        cur = cur.next_sibling();
    }
    return out;
}

float SelfAdsXml::ParseWeight(std::string_view text) {
    std::string_view t = Trim(text);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    std::optional<float> value = engine::ParseFloat(t);
    // Finiteness is tested apart from the parse, so an infinity or NaN is refused even if
    // ParseFloat yields one.
    if (!value || !std::isfinite(*value))
        throw FormatException("Weight '" + Printable(text) + "' is not a finite decimal number");
    return *value;
}

int32_t SelfAdsXml::ParseVersion(std::string_view text) {
    std::string_view t = Trim(text);
    // std::from_chars takes a minus sign but no plus, so a leading plus is dropped first: " +12 "
    // becomes "12".
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    int64_t value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // Out of range is let through here if the digits run to the end, so "99999999999999999999" is
    // reported as an overflow and "12a" as a format error.
    if (t.empty() || (ec != std::errc() && ec != std::errc::result_out_of_range) ||
        end != t.data() + t.size())
        throw FormatException("Version '" + Printable(text) + "' is not a whole number");
    // `value` is still 0 when from_chars overflows, so the error code must be tested as well as
    // the bounds. "3000000000" fits 64 bits and is caught by the upper bound.
    if (ec == std::errc::result_out_of_range || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
        throw OverflowException("Version '" + Printable(text) + "' is outside 32 bits");
    return static_cast<int32_t>(value);
}

std::string SelfAdsXml::ShortTypeName(const std::exception& e) {
    // typeid on a reference to a polymorphic class gives the class actually thrown, even when the
    // caller caught it as std::exception.
    return engine::DemangledName(typeid(e));
}

std::string SelfAdsXml::QualifiedTypeName(const std::exception& e) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it is released with std::free. If
    // demangling fails, the raw type name is used instead.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status), std::free);
    std::string in = status == 0 && name ? name.get() : typeid(e).name();
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in.compare(i, 2, "::") == 0) {
            out += '.';
            ++i;
        } else {
            out += in[i];
        }
    }
    return out;
}

std::string SelfAdsXml::FloatText(float value) {
    return engine::ShortestText(value);
}

std::string SelfAdsXml::Printable(std::string_view text) {
    // Counts input bytes, not output: a line feed becomes the four characters \x0a, so the result
    // can be longer than this. The dots are added only when something was cut.
    constexpr size_t kMax = 200;
    std::string out;
    for (char c : text.substr(0, kMax)) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    if (text.size() > kMax) out += "...";
    return out;
}

}  // namespace VelSDK::SelfAds

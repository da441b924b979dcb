#include "platform/os/PlayStore.h"

#include <cctype>
#include <stdexcept>

#include "platform/os/Uri.h"

namespace platform {

namespace {

std::string CheckedId(std::string_view package) {
    if (!PlayStore::IsValidPackage(package))
        // The text is encoded so that no control character of a bad identifier reaches a log.
        throw std::invalid_argument("malformed package identifier '" + Uri::Encode(package) + "'");
    // Valid identifiers need no escaping; encoding keeps the address sound all the same.
    return Uri::Encode(package);
}

}  // namespace

bool PlayStore::IsValidPackage(std::string_view package) {
    if (package.empty()) return false;
    bool segmentStart = true;
    for (char c : package) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '.') {
            if (segmentStart) return false;  // empty segment
            segmentStart = true;
            continue;
        }
        if (u >= 0x80 || !(std::isalnum(u) || c == '_')) return false;
        if (segmentStart && std::isdigit(u)) return false;
        segmentStart = false;
    }
    return !segmentStart;
}

std::string PlayStore::MarketUri(std::string_view package) {
    return "market://details?id=" + CheckedId(package);
}

std::string PlayStore::WebPageUrl(std::string_view package) {
    return "https://play.google.com/store/apps/details?id=" + CheckedId(package);
}

}  // namespace platform

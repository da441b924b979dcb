// Addresses of the store's page of a package. Package identifiers are checked before they become
// part of an address: letters, digits, "_" and dots; segments that are not empty and do not start
// with a digit.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class PlayStore {
  public:
    // The store app, which the view intent names to prefer it.
    static constexpr const char* kStoreAppPackage = "com.android.vending";

    static bool IsValidPackage(std::string_view package);
    // "market://details?id=<package>"; throws std::invalid_argument for a malformed package.
    static std::string MarketUri(std::string_view package);
    // "https://play.google.com/store/apps/details?id=<package>"; throws as MarketUri.
    static std::string WebPageUrl(std::string_view package);
};

}  // namespace platform

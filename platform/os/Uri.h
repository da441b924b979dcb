// A parsed address ("scheme://authority/path?query#fragment") and percent-encoding, as the
// platform's URI class offers them to intents: the engine's address type (engine::Url) under
// the names intents use.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/Url.h"

namespace platform {

class Uri {
  public:
    Uri() = default;
    // Splits `text`; never fails (missing parts are empty). The text is kept as given.
    static Uri Parse(std::string_view text);

    std::string_view scheme() const { return url_.scheme(); }
    std::string_view authority() const { return url_.authority(); }
    std::string_view path() const { return url_.path(); }
    std::string_view query() const { return url_.query().value_or(""); }  // without "?"
    // The decoded value of the first `key=value` pair of the query, or nullopt.
    std::optional<std::string> GetQueryParameter(std::string_view key) const;
    const std::string& ToString() const { return url_.text(); }
    bool empty() const { return url_.empty(); }

    // Percent-encodes every byte except letters, digits and "-._~".
    static std::string Encode(std::string_view text);
    // The same, keeping "/": a file path as the path of a file:// address.
    static std::string EncodePath(std::string_view path);
    // Decodes "%XX" (and "+" as a space); malformed escapes are kept as they stand.
    static std::string Decode(std::string_view text);

  private:
    engine::Url url_;
};

}  // namespace platform

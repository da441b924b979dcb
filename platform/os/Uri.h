// A parsed address ("scheme://authority/path?query#fragment") and percent-encoding, as the
// platform's URI class offers them to intents.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Uri {
  public:
    Uri() = default;
    // Splits `text`; never fails (missing parts are empty). The text is kept as given.
    static Uri Parse(std::string_view text);

    const std::string& scheme() const { return scheme_; }
    const std::string& authority() const { return authority_; }
    const std::string& path() const { return path_; }
    const std::string& query() const { return query_; }  // without "?"
    // The decoded value of the first `key=value` pair of the query, or nullopt.
    std::optional<std::string> GetQueryParameter(std::string_view key) const;
    const std::string& ToString() const { return text_; }
    bool empty() const { return text_.empty(); }

    // Percent-encodes every byte except letters, digits and "-._~".
    static std::string Encode(std::string_view text);
    // The same, keeping "/": a file path as the path of a file:// address.
    static std::string EncodePath(std::string_view path);
    // Decodes "%XX" (and "+" as a space); malformed escapes are kept as they stand.
    static std::string Decode(std::string_view text);

  private:
    std::string text_, scheme_, authority_, path_, query_;
};

}  // namespace platform

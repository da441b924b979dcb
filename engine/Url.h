// The engine's one address type: an address split into its parts, and percent-coding. libcurl's
// URL parser decides whether an address is well formed and reads its host and port; percent-
// coding is libcurl's too. The parts are kept as written (still percent-encoded), located by the
// split that RFC 3986 (appendix B) gives and libcurl's parser makes: curl's parser rewrites what
// it reads (it lowercases the scheme, drops an empty fragment, writes an empty path as "/",
// rewrites "127.1" as "127.0.0.1"), while the log and the intents show an address as it stands.
//
// The split also serves what curl's parser refuses, so that those are still read or masked:
//   "javascript:x", "jar:file:///base.apk!/assets/a.json"  a scheme without "//" (curl wants one)
//   "http://a@b@host/", text with raw control characters   never valid, still masked in the log
// Pure functions; safe on any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Url {
  public:
    Url() = default;
    // Splits `text`; never fails (missing parts are empty or absent). The text is kept as given.
    static Url Parse(std::string_view text);

    const std::string& text() const { return text_; }
    bool empty() const { return text_.empty(); }
    // Whether libcurl's parser accepts the address: a scheme (any, fetched or not) followed by
    // "//" (or "file:"), a well-formed authority, no control characters. Spaces are accepted, as
    // curl accepts them in the addresses it follows.
    bool valid() const { return valid_; }

    // As written: the scheme (without ":"; empty when there is none), the authority (after "//":
    // "user:password@host:port"), the path, the query (without "?") and the fragment (without
    // "#"); the last two are absent when the text has no "?" or "#".
    std::string_view scheme() const { return Part(scheme_); }
    bool hasAuthority() const { return authority_.present; }
    std::string_view authority() const { return Part(authority_); }
    std::string_view path() const { return Part(path_); }
    std::optional<std::string_view> query() const { return Optional(query_); }
    std::optional<std::string_view> fragment() const { return Optional(fragment_); }
    // The user information: the authority up to its last "@" (a password holding "@" stays in
    // it whole); absent when the authority has none.
    std::optional<std::string_view> userInfo() const;
    // Whether the scheme is `scheme`, in any letter case.
    bool HasScheme(std::string_view scheme) const;

    // As libcurl reads them, for a valid address: the host (an IPv6 address in brackets; empty
    // for a file address) and the port, the scheme's default when none is written ("443" for
    // https; empty for a scheme curl does not know).
    const std::string& host() const { return host_; }
    const std::string& port() const { return port_; }

    // The decoded value of the first "key=value" item of the query (DecodeForm), "" for a bare
    // "key"; nullopt when no item has that key.
    std::optional<std::string> QueryParameter(std::string_view key) const;

    // Percent-encodes every byte except letters, digits and "-._~".
    static std::string Encode(std::string_view text);
    // The same, keeping "/": a file path as the path of a file:// address.
    static std::string EncodePath(std::string_view path);
    // Decodes "%XX" and "+" as a space, as forms encode a query; malformed escapes are kept as
    // they stand.
    static std::string DecodeForm(std::string_view text);
    // Decodes "%XX" into any byte, NUL and control characters included (a folder may be named
    // with a newline): nullopt when an escape is malformed ("%4", "%zz").
    static std::optional<std::string> Decode(std::string_view text);

  private:
    struct Span {
        size_t at = 0, size = 0;
        bool present = false;
    };
    std::string_view Part(Span s) const { return std::string_view(text_).substr(s.at, s.size); }
    std::optional<std::string_view> Optional(Span s) const {
        return s.present ? std::optional(Part(s)) : std::nullopt;
    }

    std::string text_;
    Span scheme_, authority_, path_, query_, fragment_;
    bool valid_ = false;
    std::string host_, port_;
};

}  // namespace engine

// The address parser and percent-coding under engine::Url: libcurl's on the desktop
// (UrlCurl.cpp), the browser's own URL parser in the web build (UrlBrowser.cpp). Internal to
// the engine; callers use engine::Url.
#pragma once

#include <string>
#include <string_view>

namespace engine::detail {

// Whether `text` is a well-formed address (a scheme followed by "//", or "file:"; a well-formed
// authority; no control characters), and then the host and port as the parser reads them (the
// scheme's default port when none is written). Both stay empty when it is not.
bool ParseAddress(const std::string& text, std::string& host, std::string& port);
// Percent-encodes every byte except letters, digits and "-._~".
void AppendEscaped(std::string& out, std::string_view text);
// Decodes "%XX" into any byte; malformed escapes are kept as they stand.
void AppendUnescaped(std::string& out, std::string_view text);

}  // namespace engine::detail

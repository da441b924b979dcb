// How a web request ended, and the limits every request starts with.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class WebResult {
    InProgress,           // not sent yet, or still running
    Success,              // a reply with a status below 400, or a packed asset read in full
    ConnectionError,      // no reply: refused, unreachable, timed out, cut off, bad address
    ProtocolError,        // a reply with an HTTP error status (400 or above)
    DataProcessingError,  // the reply broke a limit (a body larger than allowed)
    Cancelled,            // aborted by its owner, or still running when the engine shut down
};

// "Success", "ConnectionError", ... for logs.
const char* WebResultName(WebResult result);

// Response headers in the order received ("Name", "value"); names as the server wrote them.
using WebHeaders = std::vector<std::pair<std::string, std::string>>;

inline constexpr double kWebDefaultConnectTimeout = 10.0;  // seconds
inline constexpr double kWebDefaultTimeout = 30.0;         // seconds, the whole request
inline constexpr std::size_t kWebDefaultMaxBodyBytes = std::size_t{8} << 20;  // 8 MiB

// What a request is for: it decides where redirects may lead and whether the request waits its
// turn among picture downloads.
enum class WebRequestKind {
    Endpoint,  // a service: redirects only within its origin (scheme, host and port)
    Picture,   // a picture: redirects to any host of the same scheme; a few run at a time
};

inline constexpr long kWebMaxRedirects = 5;         // endpoints
inline constexpr long kWebMaxPictureRedirects = 3;  // picture downloads
// Picture downloads running at once; the others wait in the order they were sent. A catalogue
// naming thousands of pictures must not take the descriptors a save needs.
inline constexpr std::size_t kWebMaxPictureDownloads = 4;
// Connections the worker holds open at once, in use or kept for reuse.
inline constexpr long kWebMaxConnections = 32;
inline constexpr long kWebMaxIdleConnections = 8;

}  // namespace engine

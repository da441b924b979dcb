// One-shot HTTP download as a waiting routine over the engine's web request: GET the address,
// wait for it, then hand the body (or null after a network or HTTP error) to the callback. The
// callback always runs first; then a failure is logged ("HttpDownload Error: <error>") and sent
// as the events "HttpDownload_Failed" and "HttpDownload_Failed_<error>", a success as
// "HttpDownload_Success". The engine runs them as picture downloads (a few at a time, the others
// waiting in order; redirects within the scheme). The caller runs the routine on a behaviour of
// its own, so it ends with that object.
//
//   StartRoutine(VelSDK::Tools::HttpDownload::GetData(url, [](auto bytes) {
//       if (bytes) Save(*bytes);
//   }));
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Routine.h"

namespace VelSDK::Tools {

class HttpDownload {
  public:
    // Gets the downloaded bytes, or nullopt when the download failed.
    using GetDataCallback = std::function<void(std::optional<std::vector<std::uint8_t>>)>;

    // The tool has no state: the routine owns its request (destroying the routine cancels it).
    static engine::Routine GetData(std::string uri, GetDataCallback getData);
};

}  // namespace VelSDK::Tools

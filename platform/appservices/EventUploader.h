// Sends one batch of analytics events to the operator's collection address. The analytics
// client owns its uploader; the real one is a web request (POST of the JSON body).
#pragma once

#include <functional>
#include <string>

namespace platform {

class EventUploader {
  public:
    virtual ~EventUploader() = default;
    // Starts sending `jsonBody` without blocking. `done` gets the HTTP status (0 for a network
    // failure) and must be called once, on the main thread, possibly from inside Upload.
    virtual void Upload(std::string jsonBody, std::function<void(int httpStatus)> done) = 0;
    // The transport's own words for the last failed upload ("Couldn't connect to server"), or
    // empty; read when `done` reports a failure.
    virtual std::string lastError() const { return {}; }
};

}  // namespace platform

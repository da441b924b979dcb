// The analytics client's uploader on the engine's web requests: each batch is one POST of the
// JSON body to the operator's collection address; the answer's HTTP status (0 when none came)
// reaches the client on the main thread. Only http and https addresses are used.
//
//   platform::WebEventUploader::Register();  // before AnalyticsClient::Instance()
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/appservices/EventUploader.h"

namespace engine {
class WebRequest;
}

namespace platform {

class WebEventUploader : public EventUploader {
  public:
    explicit WebEventUploader(std::string url);
    ~WebEventUploader() override;

    // Makes the analytics client upload through this class when an upload address is set.
    static void Register();
    // An uploader for `url`, or null (logged) when it is not an http(s) address.
    static std::unique_ptr<EventUploader> Create(const std::string& url);

    // Destroying the uploader cancels a batch in flight; its `done` is then never called.
    void Upload(std::string jsonBody, std::function<void(int httpStatus)> done) override;
    std::string lastError() const override { return lastError_; }

  private:
    std::string url_;
    std::string lastError_;
    std::unique_ptr<engine::WebRequest> request_;
};

}  // namespace platform

/*
 * Posts analytics batches over HTTP and reports the status code of the answer. Register gives
 * Create to the analytics client as its factory; Create checks the address and builds an uploader,
 * and Upload then starts a request that stays in request_. The completion handler captures this,
 * which relies on the uploader owning that request.
 */
#include "platform/appservices/WebEventUploader.h"

#include "engine/Log.h"
#include "engine/web/AssetAddress.h"
#include "engine/web/WebRequest.h"
#include "platform/appservices/AnalyticsClient.h"

namespace platform {

WebEventUploader::WebEventUploader(std::string url) : url_(std::move(url)) {}

WebEventUploader::~WebEventUploader() = default;

void WebEventUploader::Register() {
    AnalyticsClient::SetUploaderFactory(&WebEventUploader::Create);
}

std::unique_ptr<EventUploader> WebEventUploader::Create(const std::string& url) {
    if (engine::AssetAddress::Classify(url) != engine::AddressKind::Http) {
        engine::Log::Error("Analytics: the upload address must be http or https; not uploading");
        return nullptr;
    }
    return std::make_unique<WebEventUploader>(url);
}

void WebEventUploader::Upload(std::string jsonBody, std::function<void(int httpStatus)> done) {
    request_ =
        std::make_unique<engine::WebRequest>(engine::WebRequest::Post(url_, std::move(jsonBody)));
    request_->SetOnComplete([this, done = std::move(done)](engine::WebRequest& r) {
        // A ProtocolError still brings a server answer, so a 503 reaches done as 503; other
        // failures give 0.
        int status = r.result() == engine::WebResult::Success ||
                             r.result() == engine::WebResult::ProtocolError
                         ? r.statusCode()
                         : 0;
        // Set before done runs, so that done can already read the matching lastError().
        lastError_ = r.result() == engine::WebResult::Success ? std::string() : r.error();
        if (done) done(status);
    });
    request_->Send();
}

}  // namespace platform

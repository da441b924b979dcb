/*
 * Fetches one address as a coroutine that suspends only while the request is in flight; address
 * and callback are taken by value, so they outlive the caller's statement.
 */
#include "sdk/tools/HttpDownload.h"

#include "engine/Log.h"
#include "engine/web/WebRequest.h"
#include "sdk/analytics/Analytics.h"

namespace VelSDK::Tools {

engine::Routine HttpDownload::GetData(std::string uri, GetDataCallback getData) {
    using Analytics::Analytics;
    engine::WebRequest request = engine::WebRequest::Get(std::move(uri));
    // Its one use is the remote games' pictures: they wait their turn in the picture pool.
    request.SetKind(engine::WebRequestKind::Picture);
    engine::WebResult result = co_await request.Send();
    if (result != engine::WebResult::Success) {
        // Calling an empty std::function throws, so a caller may pass none.
        if (getData) getData(std::nullopt);
        engine::Log::Error("HttpDownload Error: " + request.error());
        Analytics::Event({EventType::HttpDownload, HttpDownloadEnum::Failed, request.error()}, {1});
        co_return;
    }
    // This is only a view of the request's bytes, so the callback gets a copy it can keep; an
    // empty body arrives as an empty vector, not nullopt.
    std::span<const std::uint8_t> bytes = request.bytes();
    if (getData) getData(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    Analytics::Event({EventType::HttpDownload, HttpDownloadEnum::Success});
}

}  // namespace VelSDK::Tools

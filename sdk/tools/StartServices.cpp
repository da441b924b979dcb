/*
 * Brings up the SDK's services one after another, the main-thread queue first.
 */
#include "sdk/tools/StartServices.h"

#include "platform/appservices/AnalyticsClient.h"
#include "platform/appservices/MainThreadDispatcher.h"
#include "platform/appservices/WebEventUploader.h"
#include "sdk/tools/MainThread.h"

namespace VelSDK::Tools {

void StartServices() {
    MainThread::Instance();
    platform::MainThreadDispatcher::EnsureInstalled();
    // Registered before the analytics client below is first asked for here.
    platform::WebEventUploader::Register();
    platform::AnalyticsClient::Instance();
}

}  // namespace VelSDK::Tools

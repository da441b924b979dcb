// Start-up of the SDK services on the running engine, before its first frame: the host of the
// main-thread queue (actions posted earlier wait for it), the app-services core's dispatcher and
// the analytics client with its store "<data>/analytics.db" (uploading through web requests to
// the settings' "analytics_upload_url" when one is set). Each would also come on first use; this
// makes the order fixed and the first frame cheap.
//
//   RegisterSDKConfigImp();          // the game's configuration (legacy/SDKConfigImp.h)
//   VelSDK::Tools::StartServices();
#pragma once

namespace VelSDK::Tools {

void StartServices();

}  // namespace VelSDK::Tools

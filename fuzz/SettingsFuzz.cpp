// The settings file of the data folder.
#include "fuzz/FuzzSupport.h"
#include "platform/settings/Settings.h"

// Loads the input through a scratch file, then reads three named keys and the empty one as text,
// number and flag.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::Settings settings(fuzzsupport::WriteScratch("settings.json", data, size));
    for (const char* key : {"remoteconfig_url", "analytics_upload_url", "sdk_privacy_url", ""}) {
        (void)settings.GetString(key, "x");
        (void)settings.GetInt(key, 1);
        (void)settings.GetBool(key, true);
    }
    return 0;
}

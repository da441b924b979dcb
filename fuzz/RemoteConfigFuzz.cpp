// The remote-configuration document as fetched, and the activated values kept in the data folder
// from an earlier run.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/appservices/RemoteConfigClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    (void)platform::RemoteConfigClient::ParseDocument(
        std::string_view(reinterpret_cast<const char*>(data), size), error);

    platform::RemoteConfigClient::Options options;
    options.activeFile = fuzzsupport::WriteScratch("remote_config.json", data, size);
    platform::RemoteConfigClient client(options);
    (void)client.GetValue("LevelConfig");
    return 0;
}

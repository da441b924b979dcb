// "appConfig.json" from the packed assets.
#include <string>

#include "sdk/config/InitAppConfig.h"

// Views the input as text without copying it; a refused document is a normal outcome, not a
// failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string problem;
    (void)VelSDK::Config::ParseAppConfig(
        std::string_view(reinterpret_cast<const char*>(data), size), &problem);
    return 0;
}

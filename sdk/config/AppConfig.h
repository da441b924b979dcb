// The app configuration file "appConfig.json" as a record: test or release ad identifiers, and
// the global log switch. Members not given are false.
#pragma once

namespace VelSDK::Config {

struct AppConfig {
    bool IsTestAd = false;
    bool LogEnable = false;
};

}  // namespace VelSDK::Config

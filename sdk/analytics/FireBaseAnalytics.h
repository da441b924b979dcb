// Sends analytics events to the platform's analytics client on the main thread: every form
// posts its work to the MainThread queue, so the client gets it in the next frame update. The
// plain form replaces "." by "_" and drops a null name; the parameter forms send as given.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/appservices/AnalyticsParameter.h"

namespace VelSDK::Analytics {

class FireBaseAnalytics {
  public:
    // Switches collection on with a session time-out of 30 minutes (once the app-services
    // core reports its dependencies available).
    void InitializeFirebase();

    static void Event(std::optional<std::string> name);
    static void Event(std::string name, std::string parameterName, double parameterValue);
    static void Event(std::string name, std::string parameterName, int parameterValue);
    static void Event(std::string name, std::string parameterName, std::string parameterValue);
    static void Event(std::string name, std::vector<platform::Parameter> parameters);
};

}  // namespace VelSDK::Analytics

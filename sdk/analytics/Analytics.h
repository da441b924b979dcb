// Analytics events of the SDK. An event name is built from words joined with "_" and cut to
// the analytics service's length (40 characters or more become the first 39). Events wait in
// EventList until the app-services core has finished its start-up check; from then on each new
// event first sends the waiting ones, in order, then itself, through FireBaseAnalytics (which
// hands them to the analytics client on the main thread, next frame).
//
//   Analytics::Event({EventType::InitSDK, InitSDKEnum::InitAppConfig, Result::Success});
//   Analytics::Event({EventType::HttpDownload, HttpDownloadEnum::Failed, error}, {1});
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "sdk/analytics/Vocabulary.h"
#include "sdk/analytics/Word.h"

namespace VelSDK::Analytics {

class Analytics {
  public:
    // Builds the name from `strs` and sends it; after each word position listed in `startIn`
    // the name built so far is sent as well (the full name only once). A null `strs` sends
    // nothing; an empty one sends a null name. Main thread only.
    static void Event(const std::vector<Word>* strs, const std::vector<int>* startIn);
    static void Event(std::initializer_list<Word> strs, std::initializer_list<int> startIn = {});
    // Sends one event by name (length cut, waiting list and switch as above).
    static void Event(std::optional<std::string> name);
    // The name cut to the service's length (null stays null). Lengths count characters.
    static std::optional<std::string> CheckEventNameLength(std::optional<std::string> name);

    // Where `FirebaseInitialized` is read (the app-services manager installs it). Without a
    // source the check counts as not finished, so events wait.
    static void SetFirebaseInitializedSource(std::function<bool()> source);
    static bool FirebaseInitialized();

    // Names waiting for the end of the app-services check, oldest first.
    static inline std::vector<std::optional<std::string>> EventList;
    // Off: once the check has finished, events are dropped (EventList is left as it is).
    static inline bool IsEnableAnalytics = true;

  private:
    static void Build(const Word* words, size_t count, const int* startIn, size_t startCount);
};

}  // namespace VelSDK::Analytics

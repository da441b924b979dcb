// An engine for one SDK test with the SDK's process-wide state reset: no app-services check
// finished (events wait in Analytics::EventList, where tests read the names built), analytics
// switched on, the log switched on, and the main-thread queue's host created.
#pragma once

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/tools/MainThread.h"
#include "tests/support/TestWorld.h"

namespace sdktest {

class SdkTest : public ::testing::Test {
  protected:
    SdkTest() {
        ResetAnalytics();
        VelSDK::Tools::MainThread::Instance();
    }
    ~SdkTest() override {
        ResetAnalytics();
        engine::Log::SetEnabled(true);
    }
    static void ResetAnalytics() {
        using VelSDK::Analytics::Analytics;
        Analytics::EventList.clear();
        Analytics::IsEnableAnalytics = true;
        Analytics::SetFirebaseInitializedSource({});
    }
    // The names waiting for the app-services check, as text ("<null>" for a null name).
    static std::vector<std::string> Waiting() {
        std::vector<std::string> out;
        out.reserve(VelSDK::Analytics::Analytics::EventList.size());
        for (const auto& n : VelSDK::Analytics::Analytics::EventList)
            out.push_back(n ? *n : "<null>");
        return out;
    }
    void Frame() { world->Step(1.0 / 60); }

    testsupport::TestWorld world;
};

}  // namespace sdktest

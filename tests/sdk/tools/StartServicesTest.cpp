// [SDK][StartServices] the services are in place before the first frame.
#include <gtest/gtest.h>

#include "platform/appservices/AnalyticsClient.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/tools/MainThread.h"
#include "sdk/tools/StartServices.h"
#include "tests/support/TestWorld.h"

namespace {

// An event posted right after StartServices must pass through the analytics queue into the
// client's store within one frame.
TEST(StartServicesTest, APostedEventReachesTheStoreAfterOneFrame) {
    using VelSDK::Analytics::Analytics;
    testsupport::TestWorld world;
    VelSDK::Tools::StartServices();
    auto* client = world->subsystem<platform::AnalyticsClient>();
    ASSERT_NE(client, nullptr);
    ASSERT_NE(client->store(), nullptr);
    EXPECT_EQ(client->store()->file(), world.dataDir() / "analytics.db");

    // Reporting the service as ready must come before the step, so that the event is passed on in
    // that frame.
    Analytics::SetFirebaseInitializedSource([] { return true; });
    Analytics::Event("started");
    world->Step(1.0 / 60);
    // The source is static and outlives this world, so it is cleared for later tests.
    Analytics::SetFirebaseInitializedSource({});
    // Asking for five when one is expected lets an extra event show up.
    auto events = client->store()->Recent(5);
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].name, "started");
}

}  // namespace

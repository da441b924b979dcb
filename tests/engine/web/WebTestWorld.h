// An engine with the web subsystem installed and a local HTTP server beside it, and a frame pump
// that waits for the web worker between frames instead of spinning.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "engine/web/WebRequest.h"
#include "engine/web/WebRequests.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestWorld.h"

namespace webtest {

class WebWorldTest : public ::testing::Test {
  protected:
    // Declared first so that it outlives the engine and its requests.
    testsupport::LocalHttpServer server;
    testsupport::TestWorld world;
    engine::WebRequests* web =
        &world->AddSubsystem(std::make_unique<engine::WebRequests>(world.engine()));

    // Runs frames until `done` answers true; false after 5 s of real time (a hung request).
    bool PumpUntil(const std::function<bool()>& done) {
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            web->WaitForCompletions(1, 0.05);
            world->Step(1.0 / 60.0);
        }
        return true;
    }
    bool Finish(engine::WebRequest& r) {
        return PumpUntil([&] { return r.done(); });
    }
};

}  // namespace webtest

// An SDK test with the engine's web subsystem and a real local HTTP server, a frame pump that
// waits for the web worker between frames, and the operator settings of the test's data folder.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/web/WebRequests.h"
#include "tests/sdk/SdkTestWorld.h"
#include "tests/support/LocalHttpServer.h"

namespace sdktest {

// Runs frames of `world` until `done`, waiting for the web worker between them instead of
// spinning; false after 5 s of real time.
inline bool PumpWebUntil(testsupport::TestWorld& world, engine::WebRequests& web,
                         const std::function<bool()>& done) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        if (web.pendingCount() > 0) web.WaitForCompletions(1, 0.02);
        world->Step(1.0 / 60);
    }
    return true;
}

// First base, so that the server outlives the engine and its requests.
struct LocalServerHolder {
    testsupport::LocalHttpServer server;
};

class SdkWebTest : public LocalServerHolder, public SdkTest {
  protected:
    SdkWebTest()
        : web(&world->AddSubsystem(std::make_unique<engine::WebRequests>(world.engine()))) {}

    // Runs frames until `done`; false after 5 s of real time.
    bool PumpUntil(const std::function<bool()>& done) { return PumpWebUntil(world, *web, done); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // "<data>/settings.json"; write it before the first service of the test reads a setting.
    void WriteSettings(const std::string& json) { world.dir().Write("data/settings.json", json); }
    // An address on the loopback where nothing listens.
    static std::string DeadUrl() {
        return "http://127.0.0.1:" + std::to_string(testsupport::LocalHttpServer::UnusedPort()) +
               "/RemoteConfig.json";
    }

    engine::WebRequests* web;
};

}  // namespace sdktest

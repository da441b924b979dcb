// An engine with the web subsystem installed and a local HTTP server beside it, and a frame pump
// that waits for the web worker between frames instead of spinning.
#pragma once

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/web/WebRequest.h"
#include "engine/web/WebRequests.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestWorld.h"

namespace webtest {

// Sets or unsets an environment variable for a scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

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

// [App][Window] the window's size, place and full-screen state are kept with the player's
// preferences: saved at the end, given back at the next start unless the command line says
// otherwise, and never moved onto a screen that is not there.
#include <memory>

#include <gtest/gtest.h>

#include "app/Runtime.h"
#include "engine/Engine.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "tests/support/TestWorld.h"

namespace {

engine::Window& OpenWindow(testsupport::TestWorld& world) {
    world->AddSubsystem(std::make_unique<engine::RenderSystem>(
        world.engine(), engine::RenderConfig::From(world->config())));
    return *world.engine().subsystem<engine::RenderSystem>()->window();
}

TEST(WindowPlace, TheNextStartGetsTheSizeAndFullScreenBackUnlessTheCommandLineSetsThem) {
    testsupport::TestWorld world;
    {
        engine::Window& window = OpenWindow(world);
        window.SetPlace({0, 0, 700, 500}, false);
        app::SaveWindowPlace(world.engine());
    }
    struct Case {
        bool sizeGiven, fullscreenGiven;
        int width;
    };
    for (const Case& c : {Case{false, false, 700}, Case{true, false, 320}}) {
        world.Restart();
        engine::Window& window = OpenWindow(world);
        window.SetPlace({0, 0, 320, 240}, false);  // what the command line opened
        app::RestoreWindowPlace(world.engine(), c.sizeGiven, c.fullscreenGiven);
        EXPECT_EQ(window.place().width, c.width) << c.sizeGiven;
        EXPECT_FALSE(window.fullscreen());
    }

    // Left full screen: it comes back full screen, with the window's own size kept for later.
    {
        engine::Window& window = *world.engine().subsystem<engine::RenderSystem>()->window();
        window.SetFullscreen(true);
        app::SaveWindowPlace(world.engine());
    }
    world.Restart();
    engine::Window& window = OpenWindow(world);
    app::RestoreWindowPlace(world.engine(), false, false);
    EXPECT_TRUE(window.fullscreen());
    EXPECT_EQ(window.place().width, 700);
}

TEST(WindowPlace, APlaceOffEveryScreenIsNotTakenBack) {
    testsupport::TestWorld world;
    engine::Window& window = OpenWindow(world);
    const engine::Window::Place before = window.place();
    window.SetPlace({-50000, -50000, 400, 300}, true);
    EXPECT_EQ(window.place().x, before.x);
    EXPECT_EQ(window.place().y, before.y);
    EXPECT_EQ(window.place().width, 400);
}

}  // namespace

// [Render][Window] the offscreen window follows resizes, the close button quits, never-sleep
// keeps the screen saver off, F11 and Alt+Enter toggle full screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/render/Input.h"
#include "tests/engine/render/RenderTestWorld.h"

namespace {

using namespace rendertest;

TEST(WindowTest, TheScreenSizeIsTheDrawableSizeAndFollowsResizes) {
    RenderTestWorld w(640, 360);
    ASSERT_TRUE(w.render().ready());
    EXPECT_EQ(w->app().screenWidth(), 640);
    // The window is resized behind the engine's back through SDL, so the new size is expected only
    // after the frame that follows.
    SDL_SetWindowSize(w.render().window()->sdlWindow(), 500, 300);
    auto f = w.Frame();
    EXPECT_EQ(w->app().screenWidth(), 500);
    EXPECT_EQ(w->app().screenHeight(), 300);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->width(), 500);
}

TEST(WindowTest, TheCloseButtonRequestsQuit) {
    RenderTestWorld w(320, 240);
    w.Frame();
    EXPECT_FALSE(w->quitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL copies the event into its queue, so the local struct need not outlive the call. The flag
    // turns true only once a frame has run.
    SDL_PushEvent(&quit);
    w.Frame();
    EXPECT_TRUE(w->quitRequested());
}

TEST(WindowTest, NeverSleepTurnsTheScreenSaverOffAndBack) {
    RenderTestWorld w(320, 240);
    w->app().SetSleepTimeout(engine::kSleepTimeoutNeverSleep);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    // The screen saver switch is global to SDL, so going back to the system setting also undoes
    // the change for later tests in the same process.
    w->app().SetSleepTimeout(engine::kSleepTimeoutSystemSetting);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

TEST(WindowTest, WindowEventsReachInputInTheNextFrame) {
    RenderTestWorld w(320, 240);
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    // SDL numbers the left button 1, while Input is asked for button 0.
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 100;
    down.button.y = 50;
    SDL_PushEvent(&down);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
    // One frame must deliver both queued events. No motion event is pushed, so the mouse position
    // has to come from the button event, with y still counted from the top.
    w.Frame();
    EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
    EXPECT_EQ(engine::Input::mousePosition(), (engine::Vec2{100, 50}));
    EXPECT_TRUE(engine::Input::GetKeyDown(engine::Key::Escape));
}

// F11 and Alt+Enter toggle full screen and are the window's: the game sees neither, while a
// plain Enter still reaches it.
TEST(WindowTest, F11AndAltEnterToggleFullScreenAndStayOutOfTheGamesInput) {
    RenderTestWorld w(320, 240);
    engine::Window& window = *w.render().window();
    auto press = [](SDL_Keycode sym, Uint16 mod) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    };
    EXPECT_FALSE(window.fullscreen());
    press(SDLK_F11, KMOD_NONE);
    w.Frame();
    EXPECT_TRUE(window.fullscreen());
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::Key::F11));
    press(SDLK_RETURN, KMOD_LALT);
    w.Frame();
    EXPECT_FALSE(window.fullscreen());
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::Key::Return));
    press(SDLK_RETURN, KMOD_NONE);
    w.Frame();
    EXPECT_FALSE(window.fullscreen());
    EXPECT_TRUE(engine::Input::GetKeyDown(engine::Key::Return));
}

}  // namespace

namespace {

// SDL's software renderer claims to wait for the display; a window that believed it drew
// hundreds of frames a second on a whole core.
TEST(WindowTest, TheSoftwareRendererIsNotTakenToWaitForTheDisplay) {
    RenderTestWorld w(320, 240);
    ASSERT_TRUE(w.render().ready());
    EXPECT_FALSE(w.render().window()->vsync());
}

// OpenGL on llvmpipe spent five cores a frame where SDL's software renderer spends one.
TEST(WindowTest, OpenGLOnASoftwareRasteriserIsToldFromAGraphicsCard) {
    const struct {
        const char* glRenderer;
        bool software;
    } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                 {"softpipe", true},
                 {"Software Rasterizer", true},
                 {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                 {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
                 {"AMD Radeon RX 580 (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
                 {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(engine::Window::IsSoftwareRasteriser(c.glRenderer), c.software) << c.glRenderer;
}

}  // namespace

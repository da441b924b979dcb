// The window (or the offscreen target of headless runs) and its SDL renderer, through one code
// path: headless uses SDL's "offscreen" video driver with a software renderer, so tests and
// screenshots draw exactly what a window would. Only SDL's video subsystem is started and stopped
// here (audio belongs to the audio module). Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Math.h"
#include "engine/render/Texture.h"

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

class InputSystem;

struct WindowConfig {
    std::string title;  // the program's product name
    int width = 1280;   // window size in screen points (pixels when not high-DPI)
    int height = 720;
    bool headless = true;
    bool fullscreen = false;
    bool resizable = true;
    bool vsync = true;
    std::filesystem::path icon;  // a PNG for the window's icon; none when missing
};

class Window {
  public:
    // Null with the reason in `error` when SDL can't give a window and a renderer. A window
    // draws with the graphics card's OpenGL, or with SDL's software renderer where OpenGL
    // itself draws in software; SDL_RENDER_DRIVER, when set, chooses instead.
    static std::unique_ptr<Window> Open(const WindowConfig& config, std::string& error);
    // True for the GL_RENDERER text of a software rasteriser (llvmpipe and the like).
    static bool IsSoftwareRasteriser(std::string_view glRenderer);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Window* sdlWindow() const { return window_; }
    bool headless() const { return headless_; }
    // True when presenting waits for the display's refresh.
    bool vsync() const { return vsync_; }
    // Size of the picture in pixels (larger than the window's points on high-DPI screens).
    int drawableWidth() const { return drawableW_; }
    int drawableHeight() const { return drawableH_; }

    struct Events {
        bool quit = false;     // the close button, or SIGINT, SIGTERM or SIGHUP
        bool resized = false;  // the drawable size changed
    };
    // Takes SDL's pending events; pointer and key events go to `input` (may be null).
    Events PumpEvents(InputSystem* input);

    // The frame drawn so far (before Present), RGBA; null (logged) when it can't be read.
    std::shared_ptr<Texture> ReadPixels() const;
    void Present();

    // Full screen on the desktop's resolution, or back to the window; F11 and Alt+Enter toggle it.
    void SetFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }

    // The window's place on the desktop and its size, in screen points.
    struct Place {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Place place() const;
    // Resizes the window, and moves it only onto a screen there is now (a monitor unplugged since
    // the place was saved would hide it).
    void SetPlace(const Place& place, bool move);

    void SetScreenSaverEnabled(bool enabled);
    bool SetClipboardText(const std::string& text);

    struct Token {};  // keeps construction to Open
    explicit Window(Token) {}

  private:
    void RefreshSize();
    void CatchHangup();
    void ReleaseHangup();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool headless_ = true;
    bool vsync_ = false;
    bool videoStarted_ = false;
    bool fullscreen_ = false;
    bool catchingHangup_ = false;
    int drawableW_ = 0, drawableH_ = 0;
    int windowW_ = 0, windowH_ = 0;
};

}  // namespace engine

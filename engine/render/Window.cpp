#include "engine/render/Window.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/Log.h"
#include "engine/render/Input.h"

namespace engine {

namespace {

// Letters, digits and function keys are mapped by their distance from the first of the range, so
// the Key values must run in the same sequence as SDL's codes: SDLK_c is 2 past SDLK_a and gives
// Key::A + 2. Keys without a mapping give Key::None, which PumpEvents drops.
Key MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z)
        return static_cast<Key>(static_cast<int>(Key::A) + static_cast<int>(k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Alpha0) + static_cast<int>(k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + static_cast<int>(k - SDLK_F1));
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:  // the back key of touch devices
            return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        default:
            return Key::None;
    }
}

// A table rather than a subtraction, since SDL numbers the middle button 2 and the right one 3,
// while here right is 1 and middle is 2. Other buttons give -1, and PumpEvents ignores them.
int MapButton(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

// SDL turns SIGINT and SIGTERM into its quit event while its video runs; a closed terminal
// (SIGHUP) takes the same way out, so the preferences are saved and the stores closed.
std::atomic<bool> hangupSeen{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void OnHangup(int) {
    hangupSeen.store(true);
}

// GL_RENDERER of the OpenGL renderer `r` draws with (its context is current); empty for other
// renderers.
std::string GlRendererName(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) != 0 || !info.name ||
        std::strncmp(info.name, "opengl", 6) != 0)
        return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = get ? get(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

#ifdef __EMSCRIPTEN__
// The page draws with the browser's WebGL, whatever it runs on underneath: SDL's software
// renderer there would fill only a corner of a high-density canvas.
constexpr bool kChooseByCost = false;
#else
constexpr bool kChooseByCost = true;
#endif

// A GPU the kernel drives: a DRM render node, or NVIDIA's own device.
bool HasGraphicsDevice() {
    if (!kChooseByCost) return true;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return std::filesystem::exists("/dev/nvidia0", ec);
}

}  // namespace

bool Window::IsSoftwareRasteriser(std::string_view glRenderer) {
    // Mesa's llvmpipe, softpipe and swrast, and the software rasterisers of other drivers.
    for (std::string_view soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"})
        if (glRenderer.find(soft) != std::string_view::npos) return true;
    return false;
}

void Window::CatchHangup() {
    hangupSeen.store(false);
    struct sigaction now {};
    now.sa_handler = OnHangup;
    sigemptyset(&now.sa_mask);
    now.sa_flags = SA_RESTART;
    struct sigaction before {};
    if (sigaction(SIGHUP, nullptr, &before) != 0) return;
    // An ignored hang-up (nohup) stays ignored; another handler is its owner's.
    if (before.sa_handler != SIG_DFL || (before.sa_flags & SA_SIGINFO)) return;
    if (sigaction(SIGHUP, &now, nullptr) == 0) catchingHangup_ = true;
}

void Window::ReleaseHangup() {
    if (!catchingHangup_) return;
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGHUP, &dfl, nullptr);
    catchingHangup_ = false;
}

std::unique_ptr<Window> Window::Open(const WindowConfig& config, std::string& error) {
    auto w = std::make_unique<Window>(Token{});
    w->headless_ = config.headless;
    if (config.headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        // Without this the offscreen driver loads OpenGL for its framebuffer.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    } else {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("can't start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    w->videoStarted_ = true;
    w->CatchHangup();

    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.headless) {
        flags |= SDL_WINDOW_HIDDEN;
    } else {
        flags |= SDL_WINDOW_SHOWN;
        if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
        if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    int width = std::clamp(config.width, 1, 16384);
    int height = std::clamp(config.height, 1, 16384);
    w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!w->window_) {
        error = std::string("can't open a window: ") + SDL_GetError();
        return nullptr;
    }
    std::error_code iconError;
    if (!config.headless && std::filesystem::is_regular_file(config.icon, iconError)) {
        if (SDL_Surface* icon = IMG_Load(config.icon.c_str())) {
            SDL_SetWindowIcon(w->window_, icon);
            SDL_FreeSurface(icon);
        } else {
            Log::Warning("Window: no icon (" + config.icon.string() + ": " + IMG_GetError() + ")");
        }
    }
    if (config.headless) {
        w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    } else {
        Uint32 rflags = SDL_RENDERER_ACCELERATED | (config.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        const bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
        // Without a graphics device OpenGL can only draw in software; loading it (LLVM and
        // the driver, some 50 MiB) to find that out is not worth it.
        const bool tryDevice = chosen || HasGraphicsDevice();
        if (tryDevice)
            w->renderer_ = SDL_CreateRenderer(w->window_, -1, rflags);
        else
            Log::Info("Window: no graphics device; drawing with SDL's software renderer");
        if (!w->renderer_ && tryDevice) {
            Log::Warning(std::string("Window: no accelerated renderer (") + SDL_GetError() +
                         "); drawing in software");
        } else if (const std::string gl = w->renderer_ ? GlRendererName(w->renderer_) : "";
                   kChooseByCost && !chosen && IsSoftwareRasteriser(gl)) {
            // OpenGL on a software rasteriser spends several cores per frame on what SDL's own
            // software renderer draws with one, for the same pixels.
            Log::Info("Window: OpenGL draws in software here (" + gl +
                      "); SDL's software renderer is cheaper");
            SDL_DestroyRenderer(w->renderer_);
            w->renderer_ = nullptr;
        }
        if (!w->renderer_) {
            // The window's own framebuffer, not a texture of yet another renderer.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (!w->renderer_) {
        error = std::string("can't create a renderer: ") + SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info{};
    // SDL's software renderer says it waits for the display and does not: without the game's
    // own hold it would draw hundreds of frames a second.
    if (SDL_GetRendererInfo(w->renderer_, &info) == 0)
        w->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 &&
                    (info.flags & SDL_RENDERER_SOFTWARE) == 0;
    w->fullscreen_ = !config.headless && config.fullscreen;
    w->RefreshSize();
    Log::Info(std::string("Window: ") + (config.headless ? "offscreen " : "") +
              std::to_string(w->drawableW_) + "x" + std::to_string(w->drawableH_) + " (" +
              info.name + (w->vsync_ ? ", vsync" : "") + ")");
    return w;
}

void Window::SetFullscreen(bool on) {
    if (on == fullscreen_) return;
    // Headless there is no screen to fill; the state is still kept, for the same answers.
    if (!headless_ &&
        SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("Window: can't change full screen: ") + SDL_GetError());
        return;
    }
    fullscreen_ = on;
}

Window::Place Window::place() const {
    Place p;
    SDL_GetWindowPosition(window_, &p.x, &p.y);
    SDL_GetWindowSize(window_, &p.width, &p.height);
    return p;
}

void Window::SetPlace(const Place& place, bool move) {
    SDL_SetWindowSize(window_, std::clamp(place.width, 1, 16384),
                      std::clamp(place.height, 1, 16384));
    if (!move) return;
    const SDL_Point corner{place.x, place.y};
    for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(d, &bounds) == 0 && SDL_PointInRect(&corner, &bounds)) {
            SDL_SetWindowPosition(window_, corner.x, corner.y);
            return;
        }
    }
}

Window::~Window() {
    ReleaseHangup();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::RefreshSize() {
    SDL_GetWindowSize(window_, &windowW_, &windowH_);
    // Without an output size, the drawable is taken to equal the window, which makes the mouse
    // scale 1.
    if (SDL_GetRendererOutputSize(renderer_, &drawableW_, &drawableH_) != 0) {
        drawableW_ = windowW_;
        drawableH_ = windowH_;
    }
}

Window::Events Window::PumpEvents(InputSystem* input) {
    Events out;
    // Mouse positions come in window points; the game works in drawable pixels.
    auto toPixels = [this](int x, int y) {
        float sx = windowW_ > 0 ? static_cast<float>(drawableW_) / static_cast<float>(windowW_) : 1;
        float sy = windowH_ > 0 ? static_cast<float>(drawableH_) / static_cast<float>(windowH_) : 1;
        return Vec2{static_cast<float>(x) * sx, static_cast<float>(y) * sy};
    };
    if (catchingHangup_ && hangupSeen.exchange(false)) out.quit = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                out.quit = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED) {
                    int oldW = drawableW_, oldH = drawableH_;
                    RefreshSize();
                    if (oldW != drawableW_ || oldH != drawableH_) out.resized = true;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (input) {
                    int button = MapButton(e.button.button);
                    if (button < 0) break;
                    input->PushPointer({e.type == SDL_MOUSEBUTTONDOWN ? PointerInput::Kind::Down
                                                                      : PointerInput::Kind::Up,
                                        toPixels(e.button.x, e.button.y), button});
                }
                break;
            case SDL_MOUSEMOTION:
                if (input)
                    input->PushPointer(
                        {PointerInput::Kind::Move, toPixels(e.motion.x, e.motion.y), 0});
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // The desktop's full-screen keys belong to the window, not to the game.
                if (e.key.keysym.sym == SDLK_F11 ||
                    ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                     (e.key.keysym.mod & KMOD_ALT) != 0)) {
                    if (e.type == SDL_KEYDOWN && !e.key.repeat) SetFullscreen(!fullscreen_);
                    break;
                }
                if (input && !e.key.repeat) {
                    Key k = MapKey(e.key.keysym.sym);
                    if (k != Key::None) input->PushKey(k, e.type == SDL_KEYDOWN);
                }
                break;
            default:
                break;
        }
    }
    return out;
}

std::shared_ptr<Texture> Window::ReadPixels() const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
        Log::Error(std::string("Window: can't read the frame: ") + SDL_GetError());
        return nullptr;
    }
    if (w > Texture::kMaxDimension || h > Texture::kMaxDimension) {
        Log::Error("Window: the frame is larger than a texture can hold");
        return nullptr;
    }
    // Rows are packed at w * 4 bytes without padding, the layout Texture::SetPixels takes; the
    // largest frame allowed, 4096 x 4096, needs 64 MiB.
    std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), w * 4) != 0) {
        Log::Error(std::string("Window: can't read the frame: ") + SDL_GetError());
        return nullptr;
    }
    // What the screen shows is opaque, whatever alpha the drawing left behind.
    for (size_t i = 3; i < px.size(); i += 4)
        px[i] = 255;
    // The 1 x 1 picture is a placeholder that SetPixels replaces whole, taking over the buffer by
    // move.
    auto t = std::make_shared<Texture>(1, 1);
    t->SetPixels(w, h, std::move(px));
    return t;
}

void Window::Present() {
    SDL_RenderPresent(renderer_);
}

void Window::SetScreenSaverEnabled(bool enabled) {
    if (enabled)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

// The text is passed as a C string, so it ends at the first zero byte.
bool Window::SetClipboardText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Log::Warning(std::string("Clipboard: ") + SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace engine

/*
 * Connects the engine's frame loop to one window and its painter. BeginFrame takes in window
 * events, Render draws the world and the passes ordered below kAfterGuiOrder, and Present runs the
 * remaining passes, reads back requested pictures and shows the frame. drawing_ carries the
 * decision made in Render over to Present, so both halves of a frame agree. Without a window
 * painter_ stays null: Render draws nothing and Present only reports lost screenshots.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>

#include <SDL.h>

#include "engine/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/Input.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"

namespace engine {

RenderSystem* RenderSystem::current_ = nullptr;

// Fullscreen, vsync and resizable keep their defaults here; a caller who needs other values passes
// its own RenderConfig to the constructor.
RenderConfig RenderConfig::From(const EngineConfig& config) {
    RenderConfig c;
    c.title = config.productName;
    c.width = config.screenWidth;
    c.height = config.screenHeight;
    c.headless = config.headless;
    return c;
}

RenderSystem::RenderSystem(Engine& engine)
    : RenderSystem(engine, RenderConfig::From(engine.config())) {}

RenderSystem::RenderSystem(Engine& engine, RenderConfig config)
    : engine_(engine), config_(std::move(config)) {
    // Set before the window is opened, so current() is non-null even when opening fails; ready()
    // tells the two cases apart.
    current_ = this;
    RegisterRenderTypes();
    RegisterPictureLoaders(engine.resources());
    input_ = &InputSystem::Ensure(engine);
    fonts_ = std::make_unique<FontLibrary>(engine.config().assetsDir);

    WindowConfig wc;
    wc.title = config_.title;
    wc.width = config_.width;
    wc.height = config_.height;
    wc.headless = config_.headless;
    wc.fullscreen = config_.fullscreen;
    wc.vsync = config_.vsync;
    wc.resizable = config_.resizable;
    wc.icon = engine.config().assetsDir / "icon.png";
    std::string error;
    window_ = Window::Open(wc, error);
    // Returning here leaves input_ and fonts_ usable, but none of the hooks below are installed.
    if (!window_) {
        Log::Error("Render: " + error + "; running without drawing");
        return;
    }
    painter_ = std::make_unique<Painter>(window_->renderer(), *fonts_);
    engine.app().SetScreenSize(window_->drawableWidth(), window_->drawableHeight());
    input_->SetEventSource([this](InputSystem& in) { Pump(&in); });

    Application& app = engine.app();
    // The hooks below keep this raw pointer, so Shutdown has to clear them before it destroys the
    // window.
    Window* w = window_.get();
    app.onSleepTimeoutChanged = [w](int value) {
        w->SetScreenSaverEnabled(value != kSleepTimeoutNeverSleep);
    };
    app.clipboardWriter = [w](const std::string& text) { return w->SetClipboardText(text); };
    // The hook only hears of later changes, so the current timeout is applied once by hand.
    w->SetScreenSaverEnabled(app.sleepTimeout() != kSleepTimeoutNeverSleep);
}

RenderSystem::~RenderSystem() {
    Shutdown();
    // A system constructed later may have taken current_ over; its pointer must survive this
    // destructor.
    if (current_ == this) current_ = nullptr;
}

void RenderSystem::Shutdown() {
    // Makes a second call harmless: the destructor calls this again after an explicit Shutdown.
    if (!window_) return;
    if (input_) input_->SetEventSource({});
    engine_.app().onSleepTimeoutChanged = nullptr;
    engine_.app().clipboardWriter = nullptr;
    // The painter was built on the window's renderer, so it goes first.
    painter_.reset();
    window_.reset();
}

int RenderSystem::AddPass(int order, std::function<void(Painter&)> pass) {
    int id = nextPassId_++;
    passes_.push_back({id, order, std::move(pass)});
    // Stable, so passes of equal order run in the order they were added: adding a second 10 to 10,
    // 20 gives 10, new 10, 20.
    std::stable_sort(passes_.begin(), passes_.end(),
                     [](const Pass& a, const Pass& b) { return a.order < b.order; });
    return id;
}

void RenderSystem::RemovePass(int id) {
    std::erase_if(passes_, [id](const Pass& p) { return p.id == id; });
}

void RenderSystem::RequestScreenshot(std::filesystem::path png) {
    screenshots_.push_back(std::move(png));
}

void RenderSystem::Pump(InputSystem* input) {
    if (!window_) return;
    Window::Events e = window_->PumpEvents(input);
    if (e.resized) engine_.app().SetScreenSize(window_->drawableWidth(), window_->drawableHeight());
    if (e.quit) engine_.app().Quit();
}

void RenderSystem::BeginFrame() {
    // Input takes the window's events; without an input system the window is pumped here.
    if (input_)
        input_->Poll();
    else
        Pump(nullptr);
}

void RenderSystem::Render() {
    renderersDrawn_ = 0;
    // In on-demand mode a pending capture or screenshot is what makes a frame drawn. A skipped
    // frame still resets renderersDrawn_ to 0 but doesn't count in framesDrawn_.
    drawing_ = painter_ && (!drawOnDemand_ || captureRequested_ || !screenshots_.empty());
    if (!drawing_) return;
    ++framesDrawn_;
    painter_->BeginFrame();
    DrawWorld();
    RunPasses(false);
}

// The comparison puts each pass in one half of the frame: orders below kAfterGuiOrder run from
// Render, the others from Present.
void RenderSystem::RunPasses(bool afterGui) {
    // By index: a pass may add or remove passes.
    for (size_t i = 0; i < passes_.size(); ++i)
        if ((passes_[i].order >= kAfterGuiOrder) == afterGui) passes_[i].fn(*painter_);
}

void RenderSystem::DrawWorld() {
    // Camera depth, then hierarchy order: the list already is in hierarchy order, so a stable
    // sort keeps it; a copy, since a renderer may enable or disable cameras while drawing.
    cameras_ = Camera::active().ordered();
    if (!std::is_sorted(cameras_.begin(), cameras_.end(),
                        [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); }))
        std::stable_sort(cameras_.begin(), cameras_.end(),
                         [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });
    // With no camera, or a first one that paints no background, the frame would otherwise start on
    // whatever the target held.
    if (cameras_.empty() || cameras_.front()->clearFlags() != CameraClearFlags::SolidColor)
        painter_->Clear(Color::Black());
    if (cameras_.empty()) return;

    ActiveList<Renderer>& active = Renderer::active();
    const std::vector<Renderer*>& renderers = active.ordered();
    // Farther first, then lower orders, then hierarchy order: a total order, so the last frame's
    // list, usually still in order, needs no sort at all.
    auto before = [](const DrawItem& a, const DrawItem& b) {
        // Depth 10 draws before depth 5; at equal depth, order 0 draws before order 1. Ranks are
        // unique, so no two items tie and the unstable std::sort below still gives one fixed
        // result.
        if (a.depth != b.depth) return a.depth > b.depth;
        if (a.order != b.order) return a.order < b.order;
        return a.rank < b.rank;
    };
    for (Camera* cam : cameras_) {
        // A camera with a viewport draws into that part of the screen only.
        const Rect area = cam->viewport();
        const bool clipped = area.width > 0 && area.height > 0;
        if (clipped) painter_->SetClip(&area);
        if (cam->clearFlags() == CameraClearFlags::SolidColor) {
            if (clipped)
                painter_->FillRect(area, cam->backgroundColor());
            else
                painter_->Clear(cam->backgroundColor());
        }
        DrawContext ctx(*painter_, *cam);
        // Reuse relies on the list's version changing whenever its members or their order do,
        // since pointers and ranks are kept. Positions and sorting orders can change without that,
        // so they are read again. Only the last camera is remembered: with two cameras the items
        // are rebuilt for each.
        if (itemsVersion_ == active.version() && itemsCamera_ == cam) {
            for (DrawItem& it : items_) {
                it.depth = ctx.Depth(it.renderer->transform().position());
                it.order = it.renderer->sortingOrder();
            }
        } else {
            items_.clear();
            for (size_t i = 0; i < renderers.size(); ++i) {
                Renderer* r = renderers[i];
                items_.push_back({ctx.Depth(r->transform().position()), r->sortingOrder(), i, r});
            }
            itemsVersion_ = active.version();
            itemsCamera_ = cam;
        }
        if (!std::is_sorted(items_.begin(), items_.end(), before))
            std::sort(items_.begin(), items_.end(), before);
        for (const DrawItem& it : items_) {
            Renderer* r = it.renderer;
            engine_.Guard(*r, "Draw", [r, &ctx] { r->Draw(ctx); });
            // Counted per camera: 3 renderers drawn through 2 cameras give 6.
            ++renderersDrawn_;
        }
        // Otherwise the next camera and the passes would stay confined to this viewport.
        if (clipped) painter_->SetClip(nullptr);
    }
}

void RenderSystem::Present() {
    if (!window_) {
        if (!screenshots_.empty()) {
            Log::Error("Render: no screenshot written (there is no window or offscreen target)");
            screenshots_.clear();
            screenshotsOk_ = false;
        }
        return;
    }
    // A request made after this frame's Render waits for the next frame that is drawn.
    if (!drawing_) return;
    drawing_ = false;
    RunPasses(true);
    painter_->Flush();
    // Read back after the flush and before the window presents. One capture serves all queued
    // paths, and a screenshot replaces lastCapture_ too; a failed read back fails every path.
    if (captureRequested_ || !screenshots_.empty()) {
        captureRequested_ = false;
        lastCapture_ = window_->ReadPixels();
        for (const auto& path : screenshots_) {
            if (lastCapture_ && lastCapture_->SavePNG(path)) {
                Log::Info("Render: screenshot " + path.string());
            } else {
                Log::Error("Render: can't write the screenshot " + path.string());
                screenshotsOk_ = false;
            }
        }
        screenshots_.clear();
    }
    window_->Present();

#ifndef __EMSCRIPTEN__
    // Without vsync a window would spin as fast as it can; hold it to 60 frames a second (the
    // browser's animation frames pace the page themselves).
    if (!config_.headless && !window_->vsync()) {
        const uint64_t freq = SDL_GetPerformanceFrequency();
        const uint64_t frame = freq / 60;
        uint64_t now = SDL_GetPerformanceCounter();
        // Zero means nothing was presented yet, so the first frame never waits. At 1,000,000 ticks
        // a second a frame is 16,666 ticks; with 10,000 gone, the remaining 6,666 become a 6 ms
        // delay, rounded down.
        if (lastPresentCounter_ != 0 && now - lastPresentCounter_ < frame) {
            auto ms = static_cast<Uint32>((frame - (now - lastPresentCounter_)) * 1000 / freq);
            if (ms > 0) SDL_Delay(ms);
            now = SDL_GetPerformanceCounter();
        }
        lastPresentCounter_ = now;
    }
#endif
}

std::shared_ptr<Texture> RenderSystem::RenderFrame() {
    if (!window_) return nullptr;
    // Dropping the old capture makes a failed read back return null, not an earlier picture. The
    // request must precede Frame, whose Render and Present act on it.
    lastCapture_.reset();
    RequestCapture();
    engine_.Frame();
    return lastCapture_;
}

bool RenderSystem::RenderFrameToPNG(const std::filesystem::path& png) {
    auto frame = RenderFrame();
    return frame && frame->SavePNG(png);
}

}  // namespace engine

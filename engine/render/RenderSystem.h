// The render subsystem: opens the window (or the offscreen target of headless runs), keeps the
// screen size the game sees equal to the drawable size in pixels, takes window events in (input,
// resizes, the close button), and draws each frame: the world through every enabled camera, then
// the passes other modules add (the UI's canvases), then whatever OnGUI draws, then presents.
// Screenshots read back exactly the frame being presented.
//
//   auto& render = engine.AddSubsystem(std::make_unique<engine::RenderSystem>(engine));
//   render.RequestScreenshot("shot.png");  // written when the next frame is presented
//
// When no window can be opened the error is logged and the game runs without drawing.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/render/Layer.h"
#include "engine/render/Window.h"

namespace engine {

class Camera;
class FontLibrary;
class Renderer;
class InputSystem;
class Painter;
class Texture;

struct RenderConfig {
    std::string title;  // the program's product name
    int width = 1280;   // window points (the offscreen target's pixels)
    int height = 720;
    bool headless = true;
    bool fullscreen = false;
    bool vsync = true;
    bool resizable = true;
    // Size and mode from the engine's configuration.
    static RenderConfig From(const EngineConfig& config);
};

class RenderSystem final : public Subsystem {
  public:
    RenderSystem(Engine& engine, RenderConfig config);
    explicit RenderSystem(Engine& engine);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // The render system of the running engine, or null.
    static RenderSystem* current() { return current_; }

    // A renderer exists (false when the window could not be opened).
    bool ready() const { return painter_ != nullptr; }
    // Valid between this frame's Render and Present (OnGUI draws through it); null when not
    // ready.
    Painter* painter() const { return painter_.get(); }
    // This frame is being drawn (between its Render and Present).
    bool drawing() const { return drawing_; }
    Window* window() const { return window_.get(); }
    FontLibrary& fonts() const { return *fonts_; }

    // A drawing pass run after the world every frame, in increasing `order`: LayerPassOrder of
    // the layer it draws (Layer.h; the UI draws each layer's canvases at that order, and passes
    // added later run later). OnGUI draws as the bottom of kGuiLayer: passes of kAfterGuiOrder
    // and above run after it, just before the frame is presented. Returns an id for RemovePass.
    static constexpr int kAfterGuiOrder = LayerPassOrder(kGuiLayer);
    int AddPass(int order, std::function<void(Painter&)> pass);
    void RemovePass(int id);

    // Writes the next presented frame as a PNG (logged either way).
    void RequestScreenshot(std::filesystem::path png);
    // False once a requested screenshot could not be written.
    bool screenshotsOk() const { return screenshotsOk_; }
    // Keeps a copy of the next presented frame in lastCapture().
    void RequestCapture() { captureRequested_ = true; }
    std::shared_ptr<Texture> lastCapture() const { return lastCapture_; }
    // Runs one engine frame now (no time passes on the manual clock) and returns what it showed;
    // null when not ready. For tests and tools.
    std::shared_ptr<Texture> RenderFrame();
    bool RenderFrameToPNG(const std::filesystem::path& png);

    // World renderers drawn in the last frame.
    int renderersDrawn() const { return renderersDrawn_; }

    // On: only frames that a screenshot or a capture asks for are drawn and presented; the
    // others run everything but drawing (headless runs that only need a few pictures). Off (the
    // default): every frame is drawn.
    void SetDrawOnDemand(bool onDemand) { drawOnDemand_ = onDemand; }
    bool drawOnDemand() const { return drawOnDemand_; }
    // Frames drawn since the system started.
    long framesDrawn() const { return framesDrawn_; }

    void BeginFrame() override;
    void Render() override;
    void Present() override;
    void Shutdown() override;

  private:
    struct Pass {
        int id, order;
        std::function<void(Painter&)> fn;
    };
    struct DrawItem {
        float depth;
        int order;
        size_t rank;  // place in hierarchy order
        Renderer* renderer;
    };
    void Pump(InputSystem* input);
    void DrawWorld();
    void RunPasses(bool afterGui);

    static RenderSystem* current_;
    Engine& engine_;
    RenderConfig config_;
    InputSystem* input_ = nullptr;  // owned by the engine, added before this system
    std::unique_ptr<FontLibrary> fonts_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Painter> painter_;
    std::vector<Pass> passes_;
    std::vector<Camera*> cameras_;  // this frame's, kept to reuse their storage
    std::vector<DrawItem> items_;   // sorted as last drawn
    uint64_t itemsVersion_ = 0;     // of the renderer list they were made from
    const Camera* itemsCamera_ = nullptr;
    int nextPassId_ = 1;
    std::vector<std::filesystem::path> screenshots_;
    bool screenshotsOk_ = true;
    bool captureRequested_ = false;
    std::shared_ptr<Texture> lastCapture_;
    int renderersDrawn_ = 0;
    [[maybe_unused]] uint64_t lastPresentCounter_ = 0;  // the desktop's frame pacing
    bool drawOnDemand_ = false;
    bool drawing_ = false;  // between Render and Present of a frame that is drawn
    long framesDrawn_ = 0;
};

}  // namespace engine

// The sandbox's part in the engine: an engine subsystem that Sandbox::Attach adds. At the start
// of every frame it handles the input its creatives took, runs the rewarded count-down on real
// time, and pumps the sandbox (main-thread executor, due answers). Banners are drawn and take
// input on the Banner layer, full-screen creatives on the FullScreenAd layer (Layer.h), so the
// game's panels, the self-ad panels and dialogs are drawn over banners, and dialogs over a
// full-screen ad; a shown banner costs one picture a frame (drawn from its tree once, and again
// when its place or the screen changes). A full-screen creative is modal while shown: it takes
// every pointer event and the back key (Esc) the layers above it leave; a banner takes only
// presses on itself, and is hidden (still loaded) while any modal layer is up.
//
// Creatives are UI trees built in code (so the sandbox works with any assets folder; pictures of
// the game's resources are used when present, plain colours otherwise) on canvases that the UI
// leaves alone: their Canvas components are disabled and the layer draws them itself. Sizes are
// density-independent pixels on a 640 x 360 dp reference, scaled like the game's canvases.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/render/Input.h"
#include "engine/render/Rect.h"
#include "platform/adnet/Sandbox.h"
#include "platform/adnet/SandboxCore.h"

namespace engine {
class Canvas;
class GameObject;
class Graphic;
class Image;
class Painter;
class RectTransform;
class Text;
class Texture;
}  // namespace engine

namespace platform::adnet {

class SandboxBannerView;

class CreativeLayer final : public engine::Subsystem, public engine::InputInterceptor {
  public:
    explicit CreativeLayer(engine::Engine& engine);
    ~CreativeLayer() override;
    CreativeLayer(const CreativeLayer&) = delete;
    CreativeLayer& operator=(const CreativeLayer&) = delete;

    // The layer of the attached engine, or null.
    static CreativeLayer* current() { return current_; }

    struct FullScreen {
        AdFormat format = AdFormat::Interstitial;
        std::string adUnitId;
        // The extras of the request that loaded it.
        std::map<std::string, std::string> extras;
        std::function<void()> onEarned;  // rewarded: watched to the end
        std::function<void()> onClosed;  // the player closed it
    };
    bool fullScreenOpen() const { return full_.has_value(); }
    // Puts the creative on screen; returns its id.
    uint64_t OpenFullScreen(FullScreen ad);
    // Takes it off screen without telling its ad (the ad was destroyed).
    void CloseFullScreen(uint64_t id);
    void AddBanner(std::weak_ptr<SandboxBannerView> banner);
    // Drops every creative (Sandbox::Reset).
    void Clear();

    std::optional<Sandbox::ShownAd> shownAd() const;
    std::optional<engine::Rect> ControlRect(Sandbox::Control control) const;
    std::vector<Sandbox::ShownBanner> shownBanners() const;
    // A shown banner is drawn once into a picture (again when its place or the window changes)
    // and copied each frame; off, it is drawn from its tree every frame (for comparisons).
    void SetBannerPictures(bool on) { bannerPictures_ = on; }

    // engine::Subsystem
    void BeginFrame() override;
    void Shutdown() override;
    // engine::InputInterceptor: a full-screen creative on its layer, banners on theirs.
    engine::Layer inputLayer() const override;
    bool InterceptPointer(const engine::PointerInput& e) override;
    bool InterceptKey(engine::Key key, bool down) override;

  private:
    struct Tree {
        engine::Ref<engine::GameObject> root;
        engine::Ref<engine::Canvas> canvas;
    };
    struct Open {
        uint64_t id = 0;
        FullScreen ad;
        Tree tree;
        double secondsLeft = 0;
        bool earned = false;
        bool confirming = false;
        engine::Ref<engine::Graphic> close, resume, confirmClose;
        engine::Ref<engine::GameObject> confirm;
        engine::Ref<engine::Text> countdown;
        engine::Ref<engine::Image> progress;
        engine::Ref<engine::RectTransform> panel, confirmPanel, backdrop;
        float backdropAspect = 0;  // width / height of the backdrop picture; 0: stretched
        double total = 0;
    };
    struct Banner {
        std::weak_ptr<SandboxBannerView> view;
        Tree tree;
        engine::Ref<engine::Graphic> hit;
        // What the banner draws, with its alpha, over the pixels `pictureRect` of an output of
        // `pictureOutput` pixels.
        std::shared_ptr<engine::Texture> picture;
        engine::Rect pictureRect;
        engine::Vec2 pictureOutput;
    };

    void AttachToRenderer();
    void HandleCaptured();
    void Activate(engine::Graphic* control);
    void Back();
    void CloseOpen(bool tell);
    void UpdateOpen(double dt);
    void SyncBanners();
    void DrawBanners(engine::Painter& painter);
    void DrawFullScreen(engine::Painter& painter);
    // A full-screen creative is a modal layer while it is open.
    void SyncModal();
    // A modal layer is up: banners stay loaded but are neither drawn nor pressed.
    bool BannersHidden() const;
    void DrawBanner(Banner& banner, engine::Painter& painter);
    bool PaintBanner(Banner& banner, engine::Painter& painter, const engine::Rect& area);
    Tree MakeCanvas(const std::string& name);
    void BuildFullScreen(Open& open);
    void BuildBanner(Banner& banner, const SandboxBannerView& view);
    engine::Graphic* ControlAt(engine::Vec2 p) const;
    static void Layout(const Tree& tree);
    static void DestroyTree(Tree& tree);

    static CreativeLayer* current_;
    engine::Engine& engine_;
    engine::InputSystem* input_ = nullptr;
    int passId_ = 0, fullPassId_ = 0;
    bool shutDown_ = false;
    uint64_t nextId_ = 1;
    std::optional<Open> full_;
    std::vector<Banner> banners_;
    std::vector<engine::PointerInput> captured_;
    int backPresses_ = 0;
    bool bannerPress_ = false;  // a press that began on a banner: its release is ours too
    std::weak_ptr<SandboxBannerView> pressedBanner_;
    engine::Ref<engine::Graphic> pressedControl_;
    std::vector<std::weak_ptr<SandboxBannerView>> clickedBanners_;
    bool bannerPictures_ = true;
};

}  // namespace platform::adnet

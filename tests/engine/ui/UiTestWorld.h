// A test engine with the UI (and, when asked, the render system on an offscreen target), and
// helpers that build canvases and widgets in code.
#pragma once

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/render/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "tests/support/TestWorld.h"

namespace uitest {

using engine::Color;
using engine::RectTransform;
using engine::Vec2;

// Runs a test engine at a chosen screen size and gives tests short ways to build canvases and
// widgets and to drive frames. The constructor sets the size, then adds the render system if asked
// for and the UI system after it. Click injects input and Step lets the engine process it; Frame
// asks for a capture, steps and returns the picture. Frame and render() need a world made with
// withRender true, since the render pointer is null otherwise.
class UiTestWorld {
  public:
    UiTestWorld(int width, int height, bool withRender)
        : world_([width, height](engine::EngineConfig& c) {
              c.screenWidth = width;
              c.screenHeight = height;
          }) {
        if (withRender)
            render_ =
                &world_->AddSubsystem(std::make_unique<engine::RenderSystem>(world_.engine()));
        ui_ = &world_->AddSubsystem(std::make_unique<engine::UISystem>(world_.engine()));
    }

    engine::Engine* operator->() { return &world_.engine(); }
    testsupport::TestWorld& world() { return world_; }
    engine::RenderSystem& render() { return *render_; }
    engine::UISystem& ui() { return *ui_; }

    // A root canvas scaled from a reference resolution.
    RectTransform& MakeCanvas(Vec2 reference = {800, 600}, float match = 0, int order = 0,
                              const std::string& name = "Canvas") {
        RectTransform& rt = RectTransform::Create(name);
        rt.gameObject().AddComponent<engine::Canvas>().SetSortingOrder(order);
        auto& scaler = rt.gameObject().AddComponent<engine::CanvasScaler>();
        scaler.SetReferenceResolution(reference);
        scaler.SetMatchWidthOrHeight(match);
        // Done last, once the reference and the match are set, so the root rectangle reflects them
        // without waiting for a Step.
        rt.gameObject().GetComponent<engine::Canvas>()->UpdateRootRect();
        return rt;
    }
    // An element anchored at one point of its parent.
    static RectTransform& Element(const std::string& name, RectTransform& parent, Vec2 anchor,
                                  Vec2 position, Vec2 size) {
        RectTransform& rt = RectTransform::Create(name, &parent);
        // With both anchors on one point the parent's size adds nothing, so the size delta is the
        // element's size. Anchor {1, 1}, position {-46, -49} and size {60, 60} make a 60 x 60 box
        // centred 46 left of and 49 below the parent's top right corner.
        rt.SetAnchorMin(anchor);
        rt.SetAnchorMax(anchor);
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(position);
        return rt;
    }
    static engine::Image& ImageOn(RectTransform& rt, Color c) {
        auto& img = rt.gameObject().AddComponent<engine::Image>();
        img.SetColor(c);
        return img;
    }
    static engine::Button& ButtonOn(RectTransform& rt, int* clicks) {
        ImageOn(rt, Color::White());
        auto& b = rt.gameObject().AddComponent<engine::Button>();
        // The listener keeps the pointer itself, so the counter must outlive any click on the
        // button. Null adds no listener.
        if (clicks) b.onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }

    void Step() { world_->Step(1.0 / 60.0); }
    void Click(Vec2 screen) {
        engine::Input::InjectClick(screen);
        Step();
    }
    std::shared_ptr<engine::Texture> Frame() {
        // Must come before the step, because the picture is taken while the step runs. The result
        // can be null, so tests check it before reading pixels.
        render_->RequestCapture();
        Step();
        return render_->lastCapture();
    }

  private:
    testsupport::TestWorld world_;
    // Both pointers refer to subsystems handed over to the engine in world_, so they are not
    // deleted here.
    engine::RenderSystem* render_ = nullptr;
    engine::UISystem* ui_ = nullptr;
};

}  // namespace uitest

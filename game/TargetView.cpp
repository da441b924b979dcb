/*
 * Decides each late frame whether the apple is drawn too small and, if so, sets up a second camera
 * that repeats the main one and magnifies a piece of its picture into an inset. LateUpdate
 * measures the apple, copies the lens, places the inset and then shows it; a render pass draws the
 * frame from the same inset_ and shown_. That pass is added in Awake and holds this object, so
 * OnDestroy has to remove it.
 */
#include "game/TargetView.h"

#include <algorithm>
#include <cmath>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Layer.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace {

// The play screen's canvas scale on this window (reference 1280 x 720, width and height matched
// half and half), so the inset keeps clear of its buttons at every size.
float UiScale(int width, int height) {
    // 1280 x 720 gives 1, 2560 x 1440 gives 2, and 720 x 1280 gives 1 again.
    return std::sqrt(static_cast<float>(width) / 1280.0F * static_cast<float>(height) / 720.0F);
}

// The apple's width when the sprite is missing: its collider's diameter.
constexpr float kAppleWidth = 0.52F;

}  // namespace

engine::Rect TargetView::InsetRect(int width, int height, float clearAbove) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float s = UiScale(width, height);
    const float margin = 24 * s;
    const float top = 140 * s;  // below the round buttons and their captions
    float iw = 0, ih = 0;
    if (w >= h) {
        // At 1280 x 720 with no line to clear, the height is cut to 0.3 h = 216. A line at 330
        // leaves 330 - 12 - 140 = 178, and with one at 200 the lower bound of 144 holds. The width
        // does not change with clearAbove.
        ih = std::clamp(clearAbove - 12 * s - top, 0.2F * h, 0.3F * h);
        iw = 1.3F * 0.3F * h;
    } else {
        iw = 0.6F * w;
        ih = 0.9F * iw;
    }
    const float y = w >= h ? top : std::max(top, 0.22F * h);
    return {std::round(w - iw - margin), std::round(y), std::round(iw), std::round(ih)};
}

void TargetView::Awake() {
    if (auto* cam = GetComponent<engine::Camera>()) cam->SetEnabled(false);
    if (engine::RenderSystem* render = engine::RenderSystem::current())
        // Over the world, under every canvas: the play screen's panels cover the close-up.
        passId_ = render->AddPass(engine::LayerPassOrder(engine::Layer::Game) - 1,
                                  [this](engine::Painter& p) { DrawFrame(p); });
}

void TargetView::OnDestroy() {
    if (passId_ != 0)
        if (engine::RenderSystem* render = engine::RenderSystem::current())
            render->RemovePass(passId_);
    passId_ = 0;
}

float TargetView::mainAppleSize() const {
    engine::Camera* main =
        mainCamera ? mainCamera->gameObject().GetComponent<engine::Camera>() : nullptr;
    if (!main || !apple) return 0;
    float width = kAppleWidth;
    if (auto* r = apple->gameObject().GetComponent<engine::SpriteRenderer>(); r && r->sprite())
        width = r->sprite()->size().x * std::fabs(apple->lossyScale().x);
    const engine::Vec3 p = main->WorldToScreenPoint(apple->position());
    // Measured at the apple's own depth: 40 pixels per unit and a width of 0.52 make 20.8 pixels,
    // under kReadableApple.
    return main->PixelsPerUnitAt(p.z) * width;
}

float TargetView::insetAppleSize() const {
    auto* cam = GetComponent<engine::Camera>();
    if (!shown_ || !cam) return 0;
    return mainAppleSize() * cam->viewTransform().scale;
}

void TargetView::Show(bool on) {
    shown_ = on;
    if (auto* cam = GetComponent<engine::Camera>()) cam->SetEnabled(on);
}

void TargetView::LateUpdate() {
    auto* cam = GetComponent<engine::Camera>();
    engine::Camera* main =
        mainCamera ? mainCamera->gameObject().GetComponent<engine::Camera>() : nullptr;
    const float size = mainAppleSize();
    // A size of 0 means there is nothing to measure; it must be turned away here, since the zoom
    // below divides by it.
    if (!cam || !main || size <= 0 || size >= kReadableApple) {
        Show(false);
        return;
    }
    // The main camera's eye and lens, so the close-up is a magnified piece of the main view.
    transform().SetPosition(main->transform().position());
    transform().SetRotation(main->transform().rotation());
    cam->SetUsePhysicalProperties(main->usePhysicalProperties());
    cam->SetFocalLength(main->focalLength());
    cam->SetSensorSize(main->sensorSize());
    cam->SetGateFit(main->gateFit());
    // A physical lens is described by the focal length, sensor size and gate fit copied above; the
    // angle is needed only for the other kind.
    if (!main->usePhysicalProperties()) cam->SetFieldOfView(main->fieldOfView());
    cam->SetNearClipPlane(main->nearClipPlane());
    cam->SetFarClipPlane(main->farClipPlane());
    cam->SetBackgroundColor(main->backgroundColor());
    cam->SetClearFlags(engine::CameraClearFlags::SolidColor);

    float clearAbove = 1e9F;
    if (keepClear)
        if (auto* r = keepClear->gameObject().GetComponent<engine::SpriteRenderer>();
            r && r->sprite()) {
            // Adds the share of the sprite above its pivot: at y = 1 with height 4, scale 1 and
            // pivot 0.5 the top is 1 + 0.5 * 4 = 3.
            const float top = keepClear->position().y + (1 - r->sprite()->pivot().y) *
                                                            r->sprite()->size().y *
                                                            keepClear->lossyScale().y;
            clearAbove =
                main->WorldToScreenPoint({keepClear->position().x, top, keepClear->position().z}).y;
        }
    inset_ = InsetRect(main->pixelWidth(), main->pixelHeight(), clearAbove);
    const float zoom = kShownApple / size;
    const engine::Vec3 p = main->WorldToScreenPoint(apple->position());
    // The apple a little above the middle: the head and shoulders below it, arrows that hit
    // the wall beside it and the sky above all show.
    const engine::Vec2 at{inset_.x + 0.5F * inset_.width, inset_.y + 0.38F * inset_.height};
    // A screen point q lands at q * zoom + offset, and the offset is chosen to bring the apple to
    // the point at. With zoom 2, p.x = 600 and at.x = 1100 it is -100, as 600 * 2 - 100 = 1100.
    cam->SetViewTransform({zoom, {at.x - p.x * zoom, at.y - p.y * zoom}});
    cam->SetViewport(inset_);
    Show(true);
}

void TargetView::DrawFrame(engine::Painter& painter) const {
    if (!shown_) return;
    const engine::Rect r = inset_;
    const float s = std::max(1.0F, std::round(3 * UiScale(painter.width(), painter.height())));
    auto ring = [&painter](engine::Rect box, float t, engine::Color c) {
        painter.FillRect({box.x - t, box.y - t, box.width + 2 * t, t}, c);
        painter.FillRect({box.x - t, box.yMax(), box.width + 2 * t, t}, c);
        painter.FillRect({box.x - t, box.y, t, box.height}, c);
        painter.FillRect({box.xMax(), box.y, t, box.height}, c);
    };
    ring(r, s, engine::Color::FromBytes(255, 255, 255));
    // The second box is the first grown by s on each side, so the dark ring starts where the white
    // one ends; at 1280 x 720 both are 3 pixels thick.
    ring({r.x - s, r.y - s, r.width + 2 * s, r.height + 2 * s}, s,
         engine::Color::FromBytes(74, 48, 24));
}

void TargetView::Describe() {
    engine::Describe<TargetView>("TargetView")
        .Field("mainCamera", &TargetView::mainCamera)
        .Field("apple", &TargetView::apple)
        .Field("keepClear", &TargetView::keepClear);
}

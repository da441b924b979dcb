/*
 * Fits a root canvas's rectangle to the screen and builds the matrix that takes world points to
 * screen pixels. Both use scaleFactor, which asks the scaler on the same object, so layout and hit
 * testing agree on one scale. OnEnable sizes the rectangle at once; later UpdateRootRect calls
 * follow screen changes.
 */
#include "engine/ui/Canvas.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ActiveList<Canvas>& Canvas::active() {
    static ActiveList<Canvas> list;
    return list;
}

void Canvas::ActiveAndEnabledChanged(bool now) {
    now ? active().Add(this) : active().Remove(this);
}

bool Canvas::isRootCanvas() const {
    GameObject* p = gameObject().parentObject();
    return !p || !p->GetComponentInParent<Canvas>();
}

Canvas& Canvas::rootCanvas() {
    Canvas* root = this;
    // No early exit: each canvas found higher up replaces the last, so the outermost one remains.
    for (GameObject* p = gameObject().parentObject(); p; p = p->parentObject())
        if (auto* c = p->GetComponent<Canvas>()) root = c;
    return *root;
}

float Canvas::scaleFactor() const {
    Engine* e = Engine::currentOrNull();
    if (!e) return 1;
    if (auto* s = GetComponent<CanvasScaler>())
        return s->ComputeScale(e->app().screenWidth(), e->app().screenHeight());
    return 1;
}

RectTransform* Canvas::rectTransform() const {
    auto* rt = dynamic_cast<RectTransform*>(&transform());
    if (!rt && !warned_) {
        warned_ = true;
        Log::Error("Canvas on '" + name() +
                   "' needs a RectTransform (create it with RectTransform::Create or give the "
                   "node a \"rect\" in its file); it is not drawn");
    }
    return rt;
}

void Canvas::UpdateRootRect() {
    RectTransform* rt = rectTransform();
    Engine* e = Engine::currentOrNull();
    if (!rt || !e || !isRootCanvas()) return;
    const float s = scaleFactor();
    const auto w = static_cast<float>(e->app().screenWidth());
    const auto h = static_cast<float>(e->app().screenHeight());
    rt->SetPivot({0.5F, 0.5F});
    // At 1600x1200 with scale 2 the size is 800x600 units, which the local scale below brings back
    // to 1600x1200 pixels.
    rt->SetSizeDelta({w / s, h / s});
    // A top-level canvas's world space is then screen pixels with y up.
    if (!rt->parent()) {
        if (rt->localScale() != Vec3{s, s, 1}) rt->SetLocalScale({s, s, 1});
        rt->SetAnchoredPosition({w / 2, h / 2});
    }
}

Mat4 Canvas::CanvasToScreen() const {
    Engine* e = Engine::currentOrNull();
    const float w = e ? static_cast<float>(e->app().screenWidth()) : 1;
    const float h = e ? static_cast<float>(e->app().screenHeight()) : 1;
    const float s = scaleFactor();
    // The canvas's inverse transform applies first and cancels its own position and scale; f then
    // scales, flips y and moves the origin to the corner. On a 1600x1200 screen at scale 2, canvas
    // point (100, 50) lands on pixel (1000, 500).
    Mat4 f;
    f.m[0][0] = s;
    f.m[0][3] = w / 2;
    f.m[1][1] = -s;
    f.m[1][3] = h / 2;
    return f * transform().worldToLocalMatrix();
}

void Canvas::OnEnable() {
    UpdateRootRect();
}

void Canvas::SetLayerName(const std::string& name) {
    if (std::optional<Layer> l = LayerNamed(name)) {
        layer_ = *l;
        return;
    }
    Log::Error("Canvas on '" + this->name() + "': no layer named \"" + name + "\"; drawn as Game");
    // An unknown name also replaces a layer set earlier.
    layer_ = Layer::Game;
}

void Canvas::Describe() {
    engine::Describe<Canvas>("Canvas")
        .Field("sortingOrder", &Canvas::sortingOrder_)
        .Property("layer", &Canvas::layerName, &Canvas::SetLayerName);
}

}  // namespace engine

#include "engine/ui/UISystem.h"

#include <algorithm>

#include "engine/render/Input.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITypes.h"

namespace engine {

namespace {
constexpr int kCanvasPassOrder = 100;

std::vector<Canvas*> RootCanvases(Engine& engine) {
    std::vector<Canvas*> roots;
    for (Canvas* c : engine.FindObjectsOfType<Canvas>())
        if (c->isActiveAndEnabled() && c->isRootCanvas() && c->rectTransform()) roots.push_back(c);
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder() < b->sortingOrder();
    });
    return roots;
}
}  // namespace

UISystem* UISystem::current_ = nullptr;

UISystem::UISystem(Engine& engine) : engine_(engine), events_(engine) {
    current_ = this;
    RegisterUITypes();
    RegisterPictureLoaders(engine.resources());
    input_ = &InputSystem::Ensure(engine);
    AttachToRenderer();
}

void UISystem::AttachToRenderer() {
    if (render_ || shutDown_) return;
    render_ = engine_.subsystem<RenderSystem>();
    if (render_)
        passId_ = render_->AddPass(kCanvasPassOrder, [this](Painter& p) { DrawCanvases(p); });
}

UISystem::~UISystem() {
    Shutdown();
    if (current_ == this) current_ = nullptr;
}

void UISystem::Shutdown() {
    if (render_ && passId_) render_->RemovePass(passId_);
    passId_ = 0;
    render_ = nullptr;
    shutDown_ = true;
}

void UISystem::LayoutCanvases() {
    for (Canvas* c : RootCanvases(engine_)) {
        c->UpdateRootRect();
        c->rectTransform()->LayoutSubtree();
    }
}

void UISystem::BeginFrame() {
    input_->Poll();
    LayoutCanvases();
    events_.Process(input_->pointerEvents());
}

void UISystem::Render() {
    // A render system added after the UI is found here (its Render runs after this one).
    AttachToRenderer();
    gui_.BeginPass(input_->pointerEvents(), render_ ? render_->painter() : nullptr);
}

void UISystem::DrawCanvases(Painter& painter) {
    graphicsDrawn_ = 0;
    for (Canvas* c : RootCanvases(engine_))
        graphicsDrawn_ += DrawCanvas(engine_, *c, painter);
}

int UISystem::DrawCanvas(Engine& engine, Canvas& c, Painter& painter) {
    if (!c.rectTransform()) return 0;
    c.UpdateRootRect();
    c.rectTransform()->LayoutSubtree();
    const Mat4 toScreen = c.CanvasToScreen();
    int drawn = 0;
    for (Graphic* g : c.gameObject().GetComponentsInChildren<Graphic>()) {
        if (!g->isActiveAndEnabled()) continue;
        UIDrawContext ctx{painter, toScreen * g->transform().localToWorldMatrix()};
        engine.Guard(*g, "Draw", [g, &ctx] { g->DrawGraphic(ctx); });
        ++drawn;
    }
    return drawn;
}

}  // namespace engine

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

// An object counts as within itself, so a graphic on the canvas's own object is included.
bool Within(const GameObject& o, const GameObject& top) {
    for (const GameObject* p = &o; p; p = p->parentObject())
        if (p == &top) return true;
    return false;
}
}  // namespace

void UISystem::RefreshPlan() {
    if (planCanvases_ == Canvas::active().version() && planGraphics_ == Graphic::active().version())
        return;
    plan_.clear();
    planItems_.clear();
    // The size before the push serves as the rank: the first root canvas gets 0, the next 1.
    for (Canvas* c : Canvas::active().ordered())
        if (c->isRootCanvas() && c->rectTransform()) plan_.push_back({c, 0, 0, plan_.size()});
    const std::vector<Graphic*>& graphics = Graphic::active().ordered();
    for (CanvasPlan& p : plan_) {
        // All canvases share one flat list: with 3 graphics in the first canvas and 2 in the
        // second, the slices are (0, 3) and (3, 2). Graphics under a nested canvas go to its root,
        // since only root canvases have a slice.
        p.first = planItems_.size();
        for (Graphic* g : graphics)
            if (Within(g->gameObject(), p.canvas->gameObject())) planItems_.push_back(g);
        p.count = planItems_.size() - p.first;
    }
    planCanvases_ = Canvas::active().version();
    planGraphics_ = Graphic::active().version();
}

const std::vector<UISystem::CanvasPlan>& UISystem::Plan() {
    RefreshPlan();
    // Sort orders change without any enabling: in order, ties in hierarchy order.
    auto before = [](const CanvasPlan& a, const CanvasPlan& b) {
        if (a.canvas->DrawsBefore(*b.canvas)) return true;
        if (b.canvas->DrawsBefore(*a.canvas)) return false;
        return a.rank < b.rank;
    };
    if (!std::is_sorted(plan_.begin(), plan_.end(), before))
        std::sort(plan_.begin(), plan_.end(), before);
    return plan_;
}

UISystem* UISystem::current_ = nullptr;

UISystem::UISystem(Engine& engine) : engine_(engine), events_(engine) {
    current_ = this;
    RegisterUITypes();
    RegisterPictureLoaders(engine.resources());
    input_ = &InputSystem::Ensure(engine);
    input_->SetHitTest([this](Vec2 p) { return HitLayer(p); });
    AttachToRenderer();
}

void UISystem::AttachToRenderer() {
    if (render_ || shutDown_) return;
    render_ = engine_.subsystem<RenderSystem>();
    if (!render_) return;
    // One pass per layer, so that other modules' drawing of a layer sits between the canvases
    // of the layers below and above it.
    for (int i = 0; i < kLayerCount; ++i) {
        const auto layer = static_cast<Layer>(i);
        passIds_.push_back(render_->AddPass(LayerPassOrder(layer),
                                            [this, layer](Painter& p) { DrawCanvases(p, layer); }));
    }
}

UISystem::~UISystem() {
    Shutdown();
    if (current_ == this) current_ = nullptr;
}

void UISystem::Shutdown() {
    if (render_)
        for (int id : passIds_)
            render_->RemovePass(id);
    passIds_.clear();
    input_->SetHitTest({});
    render_ = nullptr;
    shutDown_ = true;
}

void UISystem::LayoutCanvases() {
    // A copy: laying out may enable or disable canvases.
    layoutScratch_.clear();
    for (const CanvasPlan& p : Plan())
        layoutScratch_.push_back(p.canvas);
    for (Canvas* c : layoutScratch_) {
        // The root's rectangle comes first, because the elements below are laid out from it.
        c->UpdateRootRect();
        c->rectTransform()->LayoutSubtree();
    }
}

std::optional<Layer> UISystem::CanvasLayerAt(Vec2 screen) const {
    if (GameObject* hit = events_.Raycast(screen))
        if (Canvas* c = hit->GetComponentInParent<Canvas>()) return c->rootCanvas().layer();
    return std::nullopt;
}

bool UISystem::GuiTakes(Vec2 screen) const {
    // The GUI is the bottom of its layer: a canvas of that layer or above is over it.
    if (input_->ModalAbove(kGuiLayer) || !gui_.Covers(screen)) return false;
    std::optional<Layer> canvas = CanvasLayerAt(screen);
    return !canvas || *canvas < kGuiLayer;
}

std::optional<Layer> UISystem::HitLayer(Vec2 screen) const {
    return GuiTakes(screen) ? kGuiLayer : CanvasLayerAt(screen);
}

void UISystem::BeginFrame() {
    input_->Poll();
    LayoutCanvases();
    // Presses the GUI does not get: those under a modal layer above it, and those a canvas
    // above it takes.
    guiEvents_.clear();
    for (const PointerInput& e : input_->pointerEvents()) {
        if (e.kind == PointerInput::Kind::Down && e.button == 0) guiPress_ = GuiTakes(e.position);
        if (e.kind == PointerInput::Kind::Move || e.button != 0 || guiPress_)
            guiEvents_.push_back(e);
        if (e.kind == PointerInput::Kind::Up && e.button == 0) guiPress_ = false;
    }
    events_.Process(input_->pointerEvents(), [this](Vec2 p) { return GuiTakes(p); });
}

void UISystem::Render() {
    // A render system added after the UI is found here (its Render runs after this one).
    AttachToRenderer();
    gui_.BeginPass(guiEvents_, render_ && render_->drawing() ? render_->painter() : nullptr);
}

void UISystem::DrawCanvases(Painter& painter, Layer layer) {
    if (layer == Layer::Game) graphicsDrawn_ = 0;
    // Banners are not drawn while a modal layer is up; they come back when it closes.
    if (layer == Layer::Banner && input_->ModalAbove(Layer::Banner)) return;
    Plan();
    // Objects are destroyed only at the end of the frame, so the plan's pointers hold while it
    // draws, even if drawing enables or disables something.
    drawScratch_ = plan_;
    for (const CanvasPlan& p : drawScratch_) {
        Canvas* c = p.canvas;
        if (c->layer() != layer) continue;
        c->UpdateRootRect();
        c->rectTransform()->LayoutSubtree();
        const Mat4 toScreen = c->CanvasToScreen();
        for (size_t i = p.first; i < p.first + p.count && i < planItems_.size(); ++i) {
            Graphic* g = planItems_[i];
            if (!g->isActiveAndEnabled()) continue;
            UIDrawContext ctx{painter, toScreen * g->transform().localToWorldMatrix()};
            engine_.Guard(*g, "Draw", [g, &ctx] { g->DrawGraphic(ctx); });
            ++graphicsDrawn_;
        }
    }
}

// Gathers the graphics from the hierarchy rather than the plan, which holds only canvases in the
// active list. Without a rectangle there is nothing to lay out, and 0 is returned.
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

/*
 * Takes the canvases through each frame. BeginFrame polls input, lays out and only then routes
 * pointer events, so they meet this frame's layout; the render system later calls DrawCanvases,
 * which lays out again and draws. Both work from a cached plan of root canvases and their
 * graphics, remade when the version of either active list changes. The link to the render system
 * is made in the constructor or, failing that, in Render, and Shutdown cuts it.
 */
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
        const int oa = a.canvas->sortingOrder(), ob = b.canvas->sortingOrder();
        return oa != ob ? oa < ob : a.rank < b.rank;
    };
    // std::sort does not keep the order of equals, so the rank has to break ties. Sorting moves
    // the slices but not planItems_, so their indexes stay valid.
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
    AttachToRenderer();
}

void UISystem::AttachToRenderer() {
    // Attaches at most once, and not after Shutdown, when a new pass would hold a pointer to a
    // system that is going away.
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
    // The pass captures `this`, so it must go before this object does. The destructor calls
    // Shutdown again; by then render_ is null and nothing is removed twice.
    if (render_ && passId_) render_->RemovePass(passId_);
    passId_ = 0;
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

void UISystem::BeginFrame() {
    input_->Poll();
    LayoutCanvases();
    events_.Process(input_->pointerEvents(), [this](Vec2 p) { return gui_.Covers(p); });
}

void UISystem::Render() {
    // A render system added after the UI is found here (its Render runs after this one).
    AttachToRenderer();
    // Outside drawing, or without a render system, the GUI pass gets no painter.
    gui_.BeginPass(input_->pointerEvents(),
                   render_ && render_->drawing() ? render_->painter() : nullptr);
}

void UISystem::DrawCanvases(Painter& painter) {
    graphicsDrawn_ = 0;
    Plan();
    // Objects are destroyed only at the end of the frame, so the plan's pointers hold while it
    // draws, even if drawing enables or disables something.
    drawScratch_ = plan_;
    for (const CanvasPlan& p : drawScratch_) {
        Canvas* c = p.canvas;
        c->UpdateRootRect();
        c->rectTransform()->LayoutSubtree();
        const Mat4 toScreen = c->CanvasToScreen();
        // planItems_ is not copied as the plan is, so the index is also checked against its
        // present size.
        for (size_t i = p.first; i < p.first + p.count && i < planItems_.size(); ++i) {
            Graphic* g = planItems_[i];
            // Tested at draw time, as a graphic drawn earlier may have disabled this one.
            if (!g->isActiveAndEnabled()) continue;
            // Read right to left: the element's local space to world, then world to screen.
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

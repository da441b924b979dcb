/*
 * Shows the sandbox's banners and its one full-screen ad on canvases of its own, and takes the
 * input meant for them. The canvases are disabled for the engine's UI, so this layer lays them
 * out, hit-tests them and paints them in two render passes. The interceptors record presses and
 * clicks as they arrive; BeginFrame then acts on them, advances the countdown, pumps SandboxCore
 * and brings the banner trees in line with their views. While an ad is open the layer holds the
 * modal input, and a modal layer above the banners hides them.
 */
#include "platform/adnet/CreativeLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "platform/adnet/SandboxBannerView.h"

namespace platform::adnet {

using engine::Color;
using engine::RectTransform;
using engine::TextAnchor;
using engine::Vec2;

namespace {

// The game's canvases use a 1280 x 720 reference; a phone held sideways is about 640 x 360 dp, so
// a dp is two canvas units there, and the game's art keeps the proportions it has in the game.
constexpr Vec2 kReference{1280, 720};
constexpr float kUnitsPerDp = 2;

// The game's palette: brown ink on parchment, gold and white on dark wood.
const Color kInk = Color::FromBytes(90, 50, 16);
const Color kParchment = Color::FromBytes(246, 234, 205);
const Color kGold = Color::FromBytes(255, 204, 82);
const Color kDark = Color::FromBytes(28, 36, 48);
const Color kWood = Color::FromBytes(138, 86, 40);
const Color kShadow{0, 0, 0, 0.55F};

// Callers test the result for null: Picture then paints a plain colour, the logo is left out and
// the close icon becomes an "X". The error text is not passed on.
std::shared_ptr<engine::Sprite> LoadSprite(engine::Engine& engine, std::string_view path) {
    std::string error;
    auto p = engine.resources().LoadErased(typeid(engine::Sprite), path, error, true);
    return std::static_pointer_cast<engine::Sprite>(p);
}

// Takes position and size in dp and converts them to canvas units. The size is added to the span
// between the anchors: with equal anchors it is the node's own size, while a width of -48 between
// anchors 0 and 1 makes the node 48 dp narrower than its parent.
RectTransform& Node(const std::string& name, RectTransform& parent, Vec2 anchorMin, Vec2 anchorMax,
                    Vec2 pivot, Vec2 position, Vec2 size) {
    RectTransform& rt = RectTransform::Create(name, &parent);
    rt.SetAnchorMin(anchorMin);
    rt.SetAnchorMax(anchorMax);
    rt.SetPivot(pivot);
    rt.SetSizeDelta(size * kUnitsPerDp);
    rt.SetAnchoredPosition(position * kUnitsPerDp);
    return rt;
}

// Anchored to the parent's opposite corners with nothing added, so the node follows the parent's
// size when that changes later.
RectTransform& Stretch(const std::string& name, RectTransform& parent) {
    return Node(name, parent, {0, 0}, {1, 1}, {0.5F, 0.5F}, {0, 0}, {0, 0});
}

// One point serves as both anchors and the pivot, so the position is an inset from that corner or
// edge: anchor {1, 1} with position {-10, -10} puts the node's top-right corner 10 dp inside the
// parent's.
RectTransform& At(const std::string& name, RectTransform& parent, Vec2 anchor, Vec2 position,
                  Vec2 size) {
    return Node(name, parent, anchor, anchor, anchor, position, size);
}

// A picture of the game's art, or `fallback` as a plain colour when the art is not there.
engine::Image& Picture(engine::Engine& engine, RectTransform& rt, std::string_view sprite,
                       Color fallback, bool sliced = false, bool raycast = false) {
    auto& img = rt.gameObject().AddComponent<engine::Image>();
    img.SetRaycastTarget(raycast);
    // The fallback colour is applied only without a sprite. A caller that wants loaded art tinted
    // must set the colour on the returned image.
    if (auto s = sprite.empty() ? nullptr : LoadSprite(engine, sprite)) {
        img.SetSprite(std::move(s));
        if (sliced) img.SetType(engine::ImageType::Sliced);
    } else {
        img.SetColor(fallback);
    }
    return img;
}

engine::Image& Plain(RectTransform& rt, Color c, bool raycast = false) {
    auto& img = rt.gameObject().AddComponent<engine::Image>();
    img.SetColor(c);
    img.SetRaycastTarget(raycast);
    return img;
}

engine::Text& Label(RectTransform& rt, std::string text, int size, Color color, bool bold,
                    TextAnchor align = TextAnchor::MiddleCenter, bool shadow = false) {
    auto& t = rt.gameObject().AddComponent<engine::Text>();
    t.SetText(std::move(text));
    t.SetFontSize(static_cast<int>(static_cast<float>(size) * kUnitsPerDp));
    t.SetColor(color);
    t.SetBold(bold);
    t.SetAlignment(align);
    t.SetWrap(true);
    t.SetRaycastTarget(false);
    if (shadow) {
        t.SetShadowOffset({0, -kUnitsPerDp});
        t.SetShadowColor(kShadow);
    }
    return t;
}

// The small dark "Test Ad" tag every test creative carries.
void Badge(engine::Engine& engine, RectTransform& parent, Vec2 anchor, Vec2 position, Vec2 size,
           int fontSize) {
    RectTransform& badge = At("TestAdBadge", parent, anchor, position, size);
    Picture(engine, badge, "UI/hud_label", kDark, true);
    Label(Stretch("TestAdLabel", badge), "Test Ad", fontSize, kGold, true);
}

// Gives the position as a fraction of the screen, with y counted from the bottom. BuildBanner
// passes it to At, where it is the pivot too, so the banner touches its edge from the inside:
// BottomRight is {1, 0}.
Vec2 Anchor(AdPosition p) {
    switch (p) {
        case AdPosition::Top:
            return {0.5F, 1};
        case AdPosition::Bottom:
            return {0.5F, 0};
        case AdPosition::TopLeft:
            return {0, 1};
        case AdPosition::TopRight:
            return {1, 1};
        case AdPosition::BottomLeft:
            return {0, 0};
        case AdPosition::BottomRight:
            return {1, 0};
        case AdPosition::Center:
            return {0.5F, 0.5F};
    }
    return {0.5F, 0};
}

// Projects the graphic's corners to the screen and returns the upright box around them. The limits
// start inverted, so the first corner sets all four. A graphic without a RectTransform gives an
// empty rectangle.
engine::Rect ScreenRect(const engine::Canvas& canvas, const engine::Graphic& g) {
    const auto* rt = dynamic_cast<const RectTransform*>(&g.transform());
    if (!rt) return {};
    const engine::Mat4 toScreen = canvas.CanvasToScreen();
    float x0 = 1e30F, y0 = 1e30F, x1 = -1e30F, y1 = -1e30F;
    for (const engine::Vec3& c : rt->GetWorldCorners()) {
        Vec2 s = toScreen.MultiplyPoint(c).xy();
        x0 = std::min(x0, s.x);
        y0 = std::min(y0, s.y);
        x1 = std::max(x1, s.x);
        y1 = std::max(y1, s.y);
    }
    return engine::Rect::MinMax(x0, y0, x1, y1);
}

// Tests a screen point with the canvas's own matrix, since the UI routes no events to these
// canvases. A null, inactive or disabled graphic is not hit, so callers can pass parts that an ad
// does not have.
bool Hit(const engine::Canvas& canvas, const engine::Graphic* g, Vec2 p) {
    return g && g->isActiveAndEnabled() &&
           g->ContainsScreenPoint(p, canvas.CanvasToScreen() * g->transform().localToWorldMatrix());
}

}  // namespace

CreativeLayer* CreativeLayer::current_ = nullptr;

// Joins the input system first, then the renderer if one exists yet; otherwise BeginFrame tries
// again. The core is told last, with the engine's clock, when the layer is ready to take ads.
CreativeLayer::CreativeLayer(engine::Engine& engine) : engine_(engine) {
    current_ = this;
    input_ = &engine::InputSystem::Ensure(engine);
    input_->AddInterceptor(*this);
    AttachToRenderer();
    SandboxCore::Instance().SetAttached(true, engine.realtimeSinceStartup());
}

CreativeLayer::~CreativeLayer() {
    Shutdown();
}

// Takes effect once, whether it is called directly or from the destructor. An ad still open is
// dropped without its onClosed action.
void CreativeLayer::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    if (input_) input_->RemoveInterceptor(*this);
    // Both passes are added together, so a non-zero passId_ stands for the pair. They must go
    // because their callbacks hold a pointer to this layer.
    if (auto* render = engine_.subsystem<engine::RenderSystem>(); render && passId_) {
        render->RemovePass(passId_);
        render->RemovePass(fullPassId_);
    }
    passId_ = fullPassId_ = 0;
    full_.reset();
    // Comes after the reset, because SyncModal looks at full_ to decide between holding and
    // releasing.
    SyncModal();
    banners_.clear();
    // A newer layer may already have replaced this one as current_. The core's pending work is
    // then the newer layer's, and is left alone.
    if (current_ == this) {
        current_ = nullptr;
        // Answers and actions of this engine's frames must not reach the next engine's.
        SandboxCore::Instance().DropPending();
        SandboxCore::Instance().SetAttached(false, 0);
    }
}

// Derives the modal hold from whether an ad is open, so it has to follow each change of full_.
// Without it the game would stay blocked after a close, or other layers would not learn that an ad
// has opened.
void CreativeLayer::SyncModal() {
    if (!input_) return;
    if (full_)
        input_->HoldModal(this, engine::Layer::FullScreenAd);
    else
        input_->ReleaseModal(this);
}

// Removes the ad and the banners with their object trees, and forgets input that has not been
// handled yet. No onClosed action runs. The layer stays attached and can show new ads afterwards.
void CreativeLayer::Clear() {
    if (full_) DestroyTree(full_->tree);
    full_.reset();
    SyncModal();
    for (Banner& b : banners_)
        DestroyTree(b.tree);
    banners_.clear();
    captured_.clear();
    backPresses_ = 0;
    bannerPress_ = false;
    pressedControl_ = nullptr;
    clickedBanners_.clear();
}

CreativeLayer::Tree CreativeLayer::MakeCanvas(const std::string& name) {
    RectTransform& rt = RectTransform::Create(name);
    engine::GameObject& go = rt.gameObject();
    go.SetHidden(true);
    // The tree has to outlive scene loads, since an ad may stay open while the game changes scene.
    engine_.DontDestroyOnLoad(go);
    auto& canvas = go.AddComponent<engine::Canvas>();
    // Disabled: the UI neither draws it nor routes events to it; this layer does both.
    canvas.SetEnabled(false);
    auto& scaler = go.AddComponent<engine::CanvasScaler>();
    scaler.SetReferenceResolution(kReference);
    scaler.SetMatchWidthOrHeight(0.5F);
    // Gives the root its size now, before the caller hangs children on it.
    canvas.UpdateRootRect();
    return Tree{&go, &canvas};
}

// Fits the root to the present screen, then places everything below it. ControlRect and
// shownBanners call this before they measure, so that their answers match the current window size.
// A tree without a canvas is skipped.
void CreativeLayer::Layout(const Tree& tree) {
    if (engine::Canvas* c = tree.canvas.get()) {
        c->UpdateRootRect();
        if (RectTransform* rt = c->rectTransform()) rt->LayoutSubtree();
    }
}

void CreativeLayer::DestroyTree(Tree& tree) {
    if (engine::GameObject* go = tree.root.get()) {
        // Switched off first, so the tree is inactive from this moment on, whenever the engine
        // removes the object.
        go->SetActive(false);
        engine::Destroy(go);
    }
    // The emptied handles make a second call harmless, and an empty root is what tells SyncBanners
    // to build.
    tree = {};
}

// Shows one ad at a time: an ad still open is closed first and its onClosed runs. The id returned
// is what CloseFullScreen expects later.
uint64_t CreativeLayer::OpenFullScreen(FullScreen ad) {
    if (full_) CloseOpen(true);
    Open open;
    open.id = nextId_++;
    open.ad = std::move(ad);
    // Only a rewarded ad has a countdown. An interstitial has a total of 0 and can be closed at
    // once.
    open.total = open.ad.format == AdFormat::Rewarded ? SandboxCore::Instance().RewardSeconds() : 0;
    open.secondsLeft = open.total;
    // A press held on the game when the ad opens ends for the game; ours start fresh.
    pressedControl_ = nullptr;
    captured_.clear();
    backPresses_ = 0;
    full_ = std::move(open);
    SyncModal();
    BuildFullScreen(*full_);
    // A step of 0 fits the panels and writes the countdown text without using up any time.
    UpdateOpen(0);
    return full_->id;
}

// The id keeps an owner from closing a successor: if ad 3 was replaced by ad 4, closing 3 does
// nothing. The caller asked for the close itself, so onClosed does not run.
void CreativeLayer::CloseFullScreen(uint64_t id) {
    if (full_ && full_->id == id) CloseOpen(false);
}

void CreativeLayer::CloseOpen(bool tell) {
    if (!full_) return;
    // The ad is moved out and the layer fully reset before onClosed runs. The action therefore
    // finds no ad open and may open the next one; with the reset after it, that new ad would be
    // wiped.
    Open open = std::move(*full_);
    full_.reset();
    SyncModal();
    DestroyTree(open.tree);
    pressedControl_ = nullptr;
    if (tell && open.ad.onClosed) open.ad.onClosed();
}

// Builds the tree once per ad and keeps handles to the parts that change. UpdateOpen later sets
// their sizes, text and visibility. Children are added from back to front, so the question dialog
// comes last and covers the rest.
void CreativeLayer::BuildFullScreen(Open& open) {
    const bool rewarded = open.ad.format == AdFormat::Rewarded;
    open.tree = MakeCanvas(rewarded ? "SandboxRewardedAd" : "SandboxInterstitialAd");
    RectTransform& root = *open.tree.canvas->rectTransform();

    // The ad's "content": the game's own sky, dimmed, covering everything.
    RectTransform& backdrop = Stretch("Backdrop", root);
    engine::Image& sky =
        Picture(engine_, backdrop, "Sprites/sky", Color::FromBytes(48, 92, 138), false, true);
    if (const auto& sprite = sky.sprite()) {
        // The colour dims the picture. The anchors then move to the centre, because UpdateOpen
        // sets the full size from the picture's aspect ratio. Without the sprite, the plain colour
        // stays stretched over the screen and needs no aspect.
        sky.SetColor(Color(0.62F, 0.66F, 0.74F, 1));
        open.backdrop = &backdrop;
        open.backdropAspect = sprite->rect().width / sprite->rect().height;
        backdrop.SetAnchorMin({0.5F, 0.5F});
        backdrop.SetAnchorMax({0.5F, 0.5F});
    }
    Plain(Stretch("Shade", root), Color(0.02F, 0.03F, 0.06F, 0.35F));
    Badge(engine_, root, {0, 1}, {10, -10}, {70, 24}, 12);

    // This size is only a starting value; UpdateOpen replaces it with one that fits the screen.
    RectTransform& panel = At("Panel", root, {0.5F, 0.5F}, {0, -4}, {440, 240});
    open.panel = &panel;
    Picture(engine_, panel, "UI/panel", kParchment, true);
    Label(Node("Title", panel, {0, 1}, {1, 1}, {0.5F, 1}, {0, -28}, {-48, 36}), "Test Ad", 28, kInk,
          true);
    Label(Node("Kind", panel, {0, 1}, {1, 1}, {0.5F, 1}, {0, -62}, {-48, 20}),
          rewarded ? "Rewarded video" : "Interstitial", 14, kInk, false);
    RectTransform& logo = At("Logo", panel, {0.5F, 0.5F}, {0, 6}, {170, 58});
    if (auto s = LoadSprite(engine_, "UI/logo")) {
        auto& img = logo.gameObject().AddComponent<engine::Image>();
        img.SetSprite(std::move(s));
        img.SetPreserveAspect(true);
        img.SetRaycastTarget(false);
    }
    // Each line has room for two: on a narrow phone the note and the unit's long id wrap.
    Label(Node("Note", panel, {0, 0}, {1, 0}, {0.5F, 0}, {0, rewarded ? 80.0F : 74.0F}, {-56, 34}),
          "Sandbox test ad: nothing to buy or install.", 12, kInk, false);
    // A rewarded ad's unit line starts 50 dp above the panel's bottom instead of 38, which clears
    // the progress bar lying between 32 and 40 dp.
    Label(Node("Unit", panel, {0, 0}, {1, 0}, {0.5F, 0}, {0, rewarded ? 50.0F : 38.0F}, {-56, 34}),
          "Unit: " + open.ad.adUnitId, 11, kInk, true);

    if (rewarded) {
        RectTransform& bar = Node("Progress", panel, {0, 0}, {1, 0}, {0.5F, 0}, {0, 32}, {-90, 8});
        Plain(bar, Color(0.35F, 0.22F, 0.1F, 0.35F));
        auto& fill = Plain(Stretch("ProgressFill", bar), kGold);
        // A filled image shows just the fraction that UpdateOpen sets, growing as the seconds run
        // down.
        fill.SetType(engine::ImageType::Filled);
        fill.SetFillMethod(engine::FillMethod::Horizontal);
        open.progress = &fill;

        RectTransform& pill = At("Countdown", root, {0.5F, 1}, {0, -10}, {190, 28});
        Picture(engine_, pill, "UI/hud_label", kDark, true);
        open.countdown = &Label(Stretch("CountdownLabel", pill), "", 14, Color::White(), true);
    }

    RectTransform& close = At("BtnClose", root, {1, 1}, {-10, -10}, {38, 38});
    // This image is also the click target: ControlAt tests it and Activate recognises the button
    // by comparing pointers.
    open.close = &Picture(engine_, close, "UI/button_round_orange", Color::FromBytes(240, 140, 40),
                          false, true);
    if (auto s = LoadSprite(engine_, "UI/icon_close")) {
        auto& icon = At("Icon", close, {0.5F, 0.5F}, {0, 1}, {18, 18})
                         .gameObject()
                         .AddComponent<engine::Image>();
        icon.SetSprite(std::move(s));
        icon.SetRaycastTarget(false);
    } else {
        Label(Stretch("Icon", close), "X", 18, Color::White(), true);
    }

    // Only a rewarded ad can forfeit something, so only it gets the question. For an interstitial
    // these handles stay null, which the code that reads them allows for.
    if (rewarded) {
        RectTransform& confirm = Stretch("Confirm", root);
        Plain(confirm, Color(0.02F, 0.03F, 0.06F, 0.6F), true);
        RectTransform& box = At("ConfirmPanel", confirm, {0.5F, 0.5F}, {0, 0}, {340, 176});
        open.confirmPanel = &box;
        Picture(engine_, box, "UI/panel", kParchment, true);
        Label(Node("Question", box, {0, 1}, {1, 1}, {0.5F, 1}, {0, -32}, {-44, 30}),
              "Close the video?", 20, kInk, true);
        Label(Node("Warning", box, {0, 1}, {1, 1}, {0.5F, 1}, {0, -66}, {-44, 22}),
              "You will lose the reward.", 14, kInk, false);
        auto button = [&](const char* name, float x, const char* sprite, Color fallback,
                          const char* text) -> engine::Graphic* {
            // With the pivot in the middle of the button's lower edge, centres at -72 and 72 and a
            // width of 128 dp give spans of -136 to -8 and 8 to 136, a gap of 16 dp.
            RectTransform& b = At(name, box, {0.5F, 0}, {x, 30}, {128, 42});
            engine::Image& img = Picture(engine_, b, sprite, fallback, false, true);
            Label(Node("Label", b, {0, 0}, {1, 1}, {0.5F, 0.5F}, {0, 2}, {0, 0}), text, 16,
                  Color::White(), true, TextAnchor::MiddleCenter, true);
            return &img;
        };
        // Centred on the panel's bottom: the pivot is the anchor, so shift by half a width.
        open.resume = button("BtnResume", -72, "UI/button_pill_green",
                             Color::FromBytes(90, 180, 60), "Resume");
        open.confirmClose = button("BtnConfirmClose", 72, "UI/button_pill_orange",
                                   Color::FromBytes(240, 140, 40), "Close");
        for (auto* g : {open.resume.get(), open.confirmClose.get()})
            if (auto* rt = dynamic_cast<RectTransform*>(&g->transform())) rt->SetPivot({0.5F, 0});
        open.confirm = &confirm.gameObject();
        confirm.gameObject().SetActive(false);
    }
}

// Advances the countdown by dt, then refits and refreshes the whole ad. The layout part does not
// depend on dt, so a call with 0 is a plain refresh.
void CreativeLayer::UpdateOpen(double dt) {
    if (!full_) return;
    Open& open = *full_;
    // The countdown stands still while the question is up, and stops for good once the reward is
    // earned.
    if (open.ad.format == AdFormat::Rewarded && !open.earned && !open.confirming) {
        // Clamped, so a frame of 0.016 s with 0.01 s left ends at exactly 0 and not below.
        open.secondsLeft = std::max(0.0, open.secondsLeft - dt);
        if (open.secondsLeft <= 0) {
            // Set before the action runs, so the reward is granted once even if the action leads
            // back here.
            open.earned = true;
            if (open.ad.onEarned) open.ad.onEarned();
        }
    }
    if (!full_) return;  // the reward action closed it
    // Fit the panels to small and portrait screens.
    if (engine::Canvas* canvas = open.tree.canvas.get()) {
        canvas->UpdateRootRect();
        // The sky is sized to cover, with the excess running off the screen. With a picture aspect
        // of 1.5, a canvas of 1280 x 720 is wider, so the sky becomes 1280 x 853; a canvas of 720
        // x 1280 is narrower, so it becomes 1920 x 1280.
        const Vec2 units = canvas->rectTransform()->rect().size();
        // The sky covers the screen without being stretched out of shape.
        if (RectTransform* b = open.backdrop.get(); b && open.backdropAspect > 0 && units.y > 0)
            b->SetSizeDelta(units.x / units.y > open.backdropAspect
                                ? Vec2{units.x, units.x / open.backdropAspect}
                                : Vec2{units.y * open.backdropAspect, units.y});
        // Back to dp for the limits. A 640 x 360 dp screen gives the panel its full 440 x 250; one
        // 360 dp wide gives 336, leaving 12 dp on each side. The 96 dp kept free in height put the
        // panel's top at least 52 dp down, below the close button, which ends at 48.
        const Vec2 dp = units / kUnitsPerDp;
        if (RectTransform* p = open.panel.get())
            p->SetSizeDelta(Vec2{std::min(440.0F, dp.x - 24), std::min(250.0F, dp.y - 96)} *
                            kUnitsPerDp);
        if (RectTransform* p = open.confirmPanel.get())
            p->SetSizeDelta(Vec2{std::min(340.0F, dp.x - 24), 190} * kUnitsPerDp);
    }
    // Rounded up, so 4.1 s left reads "5 s" and the last fraction reads "1 s". Zero is not shown,
    // since the text changes to the earned message at that point.
    if (engine::Text* t = open.countdown.get())
        t->SetText(open.earned
                       ? "Reward earned!"
                       : "Reward in " +
                             std::to_string(static_cast<int>(std::ceil(open.secondsLeft))) + " s");
    // The share already watched: with 4 of 10 seconds left the bar is at 0.6. A total of 0 would
    // divide by zero, so it counts as full.
    if (engine::Image* fill = open.progress.get())
        fill->SetFillAmount(open.total > 0 ? static_cast<float>(1 - open.secondsLeft / open.total)
                                           : 1.0F);
    // The dialog follows the flag, so the input code has only to change confirming.
    if (engine::GameObject* c = open.confirm.get()) c->SetActive(open.confirming);
    Layout(open.tree);
}

// Finds the button that a press at this point would reach. While the question is up only its two
// buttons answer, and the close button behind it is dead.
engine::Graphic* CreativeLayer::ControlAt(Vec2 p) const {
    if (!full_) return nullptr;
    const engine::Canvas* canvas = full_->tree.canvas.get();
    if (!canvas) return nullptr;
    if (full_->confirming) {
        for (engine::Graphic* g : {full_->resume.get(), full_->confirmClose.get()})
            if (Hit(*canvas, g, p)) return g;
        return nullptr;
    }
    engine::Graphic* close = full_->close.get();
    return Hit(*canvas, close, p) ? close : nullptr;
}

void CreativeLayer::Activate(engine::Graphic* control) {
    if (!full_ || !control) return;
    // This refers to the ad inside full_, which CloseOpen empties. Nothing may use it after that
    // call.
    Open& open = *full_;
    if (control == open.close.get()) {
        // Closing early would lose the reward, so the first press only asks. Once the reward is
        // earned, or for an interstitial, the ad closes at once.
        if (open.ad.format == AdFormat::Rewarded && !open.earned)
            open.confirming = true;
        else
            CloseOpen(true);
    } else if (control == open.resume.get()) {
        open.confirming = false;
    } else if (control == open.confirmClose.get()) {
        CloseOpen(true);
    }
}

// Escape acts like the close button, except that a second press withdraws the question. It
// therefore cannot close a rewarded ad before the reward is earned.
void CreativeLayer::Back() {
    if (!full_) return;
    Open& open = *full_;
    if (open.ad.format != AdFormat::Rewarded || open.earned)
        CloseOpen(true);
    else
        open.confirming = !open.confirming;
}

// Returns true when the event is taken from the game. With an ad open, that is every pointer
// event, queued for HandleCaptured. Otherwise it is a press on a visible banner, and the release
// that belongs to it.
bool CreativeLayer::InterceptPointer(const engine::PointerInput& e) {
    if (full_) {
        captured_.push_back(e);
        return true;
    }
    if (e.kind == engine::PointerInput::Kind::Move) return false;
    if (e.kind == engine::PointerInput::Kind::Down) {
        for (const Banner& b : banners_) {
            auto view = b.view.lock();
            const engine::Canvas* canvas = b.tree.canvas.get();
            if (!view || !view->visible() || !canvas || !Hit(*canvas, b.hit.get(), e.position))
                continue;
            // A press with another button is kept from the game too, but only button 0 can become
            // a click.
            if (e.button == 0) {
                bannerPress_ = true;
                pressedBanner_ = b.view;
            }
            return true;
        }
        return false;
    }
    // A release: ours when the press was.
    if (e.button != 0 || !bannerPress_) return false;
    bannerPress_ = false;
    // It counts as a click only when the release lands on the banner that was pressed. The release
    // is taken from the game even when it lands elsewhere, because the game never saw the press.
    if (auto view = pressedBanner_.lock())
        for (const Banner& b : banners_)
            if (b.view.lock() == view && b.tree.canvas &&
                Hit(*b.tree.canvas.get(), b.hit.get(), e.position))
                clickedBanners_.push_back(view);
    pressedBanner_.reset();
    return true;
}

bool CreativeLayer::InterceptKey(engine::Key key, bool down) {
    if (!full_ || key != engine::Key::Escape) return false;
    // Press and release are both withheld from the game, but only the press counts as a step back.
    if (down) ++backPresses_;
    return true;
}

// Acts on the recorded input at a fixed point of the frame. Each list is swapped out before it is
// used, because the actions run here may open or close ads and so change the members.
void CreativeLayer::HandleCaptured() {
    std::vector<engine::PointerInput> events;
    events.swap(captured_);
    for (const engine::PointerInput& e : events) {
        // An earlier event may have closed the ad. If none is open now, the remaining events are
        // dropped.
        if (!full_) break;
        if (e.button != 0) continue;
        if (e.kind == engine::PointerInput::Kind::Down) {
            pressedControl_ = ControlAt(e.position);
        } else if (e.kind == engine::PointerInput::Kind::Up) {
            // Read and cleared before Activate, which may destroy the control. The release must
            // hit the same control as the press, so sliding off a button cancels it.
            engine::Graphic* pressed = pressedControl_.get();
            pressedControl_ = nullptr;
            if (pressed && ControlAt(e.position) == pressed) Activate(pressed);
        }
    }
    int backs = backPresses_;
    backPresses_ = 0;
    // Two presses in one frame on an unearned rewarded ad open the question and withdraw it again.
    // Once the ad has closed, further calls do nothing.
    for (int i = 0; i < backs; ++i)
        Back();
    std::vector<std::weak_ptr<SandboxBannerView>> clicked;
    clicked.swap(clickedBanners_);
    // Held weakly, so a banner dropped since the click is passed over.
    for (auto& weak : clicked)
        if (auto view = weak.lock()) view->NoteClicked();
}

// Builds the banner's tree from the view's size and position, with a compact layout below 100 dp
// in height and a panel with a logo from there on. The outer image becomes hit, which marks both
// the clickable area and the pixels DrawBanner caches.
void CreativeLayer::BuildBanner(Banner& banner, const SandboxBannerView& view) {
    banner.tree = MakeCanvas("SandboxBanner");
    RectTransform& root = *banner.tree.canvas->rectTransform();
    const AdSize size = view.size();
    const Vec2 anchor = Anchor(view.position());
    const auto w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    RectTransform& strip = At("Banner", root, anchor, {0, 0}, {w, h});
    const std::string unit = "Unit: " + view.AdUnitId();
    if (h < 100) {
        // Too low for the wooden panel's frame: a thin wooden rim around parchment.
        banner.hit = &Picture(engine_, strip, "UI/rounded_rect_white", kWood, true, true);
        // Picture uses the colour only when the sprite is absent, so a loaded white sprite is
        // tinted here.
        banner.hit->SetColor(kWood);
        // Six dp smaller both ways leaves a rim of 3 dp: inside 320 x 50 the parchment is 314 x
        // 44.
        RectTransform& inner =
            Node("Parchment", strip, {0, 0}, {1, 1}, {0.5F, 0.5F}, {0, 0}, {-6, -6});
        Picture(engine_, inner, "UI/rounded_rect_white", kParchment, true).SetColor(kParchment);
        Badge(engine_, strip, {0, 0.5F}, {10, 0}, {52, 22}, 10);
        // Text starts at 68 dp because the badge ends at 62, and stops 10 dp short of the right
        // edge. The headline's pivot is its bottom and the unit line's is its top, so the two meet
        // near the middle of the strip.
        Label(
            Node("Headline", strip, {0, 0.5F}, {1, 0.5F}, {0, 0}, {68, 1}, {-78, 18}),
            "Sandbox test banner " + std::to_string(size.width) + "x" + std::to_string(size.height),
            11, kInk, true, TextAnchor::MiddleLeft);
        Label(Node("Unit", strip, {0, 0.5F}, {1, 0.5F}, {0, 1}, {68, 1}, {-78, 14}), unit, 8, kInk,
              false, TextAnchor::UpperLeft);
        return;
    }
    banner.hit = &Picture(engine_, strip, "UI/panel", kParchment, true, true);
    Badge(engine_, strip, {0, 1}, {12, -12}, {58, 22}, 10);
    Label(Node("Title", strip, {0, 1}, {1, 1}, {0.5F, 1}, {0, -40}, {-36, 30}), "Test Ad", 24, kInk,
          true);
    RectTransform& logo = At("Logo", strip, {0.5F, 0.5F}, {0, 6}, {200, 70});
    if (auto s = LoadSprite(engine_, "UI/logo")) {
        auto& img = logo.gameObject().AddComponent<engine::Image>();
        img.SetSprite(std::move(s));
        img.SetPreserveAspect(true);
        img.SetRaycastTarget(false);
    }
    Label(Node("Headline", strip, {0, 0}, {1, 0}, {0.5F, 0}, {0, 60}, {-36, 18}),
          "Medium rectangle " + std::to_string(size.width) + "x" + std::to_string(size.height), 12,
          kInk, false);
    Label(Node("Unit", strip, {0, 0}, {1, 0}, {0.5F, 0}, {0, 30}, {-44, 28}), unit, 10, kInk, true);
}

void CreativeLayer::SyncBanners() {
    for (auto it = banners_.begin(); it != banners_.end();) {
        auto view = it->view.lock();
        // The pointer locked just above counts as one owner, so a count of 1 means that nobody
        // else holds the view.
        if (!view || view.use_count() <= 1) {
            // Destroyed with its owner, or dropped by everyone but us (a real banner view
            // leaves the screen when its object is gone).
            DestroyTree(it->tree);
            it = banners_.erase(it);
            continue;
        }
        const bool visible = view->visible();
        // Built when first visible. A banner hidden later keeps its tree and is only switched off.
        if (visible && !it->tree.root) BuildBanner(*it, *view);
        if (engine::GameObject* root = it->tree.root.get()) root->SetActive(visible);
        if (visible) {
            Layout(it->tree);
            // Hidden under a modal layer, a banner is kept loaded but not yet seen.
            if (!BannersHidden()) view->NoteDrawn();
        }
        ++it;
    }
}

// Keeps only a weak reference, so the layer does not prolong the view's life. The tree follows in
// SyncBanners.
void CreativeLayer::AddBanner(std::weak_ptr<SandboxBannerView> banner) {
    Banner b;
    b.view = std::move(banner);
    banners_.push_back(std::move(b));
}

// May be called every frame: a pass id already set means the work is done. Banners and the
// full-screen ad get separate passes because they belong to different layers of the drawing order.
void CreativeLayer::AttachToRenderer() {
    if (passId_ || shutDown_) return;
    if (auto* render = engine_.subsystem<engine::RenderSystem>()) {
        passId_ = render->AddPass(engine::LayerPassOrder(engine::Layer::Banner),
                                  [this](engine::Painter& p) { DrawBanners(p); });
        fullPassId_ = render->AddPass(engine::LayerPassOrder(engine::Layer::FullScreenAd),
                                      [this](engine::Painter& p) { DrawFullScreen(p); });
    }
}

// Drawing, shownBanners and the call to NoteDrawn share this one answer, so a banner is not
// reported as seen while it is kept off the screen.
bool CreativeLayer::BannersHidden() const {
    return input_ && input_->ModalAbove(engine::Layer::Banner);
}

engine::Layer CreativeLayer::inputLayer() const {
    return full_ ? engine::Layer::FullScreenAd : engine::Layer::Banner;
}

void CreativeLayer::BeginFrame() {
    // A render system added after the sandbox is found here.
    AttachToRenderer();
    // A banner press cut off by a modal layer never gets its release.
    if (BannersHidden()) {
        bannerPress_ = false;
        pressedBanner_.reset();
    }
    // Input goes first, so a press on close raises the question before this frame's time is
    // counted. Banners are synchronised after Pump, so they reflect whatever it changed in the
    // views.
    HandleCaptured();
    // Unscaled time keeps the countdown running while the game has its own time stopped.
    UpdateOpen(engine_.time().unscaledDeltaTime);
    SandboxCore::Instance().Pump(engine_.realtimeSinceStartup());
    SyncBanners();
    // Refreshes the ad once more after Pump; the step of 0 avoids counting the frame's time twice.
    UpdateOpen(0);
}

// Looks at visibility again, since a view can be hidden or dropped between SyncBanners and this
// pass.
void CreativeLayer::DrawBanners(engine::Painter& painter) {
    if (BannersHidden()) return;
    for (Banner& b : banners_) {
        auto view = b.view.lock();
        if (view && view->visible() && b.tree.canvas && b.tree.root &&
            b.tree.root->activeInHierarchy())
            DrawBanner(b, painter);
    }
}

void CreativeLayer::DrawFullScreen(engine::Painter& painter) {
    if (full_ && full_->tree.canvas)
        engine::UISystem::DrawCanvas(engine_, *full_->tree.canvas.get(), painter);
}

// Draws the banner from a cached picture as a single texture, and repaints that picture only when
// the banner's pixel area or the output size changes. Where a picture is not wanted or cannot be
// made, the canvas is drawn directly.
void CreativeLayer::DrawBanner(Banner& banner, engine::Painter& painter) {
    engine::Canvas& canvas = *banner.tree.canvas.get();
    // The banner's pixels: its strip on whole pixels, with a little room for edges that bleed.
    const engine::Rect strip = banner.hit ? ScreenRect(canvas, *banner.hit.get()) : engine::Rect{};
    const Vec2 output{static_cast<float>(painter.width()), static_cast<float>(painter.height())};
    // A strip from 480.3 to 799.6 becomes 478 to 802. Whole numbers within the output are
    // required, because PaintBanner uses them as indexes into the frame's pixels.
    const engine::Rect area = engine::Rect::MinMax(std::max(0.0F, std::floor(strip.x) - 2),
                                                   std::max(0.0F, std::floor(strip.y) - 2),
                                                   std::min(output.x, std::ceil(strip.xMax()) + 2),
                                                   std::min(output.y, std::ceil(strip.yMax()) + 2));
    if (!bannerPictures_ || area.width <= 0 || area.height <= 0) {
        engine::UISystem::DrawCanvas(engine_, canvas, painter);
        return;
    }
    if (!banner.picture || banner.pictureRect != area || banner.pictureOutput != output) {
        banner.picture.reset();
        if (!PaintBanner(banner, painter, area)) {
            engine::UISystem::DrawCanvas(engine_, canvas, painter);
            return;
        }
        // Recorded only after a successful paint, so a failed one is tried again at the next draw.
        banner.pictureRect = area;
        banner.pictureOutput = output;
    }
    painter.DrawTexture(*banner.picture, area);
}

// The renderer has no offscreen targets, so the banner is drawn on this frame twice, over black
// and over white, and read back: every layer blends as d' = s a + d (1 - a), so the pair gives
// the banner's colour and coverage exactly, whatever it is made of. The frame's own pixels are
// put back afterwards.
bool CreativeLayer::PaintBanner(Banner& banner, engine::Painter& painter,
                                const engine::Rect& area) {
    auto* render = engine_.subsystem<engine::RenderSystem>();
    engine::Window* window = render ? render->window() : nullptr;
    if (!window) return false;
    auto readArea = [&](std::shared_ptr<engine::Texture>& out) {
        // Drawing still queued in the painter has to reach the frame before it is read back.
        painter.Flush();
        auto frame = window->ReadPixels();
        // The area was computed for the painter's size; in a frame of another size the offsets
        // below would point at the wrong pixels.
        if (!frame || frame->width() != painter.width() || frame->height() != painter.height())
            return false;
        const auto x0 = static_cast<size_t>(area.x), y0 = static_cast<size_t>(area.y);
        const auto w = static_cast<size_t>(area.width), h = static_cast<size_t>(area.height);
        const size_t pitch = static_cast<size_t>(frame->width()) * 4;
        std::vector<uint8_t> px(w * h * 4);
        // Copies the area row by row at four bytes a pixel. In a frame 1280 wide with x0 = 478 and
        // y0 = 0, the second row starts at byte 5120 + 1912 = 7032.
        for (size_t y = 0; y < h; ++y)
            std::copy_n(
                frame->pixels().begin() + static_cast<std::ptrdiff_t>((y0 + y) * pitch + x0 * 4),
                w * 4, px.begin() + static_cast<std::ptrdiff_t>(y * w * 4));
        out = std::make_shared<engine::Texture>(1, 1);
        return out->SetPixels(static_cast<int>(w), static_cast<int>(h), std::move(px));
    };
    engine::Canvas& canvas = *banner.tree.canvas.get();
    auto over = [&](Color background, std::shared_ptr<engine::Texture>& out) {
        // The opaque fill hides the frame's content, so the result depends on the banner and the
        // background alone.
        painter.FillRect(area, background);
        engine::UISystem::DrawCanvas(engine_, canvas, painter);
        return readArea(out);
    };
    std::shared_ptr<engine::Texture> under, black, white;
    // Saved before anything is painted over. Without this copy the frame could not be restored, so
    // the attempt ends here.
    if (!readArea(under)) return false;
    const bool ok = over(Color(0, 0, 0, 1), black) && over(Color::White(), white);
    painter.DrawTexture(*under, area);  // opaque: the frame as it was
    if (!ok) return false;

    std::vector<uint8_t> px(black->pixels().size());
    const auto& b = black->pixels();
    const auto& wt = white->pixels();
    for (size_t i = 0; i < px.size(); i += 4) {
        // Over black a pixel shows c a; over white c a + 1 - a.
        int gap = 0;
        for (size_t k = 0; k < 3; ++k)
            gap += wt[i + k] - b[i + k];
        // White minus black is 255 minus alpha in each channel, and the average of three evens out
        // rounding. A gap of 381 gives 382 / 3 = 127, so alpha is 128; equal pixels give 255, and
        // a gap of 765 gives 0.
        const int alpha = std::clamp(255 - (gap + 1) / 3, 0, 255);
        px[i + 3] = static_cast<uint8_t>(alpha);
        // Over black the colour is already multiplied by alpha, so it is divided out again: 64 at
        // alpha 128 gives (16320 + 64) / 128 = 128. Rounding can overshoot, as 129 gives 257,
        // hence the limit. With alpha 0 there is no colour to recover and no division.
        for (size_t k = 0; k < 3; ++k)
            px[i + k] =
                alpha == 0
                    ? 0
                    : static_cast<uint8_t>(std::min(255, (b[i + k] * 255 + alpha / 2) / alpha));
    }
    banner.picture = std::make_shared<engine::Texture>(1, 1);
    return banner.picture->SetPixels(black->width(), black->height(), std::move(px));
}

// A copy of the open ad's state, or nothing when no ad is open. Later changes to the ad do not
// reach it.
std::optional<Sandbox::ShownAd> CreativeLayer::shownAd() const {
    if (!full_) return std::nullopt;
    Sandbox::ShownAd s;
    s.format = FormatName(full_->ad.format);
    s.adUnitId = full_->ad.adUnitId;
    s.secondsLeft = full_->secondsLeft;
    s.rewardEarned = full_->earned;
    s.confirming = full_->confirming;
    s.extras = full_->ad.extras;
    return s;
}

// Answers only for a control that a press could reach now, by the same rule as ControlAt: close
// while no question is up, the other two while it is.
std::optional<engine::Rect> CreativeLayer::ControlRect(Sandbox::Control control) const {
    if (!full_ || !full_->tree.canvas) return std::nullopt;
    const Open& open = *full_;
    engine::Graphic* g = nullptr;
    switch (control) {
        case Sandbox::Control::Close:
            g = open.confirming ? nullptr : open.close.get();
            break;
        case Sandbox::Control::Resume:
            g = open.confirming ? open.resume.get() : nullptr;
            break;
        case Sandbox::Control::ConfirmClose:
            g = open.confirming ? open.confirmClose.get() : nullptr;
            break;
    }
    if (!g) return std::nullopt;
    // The window may have changed since the last frame, so the tree is laid out before it is
    // measured.
    Layout(open.tree);
    return ScreenRect(*open.tree.canvas.get(), *g);
}

// Lists the banners as the player sees them: none under a modal layer, and otherwise the visible
// ones whose tree has been built. A banner shown since the last SyncBanners appears once that has
// built it.
std::vector<Sandbox::ShownBanner> CreativeLayer::shownBanners() const {
    std::vector<Sandbox::ShownBanner> out;
    if (BannersHidden()) return out;
    for (const Banner& b : banners_) {
        auto view = b.view.lock();
        if (!view || !view->visible() || !b.tree.canvas || !b.hit) continue;
        Layout(b.tree);
        out.push_back(
            {view->AdUnitId(), ScreenRect(*b.tree.canvas.get(), *b.hit.get()), view->extras()});
    }
    return out;
}

}  // namespace platform::adnet

// [Render][Painter] the lowest draws that stay the same come from one cached picture, and every
// change under them (a picture's pixels, a picture swapped, a moved view, a resized window)
// shows in the very next frame; opaque art and one-colour pictures look as they did.
#include <functional>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Painter.h"
#include "engine/render/Renderer.h"
#include "tests/engine/render/RenderTestWorld.h"

namespace {

using engine::Color32;
using engine::Texture;
using namespace rendertest;

// Soft stripes, so that a wrong copy or a wrong blend shows in the pixels.
std::shared_ptr<Texture> Stripes(int w, int h, uint8_t alpha) {
    auto t = std::make_shared<Texture>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->SetPixel(x, y,
                        {static_cast<uint8_t>((x * 37) & 0xff), static_cast<uint8_t>(y * 255 / h),
                         static_cast<uint8_t>(x % 8 < 4 ? 230 : 20), alpha});
    return t;
}

// A backdrop of still layers under a marker that moves every frame.
class Layers : public engine::Renderer {
  public:
    struct Layer {
        std::shared_ptr<Texture> texture;
        engine::Rect screen;
        engine::Color tint = engine::Color::White();
    };
    std::vector<Layer> layers;
    float markerX = 0;
    bool inset = false;  // a fill over the whole screen under a clip
    engine::Rect insetClip;
    void Draw(const engine::DrawContext& ctx) override {
        for (const Layer& l : layers)
            ctx.painter().DrawTexture(*l.texture, l.screen, l.tint);
        if (inset) {
            ctx.painter().SetClip(&insetClip);
            ctx.painter().FillRect({0, 0, 200, 120}, engine::Color::FromBytes(255, 0, 0));
            ctx.painter().SetClip(nullptr);
        }
        ctx.painter().FillRect({markerX, 2, 6, 6}, engine::Color::FromBytes(255, 0, 255));
        markerX = markerX > 150 ? 0 : markerX + 3;
    }
};

struct CacheWorld : RenderTestWorld {
    CacheWorld() : RenderTestWorld(200, 120) {
        auto& cam = engine::GameObject::Create("MainCamera").AddComponent<engine::Camera>();
        cam.SetBackgroundColor(engine::Color::FromBytes(10, 20, 30));
        layers = &engine::GameObject::Create("Layers").AddComponent<Layers>();
        layers->layers = {
            {Stripes(300, 200, 255), {-5, -5, 210, 130}},  // opaque, stretched
            {Stripes(64, 32, 140), {20, 30, 128, 64}},     // translucent
            {Solid(kRed), {160, 60, 40, 60}},
            {Solid(kWhite, 1, 1), {0, 80, 200, 40}, {0, 0, 0, 0.5F}},  // a dim
        };
    }
    engine::Painter& painter() { return *render().painter(); }
    Layers* layers = nullptr;
};

// Pixels of two frames away from the moving marker (the top rows).
int Differences(const Texture& a, const Texture& b) {
    if (a.width() != b.width() || a.height() != b.height()) return -1;
    int n = 0;
    for (int y = 10; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += !Near(a.GetPixel(x, y), b.GetPixel(x, y), 1);
    return n;
}

TEST(PainterCacheTest, StillLayersComeFromOnePictureAndLookTheSame) {
    CacheWorld w;
    auto first = w.Frame();
    ASSERT_TRUE(first);
    EXPECT_EQ(w.painter().cachedDraws(), 0U);
    std::shared_ptr<Texture> cached;
    for (int i = 0; i < 5; ++i)
        cached = w.Frame();
    EXPECT_EQ(w.painter().cachesMade(), 1);
    EXPECT_GE(w.painter().cachedDraws(), 3U) << "the backdrop's layers";
    EXPECT_EQ(Differences(*first, *cached), 0);
    // A dim of one stretched pixel darkens what is under it by half.
    EXPECT_TRUE(Near(cached->GetPixel(180, 100), {128, 0, 0, 255}, 2));
    EXPECT_TRUE(Near(cached->GetPixel(180, 70), kRed, 0));
}

TEST(PainterCacheTest, EveryChangeUnderThePictureShowsInTheNextFrame) {
    struct Case {
        const char* what;
        std::function<void(CacheWorld&)> change;
    };
    const Case cases[] = {
        {"the pixels of a layer",
         [](CacheWorld& w) {
             w.layers->layers[1].texture->Fill({0, 255, 0, 255});
         }},
        {"a layer's picture swapped",
         [](CacheWorld& w) { w.layers->layers[0].texture = Stripes(100, 50, 255); }},
        {"the view moved",
         [](CacheWorld& w) {
             for (auto& l : w.layers->layers)
                 l.screen.x += 7;
         }},
        {"the dim's strength",
         [](CacheWorld& w) {
             w.layers->layers[2].tint = {0, 0, 0, 0.8F};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CacheWorld w;
        for (int i = 0; i < 6; ++i)
            w.Frame();
        ASSERT_GE(w.painter().cachedDraws(), 3U);
        const auto before = w.Frame();
        c.change(w);
        const auto after = w.Frame();
        EXPECT_GT(Differences(*before, *after), 0) << "the stale picture was shown";
        for (int i = 0; i < 5; ++i)
            w.Frame();
        EXPECT_GE(w.painter().cachedDraws(), 3U) << "cached again once still";
        EXPECT_EQ(Differences(*w.Frame(), *after), 0);
    }
}

// A close-up drawn under a clip (a second camera's viewport) over the still layers: the clip
// holds in the cached picture and after it, and what the clip covers hides nothing outside it.
TEST(PainterCacheTest, AClippedDrawOverTheStillLayersStaysInsideItsClip) {
    CacheWorld w;
    w.layers->inset = true;
    w.layers->insetClip = {120, 20, 60, 50};
    const auto first = w.Frame();
    ASSERT_TRUE(first);
    std::shared_ptr<Texture> cached;
    for (int i = 0; i < 6; ++i)
        cached = w.Frame();
    EXPECT_GE(w.painter().cachedDraws(), 3U);
    EXPECT_EQ(Differences(*first, *cached), 0);
    for (const auto& frame : {first, cached}) {
        EXPECT_TRUE(Near(frame->GetPixel(150, 40), kRed, 0)) << "inside the clip";
        EXPECT_FALSE(Near(frame->GetPixel(40, 40), kRed, 40)) << "outside it the backdrop shows";
        EXPECT_FALSE(Near(frame->GetPixel(150, 100), kRed, 40));
        EXPECT_FALSE(Near(frame->GetPixel(40, 40), {10, 20, 30, 255}, 4)) << "not skipped";
    }
}

TEST(PainterCacheTest, AResizedWindowIsDrawnAtItsNewSize) {
    CacheWorld w;
    std::shared_ptr<Texture> before;
    for (int i = 0; i < 6; ++i)
        before = w.Frame();
    ASSERT_GE(w.painter().cachedDraws(), 3U);
    SDL_SetWindowSize(w.render().window()->sdlWindow(), 160, 100);
    auto resized = w.Frame();
    ASSERT_TRUE(resized);
    ASSERT_EQ(resized->width(), 160);
    EXPECT_EQ(w.painter().cachesMade(), 2) << "the picture is made again at the new size";
    int differences = 0;
    for (int y = 10; y < resized->height(); ++y)
        for (int x = 0; x < resized->width(); ++x)
            differences += !Near(resized->GetPixel(x, y), before->GetPixel(x, y), 1);
    EXPECT_EQ(differences, 0) << "the same draws, cut to the smaller window";
}

// An opaque panel over a screen that changes: what it hides whole is left out, what reaches out
// of it is drawn, and all of it shows again the frame the panel goes.
class Panel : public engine::Renderer {
  public:
    std::shared_ptr<Texture> icon = Stripes(16, 16, 200);
    bool shown = true;
    float x = 0;
    void Draw(const engine::DrawContext& ctx) override {
        engine::Painter& p = ctx.painter();
        p.FillRect({0, 0, 200, 120}, engine::Color::FromBytes(10, 20, 30));
        x = x > 10 ? 0 : x + 1;                      // a screen that moves, so nothing is cached
        p.DrawTexture(*icon, {60 + x, 50, 16, 16});  // hidden
        p.FillRect({40 + x, 40, 20, 10}, engine::Color::FromBytes(0, 255, 0, 128));  // hidden
        p.DrawTexture(*icon, {20 + x, 40, 16, 16});  // half out of the panel
        if (shown) p.FillRect({30, 30, 140, 60}, engine::Color::FromBytes(0, 0, 255));
    }
};

TEST(PainterCacheTest, DrawsHiddenWholeUnderAnOpaquePanelAreLeftOut) {
    RenderTestWorld w(200, 120);
    engine::GameObject::Create("MainCamera").AddComponent<engine::Camera>();
    auto* panel = &engine::GameObject::Create("Panel").AddComponent<Panel>();
    std::shared_ptr<Texture> f;
    for (int i = 0; i < 4; ++i) {
        f = w.Frame();
        EXPECT_EQ(w.render().painter()->hiddenDraws(), 2U);
        EXPECT_TRUE(Near(f->GetPixel(68, 58), kBlue, 0));
        EXPECT_TRUE(Near(f->GetPixel(45, 45), kBlue, 0));
        EXPECT_FALSE(Near(f->GetPixel(25, 45), {10, 20, 30, 255}, 2)) << "what reaches out shows";
    }
    panel->shown = false;
    f = w.Frame();
    EXPECT_EQ(w.render().painter()->hiddenDraws(), 0U);
    EXPECT_FALSE(Near(f->GetPixel(static_cast<int>(60 + panel->x) + 4, 58), kBlue, 40));
    EXPECT_FALSE(Near(f->GetPixel(static_cast<int>(60 + panel->x) + 4, 58), {10, 20, 30, 255}, 2));
}

}  // namespace

// Cost of an offscreen frame of a play-scene-sized load at 1280x720 (200 world sprites, 40 UI
// widgets, 10 text labels) through the engine, against drawing the same textures at the same
// places with raw SDL calls on the same renderer, each picture scaled beforehand to its drawn
// size as the engine keeps it. Prints the ratio at the end and writes a
// screenshot of the scene (to $ARROW_BENCH_SCREENSHOT, default render_bench.png in the temp
// folder).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "bench/support/BenchWorld.h"
#include "bench/support/RatioReporter.h"
#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec3;

// These sizes feed the engine's window, the canvas reference resolution and the y flip in Record,
// so the recorded rectangles line up with the engine's only while all three agree.
constexpr int kWidth = 1280, kHeight = 720;
constexpr int kSprites = 200, kWidgets = 40, kLabels = 10;

// A round, shaded picture with soft transparent edges, like most game art.
std::shared_ptr<engine::Texture> Picture(int w, int h, engine::Color32 tint) {
    auto t = std::make_shared<engine::Texture>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixel centres are mapped to -1..1 on both axes, so the circle keeps its proportions
            // at any size. In a 64 pixel wide picture, x = 0 gives 0.5 / 64 * 2 - 1, about -0.98.
            float dx = (static_cast<float>(x) + 0.5F) / static_cast<float>(w) * 2 - 1;
            float dy = (static_cast<float>(y) + 0.5F) / static_cast<float>(h) * 2 - 1;
            float d = std::sqrt(dx * dx + dy * dy);
            // Alpha is full up to d = 0.75 and falls to zero at d = 1; the clamp keeps the
            // corners, where d exceeds 1, at zero. At d = 0.875 the factor is 0.5, stored as 127.
            auto a = static_cast<uint8_t>(std::clamp((1.0F - d) * 4.0F, 0.0F, 1.0F) * 255);
            auto shade = [&](uint8_t c) {
                // Brightness runs from about 1.0 in the first row (dy near -1) down to about 0.6
                // in the last (dy near 1).
                return static_cast<uint8_t>(static_cast<float>(c) * (0.6F + 0.4F * (1 - dy) / 2));
            };
            t->SetPixel(x, y, {shade(tint.r), shade(tint.g), shade(tint.b), a});
        }
    return t;
}

// One textured rectangle in window pixels, with dst measured from the top left. The texture
// pointer does not own its picture and also serves as the key into Scene::sdl, so the picture has
// to outlive the record.
struct Draw {
    const engine::Texture* texture;
    SDL_FRect dst;
    double angle;
    SDL_Texture* raw = nullptr;  // what the raw loop draws: the picture at its drawn size
};

// Holds one scene in two forms: live engine objects, which Step draws, and a flat list of SDL
// draws, which RawFrame replays on the same renderer. Build makes the objects, two frames are
// stepped, and then Record reads positions, corners and pictures back from them. The list is a
// snapshot, so moving or adding an object after construction would make the two benchmarks draw
// different things.
struct Scene : benchsupport::BenchWorld {
    engine::RenderSystem* render = nullptr;
    std::vector<std::shared_ptr<engine::Texture>> textures;
    std::vector<Draw> draws;  // what the raw loop draws, in the engine's order
    std::map<const engine::Texture*, SDL_Texture*> sdl;
    // Keyed by source texture and whole-pixel size, so draws that agree on both share one scaled
    // copy. Originals used unscaled are not entered here, which keeps the destructor from
    // destroying a texture twice.
    std::map<std::tuple<SDL_Texture*, int, int>, SDL_Texture*> scaled;
    // Keeps the rasterized labels alive, since their draws hold only raw pointers to them.
    std::vector<std::shared_ptr<engine::Texture>> textPictures;

    Scene()
        : BenchWorld([](engine::EngineConfig& c) {
              c.assetsDir = ARROW_SOURCE_ASSETS_DIR;  // the labels' font
              c.screenWidth = kWidth;
              c.screenHeight = kHeight;
          }) {
        render = &engine->AddSubsystem(std::make_unique<engine::RenderSystem>(*engine));
        engine->AddSubsystem(std::make_unique<engine::UISystem>(*engine));
        Build();
        engine->Step(1.0 / 60.0);
        engine->Step(1.0 / 60.0);
        Record();
    }
    // The raw textures go before the engine (and its renderer) does.
    ~Scene() {
        for (auto& [t, s] : sdl)
            SDL_DestroyTexture(s);
        for (auto& [key, s] : scaled)
            SDL_DestroyTexture(s);
    }

    void Build() {
        const engine::Color32 tints[] = {{220, 60, 40, 255},
                                         {60, 180, 70, 255},
                                         {50, 90, 210, 255},
                                         {230, 200, 60, 255},
                                         {160, 80, 200, 255}};
        const int sizes[] = {64, 96, 128, 160, 200};
        for (int i = 0; i < 5; ++i)
            textures.push_back(Picture(sizes[i], sizes[i], tints[i]));

        auto& camGo = engine::GameObject::Create("MainCamera");
        auto& cam = camGo.AddComponent<engine::Camera>();
        cam.transform().SetPosition({0, 0, -10});
        cam.SetBackgroundColor(engine::Color::FromBytes(120, 170, 220));

        // A fixed seed repeats the same layout on each run with the same C library. Each sprite
        // takes x, y and z from the sequence in that order, so an extra rand call would move
        // everything after it.
        std::srand(7);
        for (int i = 0; i < kSprites; ++i) {
            auto& go = engine::GameObject::Create("Sprite");
            // Gives x from -10 to 9.99; the next two lines give y from -5.5 to 5.49 and z from 0
            // to 4.99.
            float x = static_cast<float>(std::rand() % 2000) / 100.0F - 10.0F;
            float y = static_cast<float>(std::rand() % 1100) / 100.0F - 5.5F;
            float z = static_cast<float>(std::rand() % 500) / 100.0F;
            go.transform().SetPosition({x, y, z});
            // Every fifth sprite gets a rotation, and these all use texture 0. Sprite 55 gets 385
            // % 360 = 25 degrees; sprite 0 gets 0, which leaves 39 that are really turned.
            if (i % 5 == 0) go.transform().SetEulerAngles({0, 0, static_cast<float>(i * 7 % 360)});
            auto& r = go.AddComponent<engine::SpriteRenderer>();
            r.SetSprite(engine::Sprite::Create(textures[static_cast<size_t>(i % 5)], 100));
        }

        engine::RectTransform& canvas = engine::RectTransform::Create("Canvas");
        canvas.gameObject().AddComponent<engine::Canvas>();
        // With the reference equal to the window, canvas units match pixels; Record relies on this
        // when it passes the labels' font size and width unscaled.
        canvas.gameObject().AddComponent<engine::CanvasScaler>().SetReferenceResolution(
            {kWidth, kHeight});
        for (int i = 0; i < kWidgets; ++i) {
            engine::RectTransform& rt = engine::RectTransform::Create("Widget", &canvas);
            rt.SetSizeDelta({120, 60});
            // Steps of 125 by 70 around 120 by 60 widgets leave gaps of 5 and 10, so widgets do
            // not overlap each other. Widget 23 lands in row 2, column 3, at (-185, -160).
            const int row = i / 10, column = i % 10;  // ten to a row
            rt.SetAnchoredPosition(
                {static_cast<float>(-560 + column * 125), static_cast<float>(-300 + row * 70)});
            auto& img = rt.gameObject().AddComponent<engine::Image>();
            img.SetSprite(engine::Sprite::Create(textures[static_cast<size_t>(i % 3)], 100));
        }
        for (int i = 0; i < kLabels; ++i) {
            engine::RectTransform& rt = engine::RectTransform::Create("Label", &canvas);
            rt.SetSizeDelta({240, 40});
            const int row = i / 5, column = i % 5;  // five to a row
            rt.SetAnchoredPosition(
                {static_cast<float>(-500 + column * 250), static_cast<float>(250 + row * 50)});
            auto& text = rt.gameObject().AddComponent<engine::Text>();
            text.SetText("Level " + std::to_string(i + 1) + "  28 m");
            text.SetFontSize(24);
        }
    }

    // The draws of one frame as the engine makes them, for the raw loop to repeat.
    void Record() {
        engine::Camera* cam = engine::Camera::main();
        std::vector<std::pair<float, engine::SpriteRenderer*>> sprites;
        for (auto* r : engine->FindObjectsOfType<engine::SpriteRenderer>())
            sprites.emplace_back(cam->WorldToScreenPoint(r->transform().position()).z, r);
        // Farthest first, so nearer sprites are painted over those behind them. The stable sort
        // leaves sprites of equal depth in the order they were found.
        std::stable_sort(sprites.begin(), sprites.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (auto& [depth, r] : sprites) {
            Vec3 c = cam->WorldToScreenPoint(r->transform().position());
            // Only the width is used, for both sides of the rectangle, which holds because the
            // pictures are square. A non-square sprite would need its height worked out
            // separately.
            float size = r->sprite()->size().x * cam->PixelsPerUnitAt(depth);
            draws.push_back({r->sprite()->texture().get(),
                             {c.x - size / 2, c.y - size / 2, size, size},
                             -r->transform().eulerAngles().z});
        }
        for (auto* img : engine->FindObjectsOfType<engine::Image>()) {
            auto corners = img->rectTransform()->GetWorldCorners();
            // Corners 0, 1 and 2 are used as bottom left, top left and top right, with y pointing
            // up. SDL's y points down, so a top edge at 90 becomes 720 - 90 = 630.
            draws.push_back({img->sprite()->texture().get(),
                             {corners[1].x, kHeight - corners[1].y, corners[2].x - corners[1].x,
                              corners[1].y - corners[0].y},
                             0});
        }
        engine::FontLibrary& fonts = render->fonts();
        for (auto* text : engine->FindObjectsOfType<engine::Text>()) {
            // The 24 and 240 repeat the font size and label width set in Build and must change
            // together with them.
            auto pic = fonts.Rasterize(text->text(), 24, false, 240, engine::TextAnchor::UpperLeft);
            auto corners = text->rectTransform()->GetWorldCorners();
            draws.push_back({pic.get(),
                             {std::round(corners[1].x), std::round(kHeight - corners[1].y),
                              static_cast<float>(pic->width()), static_cast<float>(pic->height())},
                             0});
            textPictures.push_back(std::move(pic));
        }
        // The same device textures the engine makes: the output's pixel format, linear filter.
        SDL_Renderer* r = render->window()->renderer();
        for (const Draw& d : draws) {
            // Sprites and widgets share a handful of pictures, so each is converted and uploaded
            // once.
            if (sdl.count(d.texture)) continue;
            const int w = d.texture->width(), h = d.texture->height();
            std::vector<uint8_t> argb(d.texture->pixels().size());
            SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, d.texture->pixels().data(), w * 4,
                              SDL_PIXELFORMAT_ARGB8888, argb.data(), w * 4);
            SDL_Texture* t =
                SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
            SDL_UpdateTexture(t, nullptr, argb.data(), w * 4);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
            sdl[d.texture] = t;
        }
        // Each picture scaled once to the whole-pixel size it is drawn at, as the engine keeps
        // them: a stretch every frame would cost the baseline the whole source each time.
        for (Draw& d : draws) {
            SDL_Texture* original = sdl[d.texture];
            // The fraction is dropped, so a width of 87.9 makes an 87 pixel copy, while RawFrame
            // still draws into the fractional rectangle.
            const int w = static_cast<int>(d.dst.w), h = static_cast<int>(d.dst.h);
            if (w <= 0 || h <= 0 || (w == d.texture->width() && h == d.texture->height())) {
                d.raw = original;
                continue;
            }
            // A reference into the map: a new key yields null, and assigning t below fills the
            // slot.
            SDL_Texture*& t = scaled[{original, w, h}];
            if (!t) {
                // Target access is required for rendering into the texture.
                t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
                SDL_SetRenderTarget(r, t);
                // Blending is off for this copy so colour and alpha are written as they are. With
                // it on, the picture would mix with the new texture's undefined contents. It is
                // restored afterwards because other draws may use the original directly.
                SDL_SetTextureBlendMode(original, SDL_BLENDMODE_NONE);
                SDL_RenderCopy(r, original, nullptr, nullptr);
                SDL_SetTextureBlendMode(original, SDL_BLENDMODE_BLEND);
                // Without this reset, later drawing would keep going into the scaled texture
                // instead of the renderer's default target.
                SDL_SetRenderTarget(r, nullptr);
                SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
            }
            d.raw = t;
        }
    }

    void RawFrame() {
        SDL_Renderer* r = render->window()->renderer();
        // The same colour as the camera's background in Build; change both together.
        SDL_SetRenderDrawColor(r, 120, 170, 220, 255);
        SDL_RenderClear(r);
        for (const Draw& d : draws) {
            SDL_Texture* t = d.raw;
            // Unrotated pictures take the plain copy. The null centre in the other call makes SDL
            // turn the picture around the middle of dst.
            if (d.angle == 0)
                SDL_RenderCopyF(r, t, nullptr, &d.dst);
            else
                SDL_RenderCopyExF(r, t, nullptr, &d.dst, d.angle, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderPresent(r);
    }
};

// Built on the first call and shared by both benchmarks, so neither repeated benchmark runs nor
// the timed loops pay for setup. It is destroyed after main returns.
Scene& TheScene() {
    static Scene scene;
    return scene;
}

void BM_EngineFrame(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state)
        s.engine->Step(1.0 / 60.0);
    state.counters["sprites"] = kSprites;
    state.counters["drawn"] = s.render->renderersDrawn();
}

void BM_RawSdlFrame(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state)
        s.RawFrame();
    state.counters["draws"] = static_cast<double>(s.draws.size());
}

BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSdlFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    {
        const char* env = std::getenv("ARROW_BENCH_SCREENSHOT");
        // An unset or empty variable falls back to the temp folder.
        fs::path shot =
            env && *env ? fs::path(env) : fs::temp_directory_path() / "render_bench.png";
        // This first use of the scene builds it, before any benchmark runs.
        if (TheScene().render->RenderFrameToPNG(shot))
            std::printf("scene screenshot: %s\n", shot.c_str());
    }
    benchsupport::RatioReporter reporter(
        {{"engine frame / raw SDL frame (200 sprites, 40 widgets, 10 labels)", "BM_EngineFrame",
          "BM_RawSdlFrame"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

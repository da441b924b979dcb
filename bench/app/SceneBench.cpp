// Whole frames of the game's own scenes (the menu after its intro, the play scene after its
// camera glide) at 1280x720 offscreen, through the engine:
//   - drawn: the full frame, drawing included;
//   - null renderer: the same frame with drawing switched off (the engine's own share);
//   - raw SDL: the draws of one engine frame replayed with plain SDL calls on the same renderer,
//     with every picture scaled beforehand to the size it is drawn at. This is the fair floor:
//     the same pixels put on the screen by the cheapest means the software renderer has.
// Prints the ratios at the end.
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "app/Registration.h"
#include "app/Runtime.h"
#include "bench/support/BenchWorld.h"
#include "bench/support/RatioReporter.h"
#include "engine/Engine.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderSystem.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
using Record = engine::Painter::DrawRecord;

// Clamps before the cast, since a float outside the range of Uint8 has no defined conversion, and
// adds 0.5 to round: 0.5 becomes 127.5 + 0.5 = 128, and 1.0 becomes 255.5, cut to 255.
SDL_Color Sdl(engine::Color c) {
    auto b = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0F, 1.0F) * 255.0F + 0.5F); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// One world shared by all the benchmarks here. records, vertices and scaled describe the same
// recorded frame and are refilled together by Enter, so none of them may be changed alone.
struct Game : benchsupport::BenchWorld {
    engine::RenderSystem* render = nullptr;
    // -1 until the first Enter, which is how it knows that the menu still has to be loaded.
    int scene = -1;
    // The replay draws with the texture pointers in these records, so they are usable only while
    // those textures are alive.
    std::vector<Record> records;
    std::vector<std::vector<SDL_Vertex>> vertices;  // per record, for the triangle lists
    // Keyed by source texture, source rectangle (x, y, w, h) and drawn size in whole pixels. The
    // textures stored as values are owned here and freed by ReleaseRaw.
    std::map<std::tuple<SDL_Texture*, int, int, int, int, int, int>, SDL_Texture*> scaled;

    Game()
        : BenchWorld([](engine::EngineConfig& c) {
              c.assetsDir = ARROW_SOURCE_ASSETS_DIR;
              c.screenWidth = 1280;
              c.screenHeight = 720;
          }) {
        app::RegisterTypes();
        app::InstallSubsystems(*engine);
        app::RegisterScenes(*engine);
        render = engine->subsystem<engine::RenderSystem>();
    }
    // Runs before the BenchWorld base is destroyed, so the renderer that made the scaled textures
    // still exists when they are freed.
    ~Game() { ReleaseRaw(); }

    void ReleaseRaw() {
        for (auto& [key, t] : scaled)
            SDL_DestroyTexture(t);
        scaled.clear();
    }

    // Plays into `index` (the menu first, as the game starts) and records one steady frame.
    void Enter(int index) {
        // The benchmark library may call one benchmark function several times while it settles on
        // an iteration count; only the first call for a scene pays for loading and recording.
        if (scene == index) return;
        if (scene < 0) {
            engine->LoadSceneImmediate(0);
            engine->Advance(6.0, kFrame);  // past the intro
        }
        if (index != 0) {
            engine->LoadScene(index);
            engine->Advance(4.0, kFrame);  // past the camera's glide
        }
        scene = index;
        engine->Advance(0.5, kFrame);
        records.clear();
        // Attached for exactly one Step, so records holds a single frame; left on, the timed
        // frames would be recorded too.
        render->painter()->SetRecorder(&records);
        engine->Step(kFrame);
        render->painter()->SetRecorder(nullptr);
        PrepareRaw();
    }

    // Each picture scaled once to each size it is drawn at, with SDL's own linear stretch.
    void PrepareRaw() {
        ReleaseRaw();
        SDL_Renderer* r = render->window()->renderer();
        // One list per record, empty for those that aren't triangles, so that RawFrame can use the
        // same index for both.
        vertices.assign(records.size(), {});
        for (size_t i = 0; i < records.size(); ++i) {
            const Record& d = records[i];
            if (d.kind == Record::Kind::Triangles) {
                // Converted here so that the replay's timing holds only SDL calls on ready
                // vertices.
                for (const auto& v : d.vertices) {
                    vertices[i].push_back(
                        {{v.position.x, v.position.y}, Sdl(v.color), {v.uv.x, v.uv.y}});
                }
                continue;
            }
            if (d.kind != Record::Kind::Copy) continue;
            const SDL_Rect src{static_cast<int>(d.source.x), static_cast<int>(d.source.y),
                               static_cast<int>(d.source.width), static_cast<int>(d.source.height)};
            // Cut to whole pixels exactly as RawFrame does, or its lookup would miss. A picture
            // drawn 100.7 wide gets a copy 100 wide, while the replay still draws it to 100.7.
            const int w = static_cast<int>(d.screen.width), h = static_cast<int>(d.screen.height);
            auto key = std::make_tuple(d.texture, src.x, src.y, src.w, src.h, w, h);
            // Nothing to make when the copy exists, the size is unchanged or the picture covers no
            // whole pixel. A 64x64 picture drawn ten times at 32x32 gets one copy.
            if (scaled.count(key) || (w == src.w && h == src.h) || w <= 0 || h <= 0) continue;
            Uint32 format = 0;
            SDL_QueryTexture(d.texture, &format, nullptr, nullptr, nullptr);
            SDL_Texture* t = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_TARGET, w, h);
            SDL_SetRenderTarget(r, t);
            // Without blending, colour and alpha are written as they are instead of being mixed
            // with the new target's undefined contents. The tint is reset as well, so none left by
            // an earlier draw is baked in; RawFrame applies each record's own.
            SDL_SetTextureBlendMode(d.texture, SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(d.texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(d.texture, 255);
            SDL_RenderCopy(r, d.texture, &src, nullptr);
            // The source goes back to blending, as it is still drawn directly wherever no scaled
            // copy is used.
            SDL_SetTextureBlendMode(d.texture, SDL_BLENDMODE_BLEND);
            SDL_SetRenderTarget(r, nullptr);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
            scaled[key] = t;
        }
    }

    // Replays the records in their recorded order, because later draws cover earlier ones. The
    // engine is not stepped, so every call draws the same picture.
    void RawFrame() {
        SDL_Renderer* r = render->window()->renderer();
        for (size_t i = 0; i < records.size(); ++i) {
            const Record& d = records[i];
            const SDL_Color c = Sdl(d.color);
            switch (d.kind) {
                case Record::Kind::Clear:
                    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
                    SDL_RenderClear(r);
                    break;
                case Record::Kind::Fill: {
                    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
                    const SDL_FRect f{d.screen.x, d.screen.y, d.screen.width, d.screen.height};
                    SDL_RenderFillRectF(r, &f);
                    break;
                }
                case Record::Kind::Copy: {
                    SDL_Rect src{static_cast<int>(d.source.x), static_cast<int>(d.source.y),
                                 static_cast<int>(d.source.width),
                                 static_cast<int>(d.source.height)};
                    const int w = static_cast<int>(d.screen.width);
                    const int h = static_cast<int>(d.screen.height);
                    SDL_Texture* t = d.texture;
                    auto it =
                        scaled.find(std::make_tuple(d.texture, src.x, src.y, src.w, src.h, w, h));
                    // A scaled copy holds just the cut-out part, so the source rectangle becomes
                    // the whole copy. Without one, the original texture and rectangle are used.
                    if (it != scaled.end()) {
                        t = it->second;
                        src = {0, 0, w, h};
                    }
                    // Set for every copy, since records can share a texture and would otherwise
                    // inherit the previous tint.
                    SDL_SetTextureColorMod(t, c.r, c.g, c.b);
                    SDL_SetTextureAlphaMod(t, c.a);
                    const SDL_FRect dst{d.screen.x, d.screen.y, d.screen.width, d.screen.height};
                    // The plain call serves upright pictures; the other one turns about the centre
                    // of dst, which is what the null centre means.
                    if (d.angle == 0 && !d.mirrored)
                        SDL_RenderCopyF(r, t, &src, &dst);
                    else
                        SDL_RenderCopyExF(r, t, &src, &dst, d.angle, nullptr,
                                          d.mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
                    break;
                }
                case Record::Kind::Triangles:
                    // Triangles may have no texture. When they do, the tint is cleared because
                    // their colour is already in the vertices and an earlier copy may have left
                    // its own.
                    if (d.texture) {
                        SDL_SetTextureColorMod(d.texture, 255, 255, 255);
                        SDL_SetTextureAlphaMod(d.texture, 255);
                    }
                    SDL_RenderGeometry(r, d.texture, vertices[i].data(),
                                       static_cast<int>(vertices[i].size()), d.indices.data(),
                                       static_cast<int>(d.indices.size()));
                    break;
            }
        }
        // Belongs to the timed work: SDL may queue draw calls and carry them out only here.
        SDL_RenderPresent(r);
    }
};

// Built on first use, inside a benchmark but ahead of its timed loop. Returned by reference so
// that main can destroy it.
std::unique_ptr<Game>& TheGame() {
    static std::unique_ptr<Game> game;
    if (!game) game = std::make_unique<Game>();
    return game;
}

// Enter runs before the loop and stays out of the timing. With draw false, the same Step runs with
// drawing on demand.
void EngineFrame(benchmark::State& state, int scene, bool draw) {
    Game& g = *TheGame();
    g.Enter(scene);
    g.render->SetDrawOnDemand(!draw);
    for (auto _ : state)
        g.engine->Step(kFrame);
    // The game is shared, so full drawing must be back before another benchmark, or an Enter that
    // records a frame, uses it.
    g.render->SetDrawOnDemand(false);
    // Counts the draws of the recorded frame, also when this run draws nothing.
    state.counters["draws"] = static_cast<double>(g.records.size());
}

void RawFrame(benchmark::State& state, int scene) {
    Game& g = *TheGame();
    g.Enter(scene);
    for (auto _ : state)
        g.RawFrame();
    state.counters["draws"] = static_cast<double>(g.records.size());
}

void BM_MenuFrame(benchmark::State& s) {
    EngineFrame(s, 0, true);
}
void BM_MenuFrameNullRenderer(benchmark::State& s) {
    EngineFrame(s, 0, false);
}
void BM_MenuRawSdl(benchmark::State& s) {
    RawFrame(s, 0);
}
void BM_PlayFrame(benchmark::State& s) {
    EngineFrame(s, 1, true);
}
void BM_PlayFrameNullRenderer(benchmark::State& s) {
    EngineFrame(s, 1, false);
}
void BM_PlayRawSdl(benchmark::State& s) {
    RawFrame(s, 1);
}
// Benchmarks run in the order they are registered, so the three menu ones share a single Enter(0)
// before the first play one moves the game on. Keep the two groups in this order.
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuFrameNullRenderer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuRawSdl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayFrameNullRenderer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayRawSdl)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Each row is a label, the benchmark measured and the one it is divided by. The names must
    // match the registered functions: 6 ms against 3 ms gives a ratio of 2.
    int rc = benchsupport::RunWithRatios(
        argc, argv,
        {{"menu frame / raw SDL with pre-scaled art", "BM_MenuFrame", "BM_MenuRawSdl"},
         {"menu frame, null renderer / raw SDL", "BM_MenuFrameNullRenderer", "BM_MenuRawSdl"},
         {"play frame / raw SDL with pre-scaled art", "BM_PlayFrame", "BM_PlayRawSdl"},
         {"play frame, null renderer / raw SDL", "BM_PlayFrameNullRenderer", "BM_PlayRawSdl"}});
    TheGame().reset();  // before the statics the engine's libraries keep
    return rc;
}

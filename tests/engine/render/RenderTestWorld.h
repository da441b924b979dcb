// A test engine with the render system on an offscreen target of a chosen size, and helpers to
// make solid-colour textures and read pixels of a rendered frame.
#pragma once

#include <memory>

#include "engine/render/Painter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "tests/support/TestWorld.h"

namespace rendertest {

class RenderTestWorld {
  public:
    RenderTestWorld(int width, int height)
        : world_([width, height](engine::EngineConfig& c) {
              c.screenWidth = width;
              c.screenHeight = height;
          }) {
        render_ = &world_->AddSubsystem(std::make_unique<engine::RenderSystem>(world_.engine()));
    }

    engine::Engine& engine() { return world_.engine(); }
    engine::Engine* operator->() { return &world_.engine(); }
    testsupport::TestWorld& world() { return world_; }
    engine::RenderSystem& render() { return *render_; }

    // Runs one frame of `dt` and returns what it presented.
    std::shared_ptr<engine::Texture> Frame(double dt = 1.0 / 60.0) {
        render_->RequestCapture();
        world_->Step(dt);
        return render_->lastCapture();
    }

  private:
    testsupport::TestWorld world_;
    engine::RenderSystem* render_ = nullptr;
};

inline std::shared_ptr<engine::Texture> Solid(engine::Color32 c, int w = 4, int h = 4) {
    return std::make_shared<engine::Texture>(w, h, c);
}

inline constexpr engine::Color32 kRed{255, 0, 0, 255};
inline constexpr engine::Color32 kGreen{0, 255, 0, 255};
inline constexpr engine::Color32 kBlue{0, 0, 255, 255};
inline constexpr engine::Color32 kYellow{255, 255, 0, 255};
inline constexpr engine::Color32 kBlack{0, 0, 0, 255};
inline constexpr engine::Color32 kWhite{255, 255, 255, 255};

// Channels within `tolerance` of each other (alpha ignored: frames are opaque).
inline bool Near(engine::Color32 a, engine::Color32 b, int tolerance = 8) {
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance;
}

// Length of the run of pixels of colour `c` on row `y`.
inline int RunLength(const engine::Texture& t, int y, engine::Color32 c) {
    int n = 0;
    for (int x = 0; x < t.width(); ++x)
        if (Near(t.GetPixel(x, y), c)) ++n;
    return n;
}

}  // namespace rendertest

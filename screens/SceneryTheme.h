// The scenery of the level being played: levels come in bands (meadow, autumn forest, desert at
// dusk, snow at night), each with its own sky, hills, ground, soil and decorations. Only pictures
// and colours change; every object keeps its place, size and collider.
//
// On its first frame the theme finds the renderers showing a band picture (under its own object
// and under the backdrop) and shows the band of the current level at once. When the level moves
// into another band, the scenery dims, the pictures swap in ApplyBand (the one place they change,
// counted by revision()) and the light comes back, over kTransitionSeconds of real time.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace engine {
class ShapeRenderer;
class SpriteRenderer;
}  // namespace engine

class SceneryTheme : public engine::Behaviour {
  public:
    struct Band {
        std::string_view name;     // suffix of its pictures ("" for the first band)
        std::string_view title;    // for people
        int firstLevel;            // shown level (1-based) where it begins
        engine::Color background;  // the camera's clear colour, behind the sky
        engine::Color soil;        // the deep earth below the soil tiles
    };
    static constexpr int kBandCount = 4;
    static constexpr float kTransitionSeconds = 0.8F;
    static constexpr float kDimmest = 0.45F;  // light at the middle of a transition

    static const std::array<Band, kBandCount>& Bands();
    // The band of a shown (1-based) level; levels below 1 count as 1.
    static int BandForLevel(int shownLevel);
    // Pictures that change with the band ("Sprites/sky", ...), as the first band names them.
    static const std::vector<std::string_view>& BandPictures();
    // `base` (one of BandPictures()) as band `band` draws it ("Sprites/sky_autumn").
    static std::string PictureFor(std::string_view base, int band);

    engine::Ref<engine::Transform> backdrop;  // scene value: the far layers under the camera
    engine::Ref<engine::Transform> camera;    // scene value: its clear colour follows the band

    // The band shown now (-1 before the first frame).
    int band() const { return band_; }
    // The band the current level asks for.
    static int WantedBand();
    bool transitioning() const { return transition_ >= 0; }
    // 1 in full light; lower while a transition dims the scenery.
    float light() const { return light_; }
    // Counts picture swaps: a cache of the scenery is stale once it changes.
    uint64_t revision() const { return revision_; }

    // Shows band `band` now, without a transition.
    void ApplyBand(int band);

    void Start() override;
    void Update() override;

    static void Describe();

  private:
    struct Slot {
        engine::Ref<engine::SpriteRenderer> renderer;
        int picture = 0;  // index into BandPictures()
    };
    void Collect(engine::Transform& root);
    void SetLight(float light);

    std::vector<Slot> slots_;
    engine::Ref<engine::ShapeRenderer> soil_;
    int band_ = -1;
    int target_ = -1;
    float transition_ = -1;  // real seconds into the transition; negative when none runs
    float light_ = 1;
    uint64_t revision_ = 0;
};

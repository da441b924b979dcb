/*
 * Swaps a fixed set of sprites and two colours according to the level. Start records in slots_
 * which renderers show which picture, and ApplyBand and SetLight then work from those slots, so a
 * renderer added later keeps its look. Update runs the transition on a timer, calling SetLight
 * each frame and ApplyBand at the middle. The band shown and the light last set are kept, so
 * either can change without the other.
 */
#include "screens/SceneryTheme.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameMgr.h"

const std::array<SceneryTheme::Band, SceneryTheme::kBandCount>& SceneryTheme::Bands() {
    using engine::Color;
    // The index is the band's number, and firstLevel must rise from entry to entry for
    // BandForLevel to work.
    static const std::array<Band, kBandCount> bands = {{
        {"", "Meadow", 1, Color::FromBytes(0x9b, 0xd5, 0xf2), Color::FromBytes(0x7e, 0x52, 0x30)},
        {"autumn", "Autumn forest", 9, Color::FromBytes(0xf2, 0xd9, 0xb8),
         Color::FromBytes(0x6e, 0x45, 0x27)},
        {"dusk", "Desert at dusk", 17, Color::FromBytes(0xf6, 0xa0, 0x70),
         Color::FromBytes(0x93, 0x5c, 0x30)},
        {"snow", "Snow at night", 25, Color::FromBytes(0x1c, 0x2a, 0x58),
         Color::FromBytes(0x40, 0x34, 0x3b)},
    }};
    return bands;
}

int SceneryTheme::BandForLevel(int shownLevel) {
    int band = 0;
    // The last band whose first level is reached wins: level 16 passes 1 and 9 but not 17, which
    // gives band 1.
    for (int k = 0; k < kBandCount; ++k)
        if (shownLevel >= Bands()[static_cast<size_t>(k)].firstLevel) band = k;
    return band;
}

const std::vector<std::string_view>& SceneryTheme::BandPictures() {
    static const std::vector<std::string_view> pictures = {
        "Sprites/sky",        "Sprites/hills", "Sprites/ground", "Sprites/soil",
        "Sprites/tree_decor", "Sprites/bush",  "Sprites/flowers"};
    return pictures;
}

std::string SceneryTheme::PictureFor(std::string_view base, int band) {
    std::string path(base);
    // Band 2 turns "Sprites/sky" into "Sprites/sky_dusk"; band 0 and numbers out of range return
    // the base name unchanged.
    if (band > 0 && band < kBandCount) {
        path += '_';
        path += Bands()[static_cast<size_t>(band)].name;
    }
    return path;
}

int SceneryTheme::WantedBand() {
    GameMgr* mgr = GameMgr::Instance();
    // The bands count levels from 1, hence the added one: currentLevel 8 is shown level 9, where
    // autumn begins. Without a game manager the first level's band is used.
    return BandForLevel(mgr ? mgr->currentLevel + 1 : 1);
}

void SceneryTheme::Collect(engine::Transform& root) {
    const auto& pictures = BandPictures();
    std::vector<std::shared_ptr<engine::Sprite>> first;
    first.reserve(pictures.size());
    for (std::string_view p : pictures)
        first.push_back(engine::LoadResource<engine::Sprite>(p));
    auto visit = [&](auto& self, engine::Transform& t) -> void {
        // An empty renderer is passed over, or it would match a picture that failed to load, which
        // is null in `first` too.
        if (auto* r = t.gameObject().GetComponent<engine::SpriteRenderer>(); r && r->sprite()) {
            // Matched by pointer: the renderer must hold the very sprite object that LoadResource
            // returned.
            auto it = std::find(first.begin(), first.end(), r->sprite());
            if (it != first.end())
                slots_.push_back(
                    {engine::Ref<engine::SpriteRenderer>(r), static_cast<int>(it - first.begin())});
        }
        for (int k = 0; k < t.childCount(); ++k)
            self(self, *t.GetChild(k));
    };
    visit(visit, root);
}

void SceneryTheme::Start() {
    // Must come before ApplyBand, since the search knows only the first band's sprites and would
    // miss renderers already switched to another band.
    Collect(transform());
    if (backdrop) Collect(*backdrop);
    if (auto* soil = transform().Find("Soil"))
        soil_ = engine::Ref<engine::ShapeRenderer>(
            soil->gameObject().GetComponent<engine::ShapeRenderer>());
    ApplyBand(WantedBand());
}

void SceneryTheme::ApplyBand(int band) {
    band = std::clamp(band, 0, kBandCount - 1);
    const auto& pictures = BandPictures();
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    sprites.reserve(pictures.size());
    for (std::string_view p : pictures) {
        auto s = engine::LoadResource<engine::Sprite>(PictureFor(p, band));
        // A missing picture keeps the one shown rather than leaving a hole.
        if (!s) engine::Log::Warning("SceneryTheme: no picture " + PictureFor(p, band));
        sprites.push_back(std::move(s));
    }
    for (auto& slot : slots_)
        if (slot.renderer && sprites[static_cast<size_t>(slot.picture)])
            slot.renderer->SetSprite(sprites[static_cast<size_t>(slot.picture)]);
    band_ = band;
    ++revision_;
    // Gives the soil and the camera the new band's colours at the present light.
    SetLight(light_);
}

void SceneryTheme::SetLight(float light) {
    light_ = light;
    const engine::Color tint{light, light, light, 1};
    for (auto& slot : slots_)
        if (slot.renderer) slot.renderer->SetColor(tint);
    if (band_ < 0) return;
    const Band& b = Bands()[static_cast<size_t>(band_)];
    if (soil_) soil_->SetColor(b.soil * tint);
    if (camera)
        if (auto* cam = camera->gameObject().GetComponent<engine::Camera>())
            cam->SetBackgroundColor(b.background * tint);
}

void SceneryTheme::Update() {
    if (band_ < 0) return;
    if (transition_ < 0) {
        // The target is chosen only while no transition runs; a level change in the middle of one
        // is picked up after it ends.
        target_ = WantedBand();
        if (target_ == band_) return;
        transition_ = 0;
    } else {
        transition_ += engine::Time::unscaledDeltaTime();
    }
    const float half = kTransitionSeconds / 2;
    // The band test makes the swap happen once. A long frame that jumps from 0 past 0.8 seconds
    // still swaps here before the transition ends below.
    if (transition_ >= half && band_ != target_) ApplyBand(target_);
    if (transition_ >= kTransitionSeconds) {
        transition_ = -1;
        SetLight(1);
        return;
    }
    // Down to kDimmest at the middle and back, smoothly at both ends.
    const float s = std::sin(std::numbers::pi_v<float> * transition_ / kTransitionSeconds);
    // At 0.2 seconds s * s is 0.5 and the light 0.725; at 0.4 seconds it is 1 and the light 0.45.
    SetLight(1 - (1 - kDimmest) * s * s);
}

void SceneryTheme::Describe() {
    engine::Describe<SceneryTheme>("SceneryTheme")
        .Field("backdrop", &SceneryTheme::backdrop)
        .Field("camera", &SceneryTheme::camera);
}

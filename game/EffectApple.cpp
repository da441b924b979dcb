/*
 * Throws the pieces apart on Explode and lets Update count the time until they are put back. The
 * timer is zeroed once the effect is hidden, so a burst after that gets its full second.
 */
#include "game/EffectApple.h"

#include "engine/Fields.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "game/GameRandom.h"

void EffectApple::Awake() {
    pos.clear();
    // An empty slot still gets an entry, so that pos[k] belongs to rigs[k].
    for (const auto& piece : rigs)
        pos.push_back(piece ? piece->transform().localPosition() : engine::Vec3{});
}

void EffectApple::Explode(engine::Vec3 at) {
    transform().SetPosition(at);
    gameObject().SetActive(true);
    for (const auto& piece : rigs) {
        if (!piece) continue;
        float rx = GameRandom::Range(-1, 1);
        float ry = GameRandom::Range(-1, 1);
        // With foce 2, draws of 0.5 and -1 push with (1, -2).
        piece->AddForce(engine::Vec2{rx, ry} * foce, engine::ForceMode2D::Impulse);
    }
}

void EffectApple::Update() {
    timer += engine::Time::deltaTime();
    if (timer > kShowSeconds) {
        Restoration();
        gameObject().SetActive(false);
        timer = 0;
    }
}

void EffectApple::Restoration() {
    for (size_t k = 0; k < rigs.size() && k < pos.size(); ++k)
        if (rigs[k]) rigs[k]->transform().SetLocalPosition(pos[k]);
    gameObject().SetActive(false);
}

void EffectApple::Describe() {
    engine::Describe<EffectApple>("EffectApple")
        .Field("rigs", &EffectApple::rigs)
        .Field("foce", &EffectApple::foce);
}

// The archer's bow: turns the player's press and release (the flags `down` and `up`, written by
// the touch widget) into an aimed archer, a drawn string and a shot. While pressed the archer
// turns toward the pointer and the string is drawn over 0.5 s; on release the arrow is detached
// and kicked with an impulse of `foce` x draw. Also nocks fresh arrows and glides the archer rig
// between levels.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"

class EffectApple;

class BowAndArrow : public engine::Behaviour {
  public:
    static engine::Ref<BowAndArrow> Instance;

    // Scene values.
    engine::Ref<engine::GameObject> bowString;
    engine::Ref<engine::GameObject> bow;
    std::shared_ptr<engine::Template> arrowPrefab;
    engine::Ref<engine::GameObject> apple;
    engine::Ref<EffectApple> effect;
    std::shared_ptr<engine::AudioClip> stringPull, stringRelease, arrowSwoosh;
    float arrowStartX = 0;  // local x of a fresh arrow's origin on the bow
    float foce = 1;         // impulse of a full-draw shot, newton-seconds
    bool canPull = true;
    engine::Ref<engine::Transform> hand, body, head, left;
    engine::Ref<engine::Animator> ani;
    bool down = false, up = false;  // written by the touch widget

    // Internal state (public for tests and the bot, which only read it).
    engine::Ref<engine::GameObject> arrow;  // the arrow on the bow
    engine::Ray mouseRay1;
    engine::RaycastHit rayHit;
    bool stringPullSoundPlayed = false, stringReleaseSoundPlayed = false,
         arrowSwooshSoundPlayed = false;
    std::array<engine::Vec3, 3> bowStringPosition{};
    engine::Ref<engine::LineRenderer> bowStringLinerenderer;
    float length = 0;  // draw, 0..1
    bool arrowPrepared = false;
    engine::Vec3 stringPullout;
    static constexpr engine::Vec3 stringRestPosition{-0.44F, -0.06F, 0};
    bool AddFoce = false;
    engine::Vec3 oldBowStringPos, newBowStringPos, oldBowPos, newBowPos;
    engine::Ref<engine::AudioSource> playerAudioSource;
    // Arrows shot since the level began, in the order shot; they stay where they stuck until the
    // next level starts.
    std::vector<engine::Ref<engine::GameObject>> spentArrows;

    static constexpr float kMinAngle = -30;  // degrees below the horizontal
    static constexpr float kMaxAngle = 70;   // degrees above it
    static constexpr float kSpentFadeSeconds = 0.3F;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Nocks a fresh arrow (replacing one that was never shot) and re-arms the bow.
    void createArrow();
    void Move(engine::Vec3 pos);
    void prepareArrow();
    void shootArrow();
    void drawBowString();
    engine::Routine MoveIE(engine::Ref<engine::Transform> tra, engine::Vec3 pos);
    // A new level starts: the arrows of the level before fade out and are destroyed.
    void ClearSpentArrows();

    static void Describe();
};

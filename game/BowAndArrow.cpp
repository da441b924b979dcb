/*
 * Steps one shot at a time from Update: `canPull` arms the bow, `down` makes prepareArrow aim and
 * set `arrowPrepared`, and `up` then makes shootArrow let go and clear `canPull` until createArrow
 * runs again. The draw `length` ties the parts together: it rises while `AddFoce` is set, falls
 * otherwise, and drives the string's bend, the bow's slide and the impulse. Start has to run
 * before Update, since it records the rest and drawn positions that Update blends. Gliding the rig
 * and fading old arrows run as routines beside this loop.
 */
#include "game/BowAndArrow.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Time.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Input.h"
#include "engine/render/SpriteRenderer.h"
#include "game/CameraManager.h"
#include "game/EffectApple.h"
#include "game/GameMgr.h"
#include "game/RotateArrow.h"

using engine::Quat;
using engine::Vec3;

engine::Ref<BowAndArrow> BowAndArrow::Instance;

void BowAndArrow::Awake() {
    Instance = this;
    playerAudioSource = GetComponent<engine::AudioSource>();
}

void BowAndArrow::OnDestroy() {
    // Cleared only while it still points here, so another bow that has since registered itself is
    // kept.
    if (Instance.get() == this) Instance = nullptr;
}

void BowAndArrow::Start() {
    createArrow();
    bowStringLinerenderer = bowString->GetComponent<engine::LineRenderer>();
    engine::LineRenderer& line = *bowStringLinerenderer;
    line.SetPositionCount(3);
    line.SetStartWidth(0.05F);
    line.SetEndWidth(0.05F);
    // Points are local to the string object, so they follow it as it slides and turns.
    line.SetUseWorldSpace(false);
    // Top, middle and bottom of the string. drawBowString keeps the two ends and replaces the
    // middle with `stringPullout`.
    bowStringPosition = {Vec3{-0.44F, 1.43F, 0}, Vec3{-0.44F, -0.06F, 0}, Vec3{-0.43F, -1.32F, 0}};
    for (int k = 0; k < 3; ++k)
        line.SetPosition(k, bowStringPosition[static_cast<size_t>(k)]);
    stringPullout = stringRestPosition;
    oldBowStringPos = bowString->transform().localPosition();
    oldBowPos = bow->transform().localPosition();
    // Only x changes: at full draw both string and bow sit at local x 1.46.
    newBowStringPos = {1.46F, oldBowStringPos.y, oldBowStringPos.z};
    newBowPos = {1.46F, oldBowPos.y, oldBowPos.z};
    if (GameMgr* mgr = GameMgr::Instance(); mgr && playerAudioSource) {
        mgr->AudioSources.emplace_back(playerAudioSource);
        playerAudioSource->SetMute(mgr->mute);
    }
}

void BowAndArrow::Update() {
    bowString->transform().SetLocalPosition(Vec3::Lerp(oldBowStringPos, newBowStringPos, length));
    bow->transform().SetLocalPosition(Vec3::Lerp(oldBowPos, newBowPos, length));
    // Follows the hand before aiming, so prepareArrow measures the angle from this frame's
    // position.
    transform().SetPosition(hand->position());

    float dt = engine::Time::deltaTime();
    // A full draw takes 0.5 s and relaxes in 0.2 s. `AddFoce` is still set on the frame of
    // release, so the shot includes that frame's growth.
    if (AddFoce)
        length = std::min(length + 2 * dt, 1.0F);
    else
        length = std::max(length - 5 * dt, 0.0F);

    if (canPull) {
        if (down) {
            // `down` holds for many frames; the flag limits trigger and sound to once per arrow,
            // until createArrow clears it.
            if (!stringPullSoundPlayed) {
                if (ani) ani->SetTrigger("Pull");
                if (playerAudioSource) playerAudioSource->PlayOneShot(stringPull);
                stringPullSoundPlayed = true;
            }
            prepareArrow();
        }
        // A release counts only after prepareArrow has run for this arrow.
        if (up && arrowPrepared) {
            if (!stringReleaseSoundPlayed) {
                if (playerAudioSource) playerAudioSource->PlayOneShot(stringRelease);
                stringReleaseSoundPlayed = true;
            }
            if (!arrowSwooshSoundPlayed) {
                if (ani) ani->SetTrigger("Idle");
                if (playerAudioSource) playerAudioSource->PlayOneShot(arrowSwoosh);
                arrowSwooshSoundPlayed = true;
            }
            shootArrow();
        }
    }
    // Drawn last, so the string shows the pull or release decided in this frame.
    drawBowString();
}

void BowAndArrow::prepareArrow() {
    AddFoce = true;
    // The aim point stays at the world origin when there is no main camera or the ray hits
    // nothing.
    engine::Vec2 aim{0, 0};
    if (engine::Camera* cam = engine::Camera::main()) {
        mouseRay1 = cam->ScreenPointToRay(engine::Input::mousePosition());
        engine::RaycastHit hit;
        if (engine::Physics::Raycast(mouseRay1, hit, 1000)) {
            rayHit = hit;
            aim = {hit.point.x, hit.point.y};
        }
    }
    Vec3 at = transform().position();
    float angle = std::atan2(aim.y - at.y, aim.x - at.x) * engine::kRad2Deg;
    // Straight up (90) becomes 70, and a pointer behind and slightly below (-170) becomes -30.
    angle = std::clamp(angle, kMinAngle, kMaxAngle);
    transform().SetLocalRotation(Quat::Euler(0, 0, angle));
    // The body leans half as far as the bow: 35 degrees at the upper limit of 70.
    if (body) body->SetRotation(Quat::Euler(0, 0, angle / 2));
    if (head) head->SetRotation(Quat::Euler(0, 0, angle));
    if (left) left->SetRotation(Quat::Euler(0, 0, angle));
    arrowPrepared = true;
    // The string's middle runs from x -0.44 at rest to -1.44 at full draw.
    stringPullout.x = -(length + 0.44F);
}

void BowAndArrow::shootArrow() {
    AddFoce = false;
    canPull = false;
    if (engine::GameObject* a = arrow.get()) {
        spentArrows.emplace_back(a);
        if (GameMgr* mgr = GameMgr::Instance()) mgr->shots += 1;
        // Leaving the bow also marks the arrow as shot: createArrow and ClearSpentArrows tell the
        // two kinds apart by parent.
        a->transform().SetParent(nullptr, true);
        if (auto* rotate = a->GetComponent<RotateArrow>()) {
            rotate->SetEnabled(true);
            // Made dynamic before the push below, because a kinematic body does not respond to
            // forces.
            if (rotate->rig) rotate->rig->SetIsKinematic(false);
        }
        // Local x is the aim direction. With `foce` 20, half draw and a 30 degree aim, the impulse
        // is about (8.7, 5).
        Vec3 impulse = transform().rotation() * Vec3{foce * length, 0, 0};
        if (auto* rb = a->GetComponent<engine::Rigidbody2D>())
            rb->AddForce({impulse.x, impulse.y}, engine::ForceMode2D::Impulse);
    }
    arrowPrepared = false;
    stringPullout = stringRestPosition;
}

void BowAndArrow::drawBowString() {
    auto* line = bowString->GetComponent<engine::LineRenderer>();
    if (!line) return;
    line->SetPosition(0, bowStringPosition[0]);
    line->SetPosition(1, stringPullout);
    line->SetPosition(2, bowStringPosition[2]);
}

void BowAndArrow::createArrow() {
    // Clearing the flags lets the next pull and release play their sounds again.
    stringPullSoundPlayed = stringReleaseSoundPlayed = arrowSwooshSoundPlayed = false;
    canPull = true;
    // An arrow that was never shot is still nocked: a second one on top of it would be the new
    // arrow's first contact and swallow its result (next and continue after one shot can both
    // nock one).
    if (engine::GameObject* old = arrow.get(); old && old->transform().parent() == &transform())
        engine::Destroy(old);
    if (arrowPrefab) {
        engine::GameObject& a = engine::Engine::current().Instantiate(*arrowPrefab, &transform());
        a.SetName("arrow");
        a.transform().SetLocalScale({1, 1, 1});
        a.transform().SetLocalPosition({arrowStartX, 0, 0});
        a.transform().SetLocalRotation(Quat::Identity());
        arrow = &a;
    }
    arrowPrepared = false;
}

void BowAndArrow::Move(Vec3 pos) {
    // Moves the root of the hierarchy, so the whole rig travels and not just the bow.
    StartRoutine(MoveIE(&transform().root(), pos));
}

// Glides in a straight line in 0.5 s, since the timer gains 2 per second. The camera manager is
// enabled at the start and disabled on arrival, when the apple is also activated.
engine::Routine BowAndArrow::MoveIE(engine::Ref<engine::Transform> tra, Vec3 pos) {
    if (CameraManager* cam = CameraManager::Instance.get()) cam->SetEnabled(true);
    Vec3 start = tra->position();
    float timer = 0;
    co_await engine::NextFrame();
    while (true) {
        timer += 2 * engine::Time::deltaTime();
        // Checked after each wait, as the object may have been destroyed between frames.
        if (!tra) co_return;
        tra->SetPosition(Vec3::Lerp(start, pos, timer));
        if (timer >= 1) {
            if (apple) apple->SetActive(true);
            if (CameraManager* cam = CameraManager::Instance.get()) cam->SetEnabled(false);
            co_return;
        }
        co_await engine::NextFrame();
    }
}

namespace {

// The list is taken by value so that it lives in the routine across waits. Alpha falls evenly, for
// example to 0.5 after 0.15 s of a 0.3 s fade, and then the arrows are destroyed.
engine::Routine FadeOut(std::vector<engine::Ref<engine::GameObject>> arrows, float seconds) {
    std::vector<engine::Ref<engine::SpriteRenderer>> sprites;
    for (const auto& a : arrows)
        if (a)
            for (engine::SpriteRenderer* r : a->GetComponentsInChildren<engine::SpriteRenderer>())
                sprites.emplace_back(r);
    for (float t = 0; t < seconds; t += engine::Time::deltaTime()) {
        for (const auto& r : sprites)
            if (r) {
                engine::Color c = r->color();
                c.a = 1 - t / seconds;
                r->SetColor(c);
            }
        co_await engine::NextFrame();
    }
    for (const auto& a : arrows)
        if (a) engine::Destroy(a.get());
}

}  // namespace

void BowAndArrow::ClearSpentArrows() {
    std::vector<engine::Ref<engine::GameObject>> leaving;
    // Skips arrows already destroyed and any still parented to the bow.
    for (const auto& a : spentArrows)
        if (a && a->transform().parent() != &transform()) leaving.push_back(a);
    // Emptied before the fade starts, so a later call cannot fade the same arrows twice.
    spentArrows.clear();
    if (leaving.empty()) return;
    StartRoutine(FadeOut(std::move(leaving), kSpentFadeSeconds));
}

// Binds names to the fields that scene data can set; `down`, `up` and the working state are left
// out.
void BowAndArrow::Describe() {
    engine::Describe<BowAndArrow>("BowAndArrow")
        .Field("bowString", &BowAndArrow::bowString)
        .Field("bow", &BowAndArrow::bow)
        .Field("arrowPrefab", &BowAndArrow::arrowPrefab)
        .Field("apple", &BowAndArrow::apple)
        .Field("effect", &BowAndArrow::effect)
        .Field("stringPull", &BowAndArrow::stringPull)
        .Field("stringRelease", &BowAndArrow::stringRelease)
        .Field("arrowSwoosh", &BowAndArrow::arrowSwoosh)
        .Field("arrowStartX", &BowAndArrow::arrowStartX)
        .Field("foce", &BowAndArrow::foce)
        .Field("canPull", &BowAndArrow::canPull)
        .Field("hand", &BowAndArrow::hand)
        .Field("body", &BowAndArrow::body)
        .Field("head", &BowAndArrow::head)
        .Field("left", &BowAndArrow::left)
        .Field("ani", &BowAndArrow::ani);
}

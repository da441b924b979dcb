/*
 * Measures an arrow's flight and turns what it touches into a result for the game state. Physics
 * steps compare the stretch just flown with the apple and the ground line, while frame updates
 * turn the arrow along its velocity. A trigger contact first completes that measurement, then
 * leaves a copy in GameMgr's lastShot, and only then calls ShowResult or Defeated, so the matching
 * outcome is in place. isColed is raised at the end of a contact, so the contact itself can still
 * tell whether it was the first.
 */
#include "game/RotateArrow.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "game/BowAndArrow.h"
#include "game/EffectApple.h"
#include "game/GameMgr.h"
#include "game/GameRandom.h"
#include "game/PlayScreen.h"

void RotateArrow::Awake() {
    rig = GetComponent<engine::Rigidbody2D>();
    if (rig) rig->SetIsKinematic(true);
    SetEnabled(false);
    isColed = false;
}

// Enabling starts a new measurement, so nothing of an earlier flight reaches the next outcome.
void RotateArrow::OnEnable() {
    outcome_ = {};
    tracking_ = false;
    underGround_ = false;
}

void RotateArrow::FixedUpdate() {
    Track();
}

void RotateArrow::Track() {
    const engine::Vec2 now = transform().position().xy();
    BowAndArrow* bow = BowAndArrow::Instance.get();
    if (!bow || !bow->apple) return;
    const engine::Transform& apple = bow->apple->transform();
    const engine::Vec2 c = apple.position().xy();
    // On the first look there is no earlier place: the segment shrinks to a point, len2 is 0 and t
    // stays 0 without a division.
    const engine::Vec2 from = tracking_ ? last_ : now;
    // Nearest point of the segment travelled since the last look.
    const engine::Vec2 d = now - from;
    const float len2 = d.x * d.x + d.y * d.y;
    // Projects the apple's centre onto the segment; the clamp keeps the point between its ends.
    // From (0,0) to (4,0) with the apple at (1,1), t = 4/16 = 0.25, p = (1,0) and the distance is
    // 1, though both ends are farther away.
    float t = len2 > 0 ? ((c.x - from.x) * d.x + (c.y - from.y) * d.y) / len2 : 0;
    t = std::clamp(t, 0.0F, 1.0F);
    const engine::Vec2 p{from.x + d.x * t, from.y + d.y * t};
    const float dist = (p - c).Length();
    if (dist < outcome_.nearest) {
        outcome_.nearest = dist;
        outcome_.passedAbove = p.y > c.y;
    }
    // The person stands on the ground line.
    if (now.y < apple.root().position().y) underGround_ = true;
    last_ = now;
    tracking_ = true;
}

void RotateArrow::Report(ShotKind kind, MissKind miss, BodyPart part) {
    GameMgr* mgr = GameMgr::Instance();
    if (!mgr) return;
    // Works on a copy, so a later contact starts again from the plain flight. It must run before
    // OnTriggerEnter2D sets isColed, since first is taken from it.
    ShotOutcome o = outcome_;
    o.kind = kind;
    o.miss = miss;
    o.part = part;
    o.first = !isColed;
    o.flown = true;
    mgr->lastShot = o;
}

void RotateArrow::Update() {
    if (!rig) return;
    engine::Vec2 v = rig->velocity();
    // At rest there is no direction, so a stopped arrow keeps the angle it struck with.
    if (v.x == 0 && v.y == 0) return;
    // atan2(0, v.x) is 0 for flight to the right and pi to the left, so the y angle is 0 or -180.
    // A velocity of (3,3) gives z = 45.
    transform().SetEulerAngles(
        {0, -engine::kRad2Deg * std::atan2(0.0F, v.x), engine::kRad2Deg * std::atan2(v.y, v.x)});
}

void RotateArrow::DisableCollider() {
    if (auto* box = GetComponent<engine::BoxCollider2D>()) box->SetEnabled(false);
}

void RotateArrow::OnTriggerEnter2D(engine::Collider2D& other) {
    GameMgr* mgr = GameMgr::Instance();
    const std::string& name = other.gameObject().name();
    // Adds the stretch since the last physics step, so the nearest pass and the ground flag are
    // current before a branch reports them.
    Track();
    if (name == "apple") {
        other.gameObject().SetActive(false);
        isColedApple = true;
        Report(ShotKind::Win);
        if (!isColed && mgr) mgr->ShowResult(true);
    } else if (name == "WALL") {
        if (engine::AudioSource* hit = mgr && mgr->gamePlay ? mgr->gamePlay->hitSource() : nullptr)
            hit->Play();
        if (rig) {
            rig->SetVelocity({0, 0});
            rig->SetIsKinematic(true);
        }
        DisableCollider();
        SetEnabled(false);
        if (isColedApple && BowAndArrow::Instance && BowAndArrow::Instance->effect)
            BowAndArrow::Instance->effect->Explode(transform().position());
        Report(ShotKind::Miss, underGround_ ? MissKind::Ground : MissKind::Wall);
        if (!isColed && mgr) mgr->ShowResult(false);
    } else if (name == "WALLBACK" || name == "WALLUP" || name == "WALLFRONT") {
        // The ground flag goes before the edge's name: an arrow that dipped below the line and
        // then reached WALLBACK counts as Ground.
        Report(ShotKind::Miss, underGround_         ? MissKind::Ground
                               : name == "WALLBACK" ? MissKind::Out
                                                    : MissKind::High);
        if (mgr) mgr->ShowResult(false);
        engine::Destroy(&gameObject());
    } else if (other.transform().root().name() == "People") {
        // Every part reacts alike: the arrow stays with the part it hit and the splash with the
        // arrow, also while the arrow goes on for its last moment and while the hit animation
        // swings the part (an arm, a hand).
        engine::Transform& part = other.transform();
        transform().SetParent(&part, true);
        engine::Animator* people = mgr && mgr->gamePlay ? mgr->gamePlay->animatorPeople() : nullptr;
        if (!people) people = part.root().gameObject().GetComponent<engine::Animator>();
        if (people) people->Play("hit");
        if (blood) {
            engine::GameObject& splash = engine::Engine::current().Instantiate(*blood);
            if (bloodPos) {
                splash.transform().SetPosition(bloodPos->position());
                splash.transform().SetRotation(bloodPos->rotation());
            }
            splash.transform().SetParent(bloodPos ? bloodPos.get() : &transform(), true);
            engine::Destroy(&splash, kBloodSeconds);
        }
        const std::string& partName = part.gameObject().name();
        Report(ShotKind::Defeat, MissKind::None,
               partName == "Head"    ? BodyPart::Head
               : partName == "Torso" ? BodyPart::Chest
               : partName == "Legs"  ? BodyPart::Legs
                                     : BodyPart::Arm);
        if (mgr) {
            mgr->arrow = &gameObject();
            mgr->Defeated();
        }
        // Kinematic is found by this name, which Describe registers, so the two must stay equal.
        // Until it runs the arrow keeps its speed, for up to 0.05 seconds.
        Invoke("Kinematic", GameRandom::Range(0, kMaxFreezeDelay));
        DisableCollider();
    }
    isColed = true;
}

void RotateArrow::Kinematic() {
    if (!rig) return;
    rig->SetVelocity({0, 0});
    rig->SetIsKinematic(true);
}

void RotateArrow::Describe() {
    engine::Describe<RotateArrow>("RotateArrow")
        .Field("blood", &RotateArrow::blood)
        .Field("bloodPos", &RotateArrow::bloodPos)
        .Field("isColed", &RotateArrow::isColed)
        .Field("isColedApple", &RotateArrow::isColedApple)
        .Method("Kinematic", &RotateArrow::Kinematic);
}

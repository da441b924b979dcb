#include "game/RotateArrow.h"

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

void RotateArrow::Update() {
    if (!rig) return;
    engine::Vec2 v = rig->velocity();
    if (v.x == 0 && v.y == 0) return;
    transform().SetEulerAngles(
        {0, -engine::kRad2Deg * std::atan2(0.0F, v.x), engine::kRad2Deg * std::atan2(v.y, v.x)});
}

void RotateArrow::DisableCollider() {
    if (auto* box = GetComponent<engine::BoxCollider2D>()) box->SetEnabled(false);
}

void RotateArrow::OnTriggerEnter2D(engine::Collider2D& other) {
    GameMgr* mgr = GameMgr::Instance();
    const std::string& name = other.gameObject().name();
    if (name == "apple") {
        other.gameObject().SetActive(false);
        isColedApple = true;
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
        if (!isColed && mgr) mgr->ShowResult(false);
    } else if (name == "WALLBACK" || name == "WALLUP" || name == "WALLFRONT") {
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
        if (mgr) {
            mgr->arrow = &gameObject();
            mgr->Defeated();
        }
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

// [Game][Scenes] every scene and template holds the objects and components its code relies on,
// and loads without errors.
#include <string>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Button.h"
#include "game/BowAndArrow.h"
#include "game/CameraManager.h"
#include "game/EffectApple.h"
#include "game/GameContext.h"
#include "game/RotateArrow.h"
#include "legacy/Ads.h"
#include "legacy/LoadLevelUnDestroyWLT.h"
#include "screens/Ani.h"
#include "screens/GameMenu.h"
#include "screens/GamePlay.h"
#include "screens/LoadingView.h"
#include "screens/Touchwj.h"
#include "tests/game/GameTestWorld.h"

namespace {

using gametest::GameTestWorld;

// Finds an object by its slash-separated path and returns its T component by reference. A missing
// object is recorded as a failure, and since c then stays null the same call goes on to throw, so
// a caller never receives a null reference. The exception ends the running test at that point,
// which lets later lines use the result unguarded. A bare call with the result dropped is a plain
// presence check.
template <class T>
T& Has(GameTestWorld& w, const std::string& path) {
    engine::GameObject* o = w.Find(path);
    if (!o) ADD_FAILURE() << "missing object " << path;
    T* c = o ? o->GetComponent<T>() : nullptr;
    if (!c) throw std::runtime_error(path + " lacks a component");
    return *c;
}

// The check runs one way: a listed name must be in the view's dictionary, while extra widgets in
// the view pass. EXPECT keeps the loops going, so one run reports all the missing names.
void ExpectWidgets(const View& view, std::initializer_list<const char*> buttons,
                   std::initializer_list<const char*> images,
                   std::initializer_list<const char*> texts) {
    for (const char* b : buttons)
        EXPECT_TRUE(view.ButtonDict.contains(b)) << b;
    for (const char* i : images)
        EXPECT_TRUE(view.ImageDict.contains(i)) << i;
    for (const char* t : texts)
        EXPECT_TRUE(view.TextDict.contains(t)) << t;
}

TEST(Scenes, TheMenuHoldsItsLaunchScreenIntroAndOverlay) {
    GameTestWorld w;
    // The capture opens before the load, so messages logged while the scene comes up are counted
    // as well.
    engine::LogCapture log;
    w.LoadScene(0);
    // An empty text stands for any message of that level. The streamed front() is evaluated only
    // when the comparison fails, so an empty list is not touched on success.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0u) << log.messages().front();
    auto& kept = w.Get("GameContext");
    // Stops the test here because the next check indexes component 1. That index also fixes the
    // component order on the object: the keeper has to stay ahead of the others added to it.
    ASSERT_GE(kept.components().size(), 3u);
    EXPECT_NE(dynamic_cast<LoadLevelUnDestroyWLT*>(kept.components()[1].get()), nullptr)
        << "the keeper comes first on its object";
    Has<GameContext>(w, "GameContext");
    Has<Ads>(w, "Ads");
    Has<engine::Camera>(w, "MainCamera");
    auto& menu = Has<GameMenu>(w, "GameMenu");
    EXPECT_TRUE(menu.on && menu.off && menu.load);
    ExpectWidgets(menu,
                  {"btnPlay", "btnSound", "btnRate", "btnShare", "btnRank", "btnLevel",
                   "btnPrivate", "btnExit"},
                  {"imgState"}, {});
    auto& ani = Has<Ani>(w, "Intro");
    EXPECT_TRUE(ani.logo && ani.apple && ani.app && ani.arrow);
    EXPECT_TRUE(Has<LoadingView>(w, "GameMenu/LoadingView").LoadingViewObj);
}

TEST(Scenes, ThePlaySceneHoldsTheRigTargetEdgesCameraAndScreen) {
    GameTestWorld w;
    engine::LogCapture log;
    w.LoadScene(1);
    // Two panels offer a retry, each with a name of its own: nothing to report.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0u) << testing::PrintToString(log.messages());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, ""), 0u)
        << testing::PrintToString(log.messages());

    auto& bow = Has<BowAndArrow>(w, "Archer/Bow");
    EXPECT_TRUE(bow.bowString && bow.bowString->GetComponent<engine::LineRenderer>());
    EXPECT_TRUE(bow.bow && bow.apple && bow.effect && bow.hand && bow.body && bow.head &&
                bow.left && bow.ani);
    EXPECT_TRUE(bow.stringPull && bow.stringRelease && bow.arrowSwoosh);
    EXPECT_TRUE(bow.GetComponent<engine::AudioSource>());
    // The bow's code fires these triggers by name, so a renamed trigger in the controller shows up
    // here as a negative index.
    for (const char* trigger : {"Pull", "Idle"})
        EXPECT_GE(bow.ani->controller()->FindTrigger(trigger), 0) << trigger;
    EXPECT_NEAR(w.Get("Archer").transform().position().x, -16, 1e-5);
    // The prefab is dereferenced on the next line, so a missing one has to end the test.
    ASSERT_TRUE(bow.arrowPrefab);
    const engine::GameObject& arrow = bow.arrowPrefab->root();
    ASSERT_TRUE(arrow.GetComponent<RotateArrow>() && arrow.GetComponent<engine::Rigidbody2D>());
    EXPECT_TRUE(arrow.GetComponent<engine::BoxCollider2D>()->isTrigger());
    // The blood reference is checked on the prefab's root, while bloodPos is checked on the arrow
    // already in the scene, where it has to point at something after the prefab has been copied.
    EXPECT_TRUE(arrow.GetComponent<RotateArrow>()->blood);
    EXPECT_TRUE(bow.arrow->GetComponent<RotateArrow>()->bloodPos) << "inside the copy";

    // The person is a root object at x 0 and the archer stands at x -16, so the starting distance
    // between them is 16 units.
    EXPECT_EQ(w.Get("People").transform().parent(), nullptr);
    EXPECT_NEAR(w.Get("People").transform().position().x, 0, 1e-5);
    EXPECT_GE(Has<engine::Animator>(w, "People").controller()->FindState("hit"), 0);
    // The body is hit-tested part by part, so every part carries its own box. The first part
    // without one throws and ends the test.
    for (const char* part : {"People/Legs", "People/Torso", "People/Torso/Head",
                             "People/Torso/ArmNear", "People/Torso/ArmFar"})
        Has<engine::BoxCollider2D>(w, part);
    Has<engine::CircleCollider2D>(w, "People/Torso/Head/apple");
    EXPECT_EQ(Has<EffectApple>(w, "AppleBurst").rigs.size(), 6u);
    // WALL must be solid and stop what hits it, while the other two edges are triggers that report
    // a touch and let the body through.
    EXPECT_FALSE(Has<engine::BoxCollider2D>(w, "WALL").isTrigger());
    EXPECT_TRUE(Has<engine::BoxCollider2D>(w, "WALLUP").isTrigger());
    EXPECT_TRUE(Has<engine::BoxCollider2D>(w, "WALLBACK").isTrigger());
    Has<engine::BoxCollider>(w, "AimPlane");

    auto& cam = Has<CameraManager>(w, "MainCamera");
    EXPECT_TRUE(cam.bow && cam.target && cam.wallup && cam.wallback);

    auto& play = Has<GamePlay>(w, "GamePlay");
    EXPECT_TRUE(play.on && play.off && play.HitSource && play.AnimatorPeople);
    ExpectWidgets(play,
                  {"btnSound", "btnBack", "btnBack1", "btnNext", "btnContinueOver",
                   "btnContinueDefeated", "btnGetFree"},
                  {"imgState", "imgWin", "imgOver", "imgDefeated"},
                  {"txtCurrentLevel", "txtDistance", "txtSound"});
    // The three result panels have to exist yet start inactive, or a result would cover the screen
    // before the first shot.
    for (const char* panel : {"imgWin", "imgOver", "imgDefeated"})
        EXPECT_FALSE(play.image(panel).gameObject().activeSelf()) << panel;
    // The touch widget lies under every button: it comes first in the screen's hierarchy.
    auto& touch = Has<Touchwj>(w, "GamePlay/Touchwj");
    EXPECT_EQ(touch.transform().GetSiblingIndex(), 0);
    EXPECT_TRUE(Has<LoadingView>(w, "GamePlay/LoadingView").LoadingViewObj);
}

}  // namespace

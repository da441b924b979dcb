// [Anim][Animator] states, triggers, blends and exit times of a small sample controller, the
// controller file format and its errors.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/SceneLoader.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::Animator;
using engine::AnimatorController;
using engine::GameObject;
using engine::Transform;
using engine::Vec3;

// An archer-like rig: drawing pulls the arm back and turns it over half a second and holds; the
// flinch squashes the root and returns to rest by itself.
constexpr const char* kSample = R"({
  "defaultState": "Idle",
  "states": [{"name": "Idle", "clip": "Rest", "loop": true},
             {"name": "Pull", "clip": "Draw"},
             {"name": "hit", "clip": "Flinch"}],
  "transitions": [{"from": "Idle", "to": "Pull", "trigger": "Pull"},
                  {"from": "*", "to": "Idle", "trigger": "Idle", "duration": 0.2},
                  {"from": "hit", "to": "Idle", "exitTime": 1}],
  "clips": [
    {"name": "Rest", "length": 1, "curves": [
      {"path": "Body/ArmL", "property": "localPosition.x", "keys": [[0, 0]]},
      {"path": "Body/ArmL", "property": "localEulerAngles.z", "keys": [[0, 0]]}]},
    {"name": "Draw", "curves": [
      {"path": "Body/ArmL", "property": "localPosition.x", "keys": [[0, 0], [0.5, -0.5]]},
      {"path": "Body/ArmL", "property": "localEulerAngles.z", "keys": [[0, 0], [0.5, -30]]}]},
    {"name": "Flinch", "curves": [
      {"path": "", "property": "localScale.y", "keys": [[0, 1], [0.15, 0.8], [0.3, 1]]}]}
  ]})";

constexpr double kFrame = 1.0 / 60.0;

// Signed angle in (-180, 180], as the rotation reads back in [0, 360).
float Signed(float degrees) {
    return std::remainder(degrees, 360.0F);
}

class AnimatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        world->AddSubsystem(std::make_unique<engine::Animation>(world.engine()));
        world.WriteResource("Animations/Sample.json", kSample);
        auto& root = GameObject::Create("Archer");
        auto& body = GameObject::Create("Body");
        body.transform().SetParent(&root.transform());
        auto& arm = GameObject::Create("ArmL");
        arm.transform().SetParent(&body.transform());
        this->arm = &arm.transform();
        rig = &root.transform();
        animator = &root.AddComponent<Animator>();
        animator->SetController(world->resources().Load<AnimatorController>("Animations/Sample"));
        ASSERT_TRUE(animator->controller());
    }

    testsupport::TestWorld world;
    Transform* rig = nullptr;
    Transform* arm = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, PullDrawsAndHoldsThenIdleBlendsBackLeavingOtherPropertiesAlone) {
    // Game code owns the arm's height; the clips never animate it.
    arm->SetLocalPosition({0, 2, 0});
    world->Step(kFrame);
    EXPECT_EQ(animator->currentStateName(), "Idle");

    animator->SetTrigger("Pull");
    world->Step(kFrame);
    EXPECT_EQ(animator->currentStateName(), "Pull");
    EXPECT_FALSE(animator->IsTriggerSet("Pull"));  // used up by the transition
    EXPECT_FLOAT_EQ(arm->localPosition().x, 0);    // the draw starts at its first key

    world->Advance(0.25, kFrame);
    EXPECT_NEAR(arm->localPosition().x, -0.25F, 1e-3F);
    EXPECT_NEAR(animator->normalizedTime(), 0.5F, 1e-3F);

    // Not looping: past its end the draw holds its last frame.
    world->Advance(0.75, kFrame);
    EXPECT_NEAR(arm->localPosition().x, -0.5F, 1e-5F);
    EXPECT_NEAR(Signed(arm->localEulerAngles().z), -30, 1e-3F);
    EXPECT_NEAR(animator->normalizedTime(), 2, 1e-3F);
    EXPECT_EQ(arm->localPosition().y, 2);

    // The blend back starts from the pose as it stands. The flinch leaves the arm to game code,
    // which turns it to -40 degrees; that reads back as 320, and the blend must still take the
    // short way to 0.
    animator->Play("hit");
    world->Step(kFrame);
    arm->SetLocalEulerAngles({0, 0, -40});
    animator->SetTrigger("Idle");
    world->Step(kFrame);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_TRUE(animator->isInTransition());
    world->Advance(0.1, kFrame);
    EXPECT_NEAR(arm->localPosition().x, -0.25F, 1e-3F);
    EXPECT_NEAR(Signed(arm->localEulerAngles().z), -20, 1e-2F);
    world->Advance(0.1, kFrame);
    EXPECT_FALSE(animator->isInTransition());
    EXPECT_NEAR(arm->localPosition().x, 0, 1e-5F);
    EXPECT_NEAR(Signed(arm->localEulerAngles().z), 0, 1e-3F);
    EXPECT_EQ(arm->localPosition().y, 2);
}

TEST_F(AnimatorTest, PlayRestartsTheStateAndAnExitTimeReturnsToIdle) {
    world->Step(kFrame);
    ASSERT_TRUE(animator->Play("hit"));
    world->Step(kFrame);
    EXPECT_EQ(animator->currentStateName(), "hit");
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0);
    world->Advance(0.15, kFrame);
    EXPECT_NEAR(rig->localScale().y, 0.8F, 1e-3F);

    // Playing the current state again starts it over.
    animator->Play("hit");
    world->Step(kFrame);
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0);
    EXPECT_FLOAT_EQ(rig->localScale().y, 1);
    world->Advance(0.1, kFrame);
    EXPECT_EQ(animator->currentStateName(), "hit");

    world->Advance(0.25, kFrame);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_NEAR(rig->localScale().y, 1, 1e-5F);
    EXPECT_EQ(rig->localScale().x, 1);

    engine::LogCapture log;
    EXPECT_FALSE(animator->Play("Missing"));
    animator->SetTrigger("Pul");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "no state 'Missing'"), 1U);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "no trigger 'Pul'"), 1U);
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, TimeScaleZeroAndTheEnabledFlagFreezeIt) {
    animator->SetTrigger("Pull");
    world->Advance(0.2, kFrame);
    float x = arm->localPosition().x;
    float nt = animator->normalizedTime();
    ASSERT_LT(x, -0.05F);

    world->time().timeScale = 0;
    world->Advance(1, kFrame);
    EXPECT_EQ(arm->localPosition().x, x);
    EXPECT_EQ(animator->normalizedTime(), nt);

    world->time().timeScale = 1;
    animator->SetEnabled(false);
    world->Advance(0.5, kFrame);
    EXPECT_EQ(animator->normalizedTime(), nt);

    animator->SetEnabled(true);
    world->Advance(0.5, kFrame);
    EXPECT_NEAR(arm->localPosition().x, -0.5F, 1e-5F);
}

TEST_F(AnimatorTest, SceneFilesNameTheControllerByResourcePath) {
    world.WriteResource("Scenes/Rig.json", R"({"objects": [
        {"name": "Person", "components": [{"type": "Animator",
                                           "controller": "Animations/Sample"}]}]})");
    world->SetSceneList({"Scenes/Rig"});
    ASSERT_TRUE(world->LoadSceneImmediate(0));
    auto* person = world->Find("Person")->GetComponent<Animator>();
    ASSERT_TRUE(person && person->controller());

    engine::LogCapture log;
    person->Play("hit");
    world->Step(kFrame);  // shows the start
    world->Advance(0.15, kFrame);
    EXPECT_NEAR(person->transform().localScale().y, 0.8F, 1e-3F);
    // The draw animates an arm this object does not have: logged once, the state still runs.
    person->Play("Pull");
    world->Step(kFrame);
    world->Advance(0.2, kFrame);
    EXPECT_EQ(person->currentStateName(), "Pull");
    EXPECT_NEAR(person->normalizedTime(), 0.4F, 1e-3F);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "animates 'Body/ArmL'"), 1U);
}

TEST(AnimatorControllerTest, BrokenControllersAreRefusedWithThePlace) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"[1, 2]", "not a JSON object"},
        {R"({"states": []})", "states: expected a non-empty array"},
        {R"({"states": [{"name": "A", "clip": "Nope"}]})", "states[0].clip: no clip 'Nope'"},
        {R"({"states": [{"name": "A"}], "defaultState": "B"})", "defaultState: no state 'B'"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "trigger": "t"}]})",
         "transitions[0].to: no state 'B'"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "*", "to": "A"}]})",
         "transitions[0]: needs a \"trigger\", an \"exitTime\" or both"},
        {R"({"states": [{"name": "A"}], "clips": [{"name": "C", "curves": [
              {"property": "rotation.z", "keys": [[0, 1]]}]}]})",
         "clips[0].curves[0].property: unknown property 'rotation.z'"},
        {R"({"states": [{"name": "A"}], "clips": [{"name": "C", "curves": [
              {"property": "localScale.x", "keys": [[0, 1], [0, 2]]}]}]})",
         "clips[0].curves[0].keys[1]: two keys at time"},
        {R"({"states": [{"name": "A", "speed": 1e999999}]})", "line 1, column 36: number overflow"},
        {R"({"states": [{"name": "A"}], "clips": [{"name": "C", "curves": [
              {"property": "localScale.x", "keys": [[0, 1], [1e300, 2]]}]}]})",
         "clips[0].curves[0].keys[1]"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(AnimatorController::Parse(c.text, "Broken", error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }

    std::string error;
    auto sample = AnimatorController::Parse(kSample, "Sample", error);
    ASSERT_TRUE(sample) << error;
    EXPECT_EQ(sample->states()[sample->defaultState()].name, "Idle");
    EXPECT_EQ(sample->triggers(), (std::vector<std::string>{"Pull", "Idle"}));
    EXPECT_FLOAT_EQ(sample->clips()[1].length(), 0.5F);  // from its last key
    EXPECT_EQ(sample->transitions()[1].from, -1);
}

}  // namespace

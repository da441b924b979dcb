// [Engine][Lifecycle] the frame order of behaviour callbacks.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Behaviour.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "tests/support/TestWorld.h"

namespace {

// Points at the journal of the running fixture and is null outside a test, when Note() drops the
// call.
std::vector<std::string>* g_journal = nullptr;

// Writes each callback to the shared journal as "tag.callback", so one list shows the order across
// several objects. The tag is read at the time of the call: callbacks that run before it is set
// are noted as ".Awake" or ".OnEnable".
class Recorder : public engine::Behaviour {
  public:
    std::string tag;
    // Runs inside Update, after the note, so that a test can change the scene in the middle of a
    // frame.
    std::function<void(Recorder&)> onUpdate;

    void Note(const char* what) {
        if (g_journal) g_journal->push_back(tag + "." + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("Fixed"); }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Note("Late"); }
    void OnGUI() override { Note("GUI"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

class Thrower : public engine::Behaviour {
  public:
    void Update() override { throw std::runtime_error("boom"); }
};

// Only Update: must not be called for the callbacks it does not declare.
class UpdateOnly : public engine::Behaviour {
  public:
    int updates = 0;
    void Update() override { ++updates; }
};

class LifecycleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_journal = &journal;
        // Equal to the 0.02 s that the tests pass to Step(), so such a frame holds one fixed step.
        world.engine().time().fixedDeltaTime = 0.02;
    }
    // Runs before the fixture's members are destroyed, so callbacks during the world's teardown
    // are not recorded.
    void TearDown() override { g_journal = nullptr; }

    // The active state is set before the component is added: on an inactive object AddComponent
    // runs no Awake or OnEnable. On an active one both run inside AddComponent, before the tag is
    // set, so tests discard them with Take().
    Recorder& Make(const std::string& tag, bool active = true) {
        auto& go = engine::GameObject::Create(tag);
        go.SetActive(active);
        auto& r = go.AddComponent<Recorder>();
        r.tag = tag;
        return r;
    }
    // Returns the notes since the last call and empties the journal, so each expectation covers
    // just its own stretch.
    std::vector<std::string> Take() { return std::exchange(journal, {}); }

    std::vector<std::string> journal;
    testsupport::TestWorld world;
};

TEST_F(LifecycleTest, TwoObjectsAndAMidFrameInstantiateFollowTheFrameOrder) {
    Recorder& a = Make("A");
    Make("B");
    Take();

    // The copy's tag is set after AddComponent, so its Awake and OnEnable are untagged.
    Recorder* spawned = nullptr;
    a.onUpdate = [&](Recorder&) {
        if (spawned) return;
        auto& go = engine::GameObject::Create("C");
        spawned = &go.AddComponent<Recorder>();
        spawned->tag = "C";
    };
    world->Step(0.02);
    // C awakes at once, inside A's Update, but gets no Start, Update, LateUpdate or OnGUI in the
    // frame that created it; its Start opens the next one.
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Start", "B.Start", "A.Fixed", "B.Fixed",
                                                "A.Update", ".Awake", ".OnEnable", "B.Update",
                                                "A.Late", "B.Late", "A.GUI", "B.GUI"}));

    // A still goes through the whole next frame; its OnDisable and OnDestroy come after the last
    // OnGUI.
    engine::Destroy(&a.gameObject());
    world->Step(0.02);
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"C.Start", "A.Fixed", "B.Fixed", "C.Fixed", "A.Update",
                                        "B.Update", "C.Update", "A.Late", "B.Late", "C.Late",
                                        "A.GUI", "B.GUI", "C.GUI", "A.OnDisable", "A.OnDestroy"}));
}

TEST_F(LifecycleTest, InactiveObjectsAwakeWhenFirstActivatedAndDisabledBehavioursWait) {
    Recorder& hidden = Make("H", false);
    hidden.tag = "H";
    EXPECT_TRUE(Take().empty()) << "no callbacks for an object created inactive";

    world->Step(0.02);
    EXPECT_TRUE(Take().empty());

    hidden.gameObject().SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"H.Awake", "H.OnEnable"}));
    // Disabled before its first frame, so Start is still owed and must come after the behaviour is
    // enabled again.
    hidden.SetEnabled(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"H.OnDisable"}));
    world->Step(0.02);
    EXPECT_TRUE(Take().empty()) << "a disabled behaviour neither starts nor updates";

    hidden.SetEnabled(true);
    world->Step(0.02);
    auto j = Take();
    ASSERT_GE(j.size(), 2U);
    EXPECT_EQ(j[0], "H.OnEnable");
    EXPECT_EQ(j[1], "H.Start");

    // Deactivating a parent disables the children's behaviours; reactivating re-enables them.
    auto& parent = engine::GameObject::Create("P");
    hidden.transform().SetParent(&parent.transform());
    parent.SetActive(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"H.OnDisable"}));
    // The behaviour's own enabled flag is untouched here; the inactive parent alone makes this
    // false.
    EXPECT_FALSE(hidden.isActiveAndEnabled());
    parent.SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"H.OnEnable"}));
}

TEST_F(LifecycleTest, AThrowingBehaviourIsLoggedWithItsTypeAndObjectAndTheFrameGoesOn) {
    // Registers the type name that the expected log message contains.
    engine::Describe<Thrower>("Thrower");
    engine::LogCapture log;
    engine::GameObject::Create("Bomb").AddComponent<Thrower>();
    auto& other = engine::GameObject::Create("Counter").AddComponent<UpdateOnly>();
    world->Step(0.02);
    world->Step(0.02);
    EXPECT_EQ(other.updates, 2);
    // Two errors in two frames: a throw does not disable the behaviour, which is called again in
    // the next frame.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Update of Thrower on 'Bomb' threw: boom"), 2U);
}

TEST_F(LifecycleTest, FixedStepsAccumulateFromGameTimeAndStopAtTimeScaleZero) {
    auto& go = engine::GameObject::Create("F");
    auto& r = go.AddComponent<Recorder>();
    r.tag = "F";
    Take();
    world->Advance(0.1, 1.0 / 60.0);  // 6 frames of a 60th: 5 steps of 0.02
    // Counts the fixed steps since the last call, because Take() empties the journal.
    auto fixed = [&] {
        auto j = Take();
        return std::count(j.begin(), j.end(), std::string("F.Fixed"));
    };
    EXPECT_EQ(fixed(), 5);
    engine::Time::SetTimeScale(0);
    world->Advance(1.0);
    EXPECT_EQ(fixed(), 0);
    // Unscaled time runs on through the pause, 0.1 + 1.0 = 1.1, while game time stays at 0.1.
    EXPECT_NEAR(engine::Time::unscaledTime(), 1.1, 1e-6);
    EXPECT_NEAR(engine::Time::time(), 0.1, 1e-6);
}

}  // namespace

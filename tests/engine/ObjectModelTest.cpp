// [Engine][Objects] handles, destroy, hierarchy, search and templates.
#include <gtest/gtest.h>

#include "engine/Behaviour.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::Vec3;

// A minimal component; its value lets a test tell which Marker a reference has reached.
class Marker : public engine::Behaviour {
  public:
    int value = 0;
};

// A behaviour with references of every kind, for cloning.
class Linker : public engine::Behaviour {
  public:
    Ref<GameObject> target;
    Ref<Transform> hand;
    Ref<Marker> marker;
    std::vector<Ref<Marker>> markers;
    // Set only on a live object, to something beyond the copied tree.
    Ref<GameObject> outside;
    float power = 0;
    // Left out of Describe() on purpose, so a copy must show the default 0 here.
    int notDescribed = 0;
};

// The strings are the names that template JSON uses for types and fields. A field not listed here
// is not carried into a copy. It runs before every test of the fixture, so describing a type again
// must do no harm.
void Describe() {
    engine::Describe<Marker>("Marker").Field("value", &Marker::value);
    engine::Describe<Linker>("Linker")
        .Field("target", &Linker::target)
        .Field("hand", &Linker::hand)
        .Field("marker", &Linker::marker)
        .Field("markers", &Linker::markers)
        .Field("outside", &Linker::outside)
        .Field("power", &Linker::power);
}

// Rotations and scales go through floating point, so poses are compared within 0.0001 on each
// axis.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

// GoogleTest builds a new fixture for each test, so every test starts with a world of its own,
// which already exists when SetUp describes the types.
class ObjectModelTest : public ::testing::Test {
  protected:
    void SetUp() override { Describe(); }
    testsupport::TestWorld world;
};

TEST_F(ObjectModelTest, HandlesToDestroyedObjectsAndComponentsReadAsAbsent) {
    GameObject& root = GameObject::Create("Root");
    GameObject& child = GameObject::Create("Child");
    child.transform().SetParent(&root.transform());
    Ref<GameObject> rootRef = &root;
    Ref<Transform> childTransform = &child.transform();
    Ref<Marker> marker = &child.AddComponent<Marker>();
    Ref<Marker> loose = &root.AddComponent<Marker>();

    // One component is destroyed by itself. The child and its Marker are never named here: they
    // must go because their root goes.
    engine::Destroy(loose.get());
    engine::Destroy(&root);
    EXPECT_TRUE(rootRef && childTransform && marker && loose) << "destroy waits for the frame end";
    // Finishing the frame carries out the pending destruction, and only then do the handles turn
    // false.
    world->Step(0.02);
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(childTransform);
    EXPECT_FALSE(marker);
    EXPECT_FALSE(loose);
    EXPECT_TRUE(rootRef == nullptr);
    // Access through a dead handle throws, so the assignment never reaches freed memory.
    EXPECT_THROW(marker->value = 1, engine::MissingReference);

    // A new object reusing the slot is not reached through the old handle.
    GameObject& fresh = GameObject::Create("Fresh");
    EXPECT_FALSE(rootRef);
    EXPECT_EQ(Ref<GameObject>(&fresh)->name(), "Fresh");
}

// What a lower layer owns and a behaviour a layer up implements.
class Listener {
  public:
    virtual int Heard() const = 0;

  protected:
    // Protected and not virtual: nobody can delete a component through a Listener pointer, as its
    // lifetime belongs to the game object.
    ~Listener() = default;
};

// With two bases, the Listener part may lie at another address than the Behaviour part, so handles
// must convert between them and not just reuse the pointer.
class Hearing : public engine::Behaviour, public Listener {
  public:
    int Heard() const override { return 7; }
};

TEST_F(ObjectModelTest, AHandleToAnInterfaceFindsItsObjectAndReadsAsAbsentOnceItIsDestroyed) {
    GameObject& go = GameObject::Create("Screen");
    Hearing& hearing = go.AddComponent<Hearing>();
    Ref<Listener> listener = &hearing;
    // A handle to the concrete type converts to one for the interface, and must equal the handle
    // made from the object itself.
    Ref<Listener> fromHandle = Ref<Hearing>(&hearing);
    ASSERT_TRUE(listener && fromHandle);
    EXPECT_EQ(listener->Heard(), 7);
    EXPECT_EQ(listener.As<Hearing>().get(), &hearing);
    EXPECT_TRUE(listener == fromHandle);

    engine::Destroy(&go);
    world->Step(0.02);
    EXPECT_FALSE(listener);
    EXPECT_FALSE(fromHandle);
    EXPECT_THROW((void)listener->Heard(), engine::MissingReference);
}

TEST_F(ObjectModelTest, DelayedDestroyWaitsForGameTime) {
    GameObject& go = GameObject::Create("Splash");
    Ref<GameObject> ref = &go;
    // The delay is 2 seconds of game time. 1.9 pass first, then 5 at time scale 0 that count for
    // nothing, then 0.11, which makes 2.01; the small excess leaves room for rounding.
    engine::Destroy(&go, 2.0F);
    world->Advance(1.9, 0.05);
    EXPECT_TRUE(ref);
    engine::Time::SetTimeScale(0);
    world->Advance(5);
    EXPECT_TRUE(ref) << "paused game time holds the delayed destroy";
    engine::Time::SetTimeScale(1);
    world->Advance(0.11, 0.05);
    EXPECT_FALSE(ref);
}

TEST_F(ObjectModelTest, FindByPathAndComponentSearchIncludeInactiveObjectsInHierarchyOrder) {
    GameObject& view = GameObject::Create("ImgBg");
    auto add = [](GameObject& parent, const char* name, bool active) -> GameObject& {
        GameObject& go = GameObject::Create(name);
        go.transform().SetParent(&parent.transform());
        go.SetActive(active);
        go.AddComponent<Marker>().value = static_cast<int>(go.name().size());
        return go;
    };
    // Only Panel is switched off. BtnGame1 keeps its own active flag but is inactive in the
    // hierarchy because of its parent.
    GameObject& panel = add(view, "Panel", false);
    add(panel, "BtnGame1", true);
    add(view, "Second", true);

    ASSERT_NE(view.transform().Find("Panel/BtnGame1"), nullptr);
    EXPECT_EQ(view.transform().Find("Panel/BtnGame1")->name(), "BtnGame1");
    EXPECT_EQ(view.transform().Find("Panel/Nope"), nullptr);

    // With true, inactive objects are included, and each parent comes before its children and its
    // next sibling: Panel, BtnGame1, Second. With false only Second is left.
    auto all = view.GetComponentsInChildren<Marker>(true);
    ASSERT_EQ(all.size(), 3U);
    EXPECT_EQ(all[0]->name(), "Panel");
    EXPECT_EQ(all[1]->name(), "BtnGame1");
    EXPECT_EQ(all[2]->name(), "Second");
    EXPECT_EQ(view.GetComponentsInChildren<Marker>(false).size(), 1U);

    // Scene-wide search by name sees only active objects.
    EXPECT_EQ(world->Find("BtnGame1"), nullptr);
    EXPECT_EQ(world->Find("ImgBg/Second"), &view.transform().Find("Second")->gameObject());
}

TEST_F(ObjectModelTest, SetParentKeepsTheWorldPoseOrTheLocalValues) {
    // The parent sits at x = 10, is turned 90 degrees about z and doubles sizes, so a mistake in
    // position, rotation or scale shows in the numbers below.
    GameObject& parent = GameObject::Create("Parent");
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetEulerAngles({0, 0, 90});
    parent.transform().SetLocalScale({2, 2, 2});

    GameObject& kept = GameObject::Create("Kept");
    kept.transform().SetPosition({10, 4, 0});
    // Keeping the world pose means working out new local values: the offset (0, 4, 0) turned back
    // by 90 degrees is (4, 0, 0), and halved for the scale (2, 0, 0). The local scale has to
    // shrink too, for the world scale to stay 1.
    kept.transform().SetParent(&parent.transform(), true);
    ExpectNear(kept.transform().position(), {10, 4, 0});
    ExpectNear(kept.transform().localPosition(), {2, 0, 0});
    ExpectNear(kept.transform().lossyScale(), {1, 1, 1});

    GameObject& local = GameObject::Create("Local");
    local.transform().SetLocalPosition({1, 0, 0});
    // Keeping the local values moves the object instead: (1, 0, 0) doubled is (2, 0, 0), turned 90
    // degrees (0, 2, 0), and from the parent at x = 10 it lands on (10, 2, 0).
    local.transform().SetParent(&parent.transform(), false);
    ExpectNear(local.transform().position(), {10, 2, 0});

    // Moving the parent moves the child; detaching keeps where it is.
    parent.transform().SetPosition({0, 0, 0});
    ExpectNear(local.transform().position(), {0, 2, 0});
    // Without the second argument the world pose is kept; keeping the local values would put the
    // object at (1, 0, 0).
    local.transform().SetParent(nullptr);
    ExpectNear(local.transform().position(), {0, 2, 0});
    EXPECT_EQ(local.transform().parent(), nullptr);
}

TEST_F(ObjectModelTest, InstantiatingATemplateRedirectsReferencesIntoTheCopy) {
    // References are written as paths below the template's root, so "Body/Hand" is the Hand under
    // Body. Hand is inactive, which must neither hide it from a reference nor be lost in the copy.
    world.WriteResource("Prefabs/Rig.json", R"({
      "root": {"name": "Rig", "components": [
          {"type": "Linker", "target": "Body", "hand": "Body/Hand", "marker": "Body/Hand",
           "markers": ["Body", "Body/Hand"], "power": 2.5}],
        "children": [{"name": "Body", "components": [{"type": "Marker", "value": 1}],
                      "children": [{"name": "Hand", "active": false,
                                    "components": [{"type": "Marker", "value": 2}]}]}]}
    })");
    auto rig = engine::LoadResource<engine::Template>("Prefabs/Rig");
    ASSERT_TRUE(rig);
    // Two copies are made so that a reference shared between them, or still pointing into the
    // template, would be noticed.
    GameObject& a = world->Instantiate(*rig);
    GameObject& b = world->Instantiate(*rig);
    EXPECT_EQ(a.name(), "Rig(Clone)");

    for (GameObject* copy : {&a, &b}) {
        auto* l = copy->GetComponent<Linker>();
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->power, 2.5F);
        EXPECT_EQ(l->target.get(), &copy->transform().Find("Body")->gameObject());
        EXPECT_EQ(l->hand.get(), copy->transform().Find("Body/Hand"));
        EXPECT_EQ(l->marker->value, 2);
        ASSERT_EQ(l->markers.size(), 2U);
        // The first marker belongs to Body, whose parent must be the root of this very copy.
        EXPECT_EQ(l->markers[0]->gameObject().transform().parent(), &copy->transform());
        EXPECT_FALSE(copy->transform().Find("Body/Hand")->gameObject().activeSelf());
    }
    EXPECT_NE(a.GetComponent<Linker>()->marker.get(), b.GetComponent<Linker>()->marker.get());

    // Copying a live object: references that leave the copied tree keep their target.
    GameObject& outsider = GameObject::Create("Outsider");
    a.GetComponent<Linker>()->outside = &outsider;
    a.GetComponent<Linker>()->notDescribed = 7;
    GameObject& c = world->Instantiate(a);
    EXPECT_EQ(c.GetComponent<Linker>()->outside.get(), &outsider);
    EXPECT_EQ(c.GetComponent<Linker>()->notDescribed, 0) << "only described fields are copied";
    // The copy of a copy gets the suffix a second time. The source's root is "Rig(Clone)", so this
    // name shows that the marker reference now leads into the new tree.
    EXPECT_EQ(c.GetComponent<Linker>()->marker->gameObject().transform().root().gameObject().name(),
              "Rig(Clone)(Clone)");
}

}  // namespace

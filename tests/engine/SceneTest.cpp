// [Engine][Scenes] scene files, scene loads and their errors.
#include <gtest/gtest.h>

#include "engine/Behaviour.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/TextAsset.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::GameObject;
using engine::Ref;

int g_destroyed = 0;

class Settings : public engine::Behaviour {
  public:
    bool flag = false;
    int count = 0;
    float power = 0;
    std::string label;
    engine::Vec3 offset;
    engine::Color tint;
    Ref<GameObject> other;
    std::shared_ptr<engine::TextAsset> text;
    bool awokeWithOther = false;

    void Awake() override { awokeWithOther = static_cast<bool>(other); }
    void OnDestroy() override { ++g_destroyed; }
};

class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Describe<Settings>("Settings")
            .Field("flag", &Settings::flag)
            .Field("count", &Settings::count)
            .Field("power", &Settings::power)
            .Field("label", &Settings::label)
            .Field("offset", &Settings::offset)
            .Field("tint", &Settings::tint)
            .Field("other", &Settings::other)
            .Field("text", &Settings::text);
        g_destroyed = 0;
        world.WriteResource("Notes/Hello.txt", "hello");
        world.WriteResource("Scenes/A.json", R"({"objects": [
            {"name": "Keeper", "components": [{"type": "Settings"}]},
            {"name": "Local", "position": [1, 2, 3], "rotation": [0, 0, 90],
             "components": [{"type": "Settings", "flag": true, "count": 3, "power": 1.5,
                             "label": "x", "offset": [1, 2], "tint": "#ff000080",
                             "other": "Keeper", "text": "Notes/Hello"}],
             "children": [{"name": "Hidden", "active": false}]}
        ]})");
        world.WriteResource("Scenes/B.json", R"({"objects": [{"name": "InB"}]})");
        world->SetSceneList({"Scenes/A", "Scenes/B"});
    }
    testsupport::TestWorld world;
};

TEST_F(SceneTest, SceneFilesBindFieldsAndReferencesBeforeAwake) {
    ASSERT_TRUE(world->LoadSceneImmediate(0));
    GameObject* local = world->Find("Local");
    ASSERT_NE(local, nullptr);
    auto* s = local->GetComponent<Settings>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->flag);
    EXPECT_EQ(s->count, 3);
    EXPECT_EQ(s->power, 1.5F);
    EXPECT_EQ(s->label, "x");
    EXPECT_EQ(s->offset, (engine::Vec3{1, 2, 0}));
    EXPECT_NEAR(s->tint.a, 128.0 / 255.0, 1e-6);
    EXPECT_EQ(s->other->name(), "Keeper");
    EXPECT_TRUE(s->awokeWithOther);
    ASSERT_TRUE(s->text);
    EXPECT_EQ(s->text->text(), "hello");
    EXPECT_NEAR(local->transform().eulerAngles().z, 90, 1e-3);
    EXPECT_EQ(local->transform().Find("Hidden")->gameObject().activeSelf(), false);
    EXPECT_EQ(world->activeSceneIndex(), 0);
}

TEST_F(SceneTest, LoadingASceneKeepsPersistentObjectsAndDropsTheRestAtTheFrameEnd) {
    ASSERT_TRUE(world->LoadSceneImmediate(0));
    GameObject* keeper = world->Find("Keeper");
    Ref<GameObject> local = world->Find("Local");
    engine::DontDestroyOnLoad(*keeper);
    GameObject& spawned = GameObject::Create("Spawned");
    Ref<GameObject> spawnedRef = &spawned;

    ASSERT_TRUE(engine::SceneManager::LoadScene(1));
    EXPECT_TRUE(local) << "the load happens at the end of the frame";
    world->Step(0.02);
    EXPECT_FALSE(local);
    EXPECT_FALSE(spawnedRef);
    EXPECT_EQ(g_destroyed, 1) << "OnDestroy of the dropped scene's behaviour";
    EXPECT_EQ(world->Find("Keeper"), keeper);
    EXPECT_NE(world->Find("InB"), nullptr);
    EXPECT_EQ(engine::SceneManager::activeSceneIndex(), 1);

    engine::LogCapture log;
    EXPECT_FALSE(engine::SceneManager::LoadScene(7));
    EXPECT_TRUE(log.Contains("LoadScene: no scene with index 7"));
}

struct BrokenCase {
    const char* name;
    std::string document;
    const char* expected;  // part of the error line
};

void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

// Objects nested `depth` deep, each the only child of the one before.
std::string Deep(int depth) {
    std::string out;
    for (int i = 0; i < depth; ++i)
        out += R"({"name": "n", "children": [)";
    for (int i = 0; i < depth; ++i)
        out += "]}";
    return out;
}

class BrokenSceneTest : public SceneTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenSceneTest, ABrokenSceneFileNamesTheFileAndThePlaceAndBuildsTheRest) {
    const BrokenCase& c = GetParam();
    world.WriteResource("Scenes/Broken.json", c.document);
    world->SetSceneList({"Scenes/Broken"});
    engine::LogCapture log;
    EXPECT_FALSE(world->LoadSceneImmediate(0));
    EXPECT_EQ(log.Count(engine::LogLevel::Error, c.expected), 1U)
        << "log was:\n"
        << testing::PrintToString(log.messages());
    if (!std::string(c.name).starts_with("json") && std::string(c.name) != "shape") {
        EXPECT_NE(world->Find("Survivor"), nullptr) << "the rest of the scene is built";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenSceneTest,
    ::testing::Values(
        BrokenCase{"json", R"({"objects": [)", "Scenes/Broken: (top): not valid JSON"},
        BrokenCase{"shape", R"({"things": []})",
                   "Scenes/Broken: (top): a scene is an object with an \"objects\" array"},
        BrokenCase{"type",
                   R"({"objects": [{"name": "Survivor", "components": [{"type": "Nope"}]}]})",
                   "Scenes/Broken: objects[0] 'Survivor'/components[0] Nope: unknown component "
                   "type 'Nope'"},
        BrokenCase{
            "field",
            R"({"objects": [{"name": "Survivor", "components": [{"type": "Settings", "cout": 1}]}]})",
            "objects[0] 'Survivor'/components[0] Settings/cout: Settings has no field 'cout'"},
        BrokenCase{
            "value",
            R"({"objects": [{"name": "Survivor", "components": [{"type": "Settings", "count": "3"}]}]})",
            "components[0] Settings/count: expected an integer"},
        BrokenCase{
            "path",
            R"({"objects": [{"name": "Survivor", "components": [{"type": "Settings", "other": "Ghost/Arm"}]}]})",
            "components[0] Settings/other: no object at path 'Ghost/Arm'"},
        BrokenCase{
            "resource",
            R"({"objects": [{"name": "Survivor", "components": [{"type": "Settings", "text": "../etc/passwd"}]}]})",
            "is not a resource path"},
        BrokenCase{"position", R"({"objects": [{"name": "Survivor", "position": [1, "a"]}]})",
                   "objects[0] 'Survivor'/position: expected a number at [1]"},
        BrokenCase{"json_number",
                   "{\"objects\": [{\"name\": \"Survivor\",\n \"position\": [1e999999, 0]}]}",
                   "Scenes/Broken: (top): not valid JSON: line 2, column 15: number overflow"},
        BrokenCase{"json_deep", "{\"objects\": [" + Deep(100000) + "]}",
                   "Scenes/Broken: (top): not valid JSON: line 1, column "},
        BrokenCase{"deep_objects", R"({"objects": [{"name": "Survivor"}, )" + Deep(60) + "]}",
                   "objects nest deeper than 48 levels"},
        BrokenCase{"huge", R"({"objects": [{"name": "Survivor", "position": [1e20, 0]}]})",
                   "'Survivor'/position/[0]: the number 1e+20 is out of range"},
        BrokenCase{
            "huge_field",
            R"({"objects": [{"name": "Survivor", "components": [{"type": "Settings", "power": -1e300}]}]})",
            "Settings/power: the number -1e+300 is out of range"},
        BrokenCase{
            "wide_integer",
            R"({"objects": [{"name": "Survivor", "components": [{"type": "Settings", "count": 2147483648}]}]})",
            "Settings/count: the integer 2147483648 is out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneTest, AMissingSceneFileIsReported) {
    world->SetSceneList({"Scenes/Absent"});
    engine::LogCapture log;
    EXPECT_FALSE(world->LoadSceneImmediate(0));
    EXPECT_TRUE(log.Contains("Scene 'Scenes/Absent' (index 0): no file Scenes/Absent.json"));
}

}  // namespace

/*
 * Connects the developer scene's buttons to test behaviours and a scene load, and reopens that
 * scene on a key. DevTests::Start binds each button by its path below the root, while DevKey keeps
 * one object alive over scene loads and polls the key in Update.
 */
#include "legacy/devtest/DevTests.h"

#include <functional>
#include <string>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/render/Input.h"
#include "engine/ui/Button.h"
#include "legacy/devtest/AdsIdsTest.h"
#include "legacy/devtest/RemoteConfigTest.h"
#include "legacy/devtest/SelfAdsTest.h"

engine::Ref<DevKey> DevKey::kept_;

namespace {

void Bind(engine::GameObject& root, const std::string& path, std::function<void()> action) {
    engine::Transform* t = root.transform().Find(path);
    engine::Button* button = t ? t->gameObject().GetComponent<engine::Button>() : nullptr;
    if (!button) {
        // A wrong path costs only its own button: the error is logged and the other bindings go
        // on.
        engine::Log::Error("DevTests: no button " + path);
        return;
    }
    button->onClick.AddListener(std::move(action));
}

template <class T>
std::function<void()> TestOf(engine::GameObject& go) {
    // Holds a Ref instead of a raw pointer, so a press does nothing when the component is absent.
    return [ref = engine::Ref<T>(go.GetComponent<T>())] {
        if (T* test = ref.get()) test->Test();
    };
}

}  // namespace

void DevTests::Start() {
    engine::GameObject& go = gameObject();
    Bind(go, "btnAdsIds", TestOf<AdsIdsTest>(go));
    Bind(go, "btnRemoteConfig", TestOf<RemoteConfigTest>(go));
    Bind(go, "btnMoreGames", TestOf<SelfAdsTest>(go));
    Bind(go, "btnGame", [] { engine::Engine::current().LoadScene(0); });
}

void DevTests::Describe() {
    engine::Describe<DevTests>("DevTests");
    engine::Describe<DevKey>("DevKey");
    engine::Describe<AdsIdsTest>("AdsIdsTest").Method("Test", &AdsIdsTest::Test);
    engine::Describe<RemoteConfigTest>("RemoteConfigTest").Method("Test", &RemoteConfigTest::Test);
    engine::Describe<SelfAdsTest>("SelfAdsTest").Method("Test", &SelfAdsTest::Test);
}

void DevKey::Awake() {
    // A second DevKey, as a repeated load of its scene can make, removes its whole object and the
    // first stays.
    if (DevKey* kept = kept_.get(); kept && kept != this) {
        engine::Destroy(&gameObject());
        return;
    }
    kept_ = this;
    engine::DontDestroyOnLoad(gameObject());
}

void DevKey::Update() {
    if (!engine::Input::GetKeyDown(engine::Key::D)) return;
    engine::Engine& e = engine::Engine::current();
    if (e.activeSceneIndex() != DevTests::kSceneIndex) e.LoadScene(DevTests::kSceneIndex);
}

#include "sdk/core/SdkLoading.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace VelSDK {

namespace {

constexpr const char* kTemplate = "SdkLoading";
constexpr const char* kTextPath = "ImgLoading/TxtLoading";
constexpr const char* kSpinnerPath = "ImgLoading/ImgLoadBg/ImgLoad";
constexpr float kDegreesPerSecond = 180;
constexpr float kGiveUpAfter = 2;  // seconds of time-out message before the overlay gives up

}  // namespace

engine::Ref<SdkLoading> SdkLoading::instance_;

void SdkLoading::Describe() {
    engine::Describe<SdkLoading>("SdkLoading").Field("tapArea", &SdkLoading::tapArea_);
}

SdkLoading* SdkLoading::Instance() {
    return instance_.get();
}

void SdkLoading::Show(std::optional<std::string> timeOutTips, float timeIndex,
                      Action timeOutAction) {
    if (!instance_) instance_ = Create();
    SdkLoading& self = *instance_;
    ++self.shows_;
    self.m_TimeOutAction = std::move(timeOutAction);
    if (engine::Text* text = self.txtLoading.get()) text->SetText("Loading...");
    self.m_TimeOutTips = std::move(timeOutTips);
    self.m_IsTimeOut = false;
    self.timeIndex = timeIndex;
    self.gameObject().SetActive(true);
}

SdkLoading* SdkLoading::Create() {
    Describe();
    engine::Engine& engine = engine::Engine::current();
    SdkLoading* loading = nullptr;
    if (auto layout = engine.resources().Load<engine::Template>(kTemplate)) {
        engine::GameObject& object = engine.Instantiate(*layout);
        loading = object.GetComponent<SdkLoading>();
        engine::Transform* text = object.transform().Find(kTextPath);
        if (loading && text && text->GetComponent<engine::Text>()) {
            loading->txtLoading = text->GetComponent<engine::Text>();
            engine.DontDestroyOnLoad(object);
            return loading;
        }
        engine::Log::Error(
            "VelSDK: the layout \"SdkLoading\" needs an SdkLoading on its root and a Text at " +
            std::string(kTextPath));
        engine.Destroy(&object);
    } else {
        engine::Log::Error("VelSDK: the loading overlay's layout \"SdkLoading\" is missing");
    }
    // Nothing to show, but the wait still runs: the caller's time-out action is its fall-back
    // (a self-promotion ad when no network ad came) and must not be lost with the picture.
    engine::GameObject& bare = engine::GameObject::Create(kTemplate);
    loading = &bare.AddComponent<SdkLoading>();
    engine.DontDestroyOnLoad(bare);
    return loading;
}

void SdkLoading::Hide() {
    if (SdkLoading* loading = instance_.get()) loading->gameObject().SetActive(false);
}

void SdkLoading::Awake() {
    // The bare stand-in for a missing layout has no parts; its missing layout is logged.
    if (gameObject().transform().childCount() == 0 && !tapArea_) return;
    engine::Ref<SdkLoading> self = this;
    if (engine::Button* tap = tapArea_.get())
        tap->onClick.AddListener([self] {
            if (SdkLoading* loading = self.get()) loading->ClickHide();
        });
    else
        engine::Log::Warning("VelSDK: the loading overlay has no tap area");
}

void SdkLoading::Start() {
    loadAni = transform().Find(kSpinnerPath);
}

void SdkLoading::Update() {
    float dt = engine::Time::unscaledDeltaTime();
    if (engine::Transform* spinner = loadAni.get())
        spinner->Rotate({0, 0, -kDegreesPerSecond * dt});
    timeIndex -= dt;
    if (timeIndex < 0) {
        if (engine::Text* text = txtLoading.get()) text->SetText(m_TimeOutTips.value_or(""));
    }
    if (timeIndex < -kGiveUpAfter) {
        m_IsTimeOut = true;
        unsigned shows = shows_;
        RunTimeOutAction();
        // An action that showed the overlay again keeps it up for its own wait.
        if (shows_ == shows) Hide();
    }
}

void SdkLoading::ClickHide() {
    if (timeIndex > 0) return;
    gameObject().SetActive(false);
    RunTimeOutAction();
}

void SdkLoading::RunTimeOutAction() {
    // Taken out first: the action may start a new wait with an action of its own.
    Action action = std::move(m_TimeOutAction);
    m_TimeOutAction = nullptr;
    if (action) action();
}

}  // namespace VelSDK

/*
 * Builds the running game's engine and carries its window state from one run to the next.
 * InstallSubsystems adds the modules one by one and then registers the SDK's services; the order
 * of its calls matters. Saving and restoring the window both reach it through the RenderSystem, so
 * they need InstallSubsystems to have run first and return without effect when there is no window.
 * The two share a set of preference keys, written by one and read by the other.
 */
#include "app/Runtime.h"

#include "app/DevTools.h"
#include "engine/Engine.h"
#include "engine/anim/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"
#include "engine/web/WebRequests.h"
#include "legacy/SDKConfigImp.h"
#include "platform/adnet/Sandbox.h"
#include "platform/settings/Settings.h"
#include "sdk/ad/AdMgr.h"
#include "sdk/ad/selfads/SelfAdUnitsRegistration.h"
#include "sdk/core/SDKMgr.h"
#include "sdk/selfads/SelfAdsMgr.h"
#include "sdk/tools/StartServices.h"

namespace app {

void InstallSubsystems(engine::Engine& engine, const RuntimeOptions& options) {
    // The browser the game starts must not inherit the operator's secrets.
    engine::Application::HideFromChildProcesses(&platform::Settings::IsSecretEnvironmentName);
    engine::InputSystem::Ensure(engine);
    engine.AddSubsystem(std::make_unique<engine::WebRequests>(engine));
    engine.AddSubsystem(std::make_unique<engine::Physics2D>(engine));
    engine.AddSubsystem(std::make_unique<engine::Animation>(engine));
    engine.AddSubsystem(std::make_unique<engine::Audio>(engine));
    engine::RenderConfig render = engine::RenderConfig::From(engine.config());
    render.fullscreen = options.fullscreen;
    engine.AddSubsystem(std::make_unique<engine::RenderSystem>(engine, render));
    engine.AddSubsystem(std::make_unique<engine::UISystem>(engine));
    // Before the sandbox: the developer overlay takes the input on its panel even over a
    // full-screen test ad (it costs nothing while closed).
    if (options.inspector) InstallDevTools(engine);
    // After the UI: the test ads draw above every canvas and take input before it.
    platform::adnet::Sandbox::Configure();
    platform::adnet::Sandbox::Attach(engine);

    RegisterSDKConfigImp();
    // A function is handed over, not a pointer, so Instance() runs when the provider is called and
    // not while this argument is built.
    VelSDK::SDKMgr::SetAdMgrProvider(
        []() -> VelSDK::IAdMgr* { return &VelSDK::Ad::AdMgr::Instance(); });
    VelSDK::Tools::StartServices();
    VelSDK::SelfAds::SelfAdsMgr::Register();
    VelSDK::Ad::SelfAds::RegisterSelfAdUnits();
}

namespace {
constexpr const char* kWindowX = "arrow.window.x";
constexpr const char* kWindowY = "arrow.window.y";
constexpr const char* kWindowWidth = "arrow.window.width";
constexpr const char* kWindowHeight = "arrow.window.height";
constexpr const char* kWindowFullscreen = "arrow.window.fullscreen";

engine::Window* WindowOf(engine::Engine& engine) {
    auto* render = engine.subsystem<engine::RenderSystem>();
    return render ? render->window() : nullptr;
}
}  // namespace

void SaveWindowPlace(engine::Engine& engine) {
    engine::Window* window = WindowOf(engine);
    if (!window) return;
    engine::PrefStore& prefs = engine.prefs();
    // Written before the early return below, so a game that ends full screen still records that
    // state and keeps the windowed size saved earlier.
    prefs.SetInt(kWindowFullscreen, window->fullscreen() ? 1 : 0);
    // Full screen, the window's own size and place are those it had before, already saved.
    if (window->fullscreen()) return;
    const engine::Window::Place p = window->place();
    if (p.width <= 0 || p.height <= 0) return;
    prefs.SetInt(kWindowX, p.x);
    prefs.SetInt(kWindowY, p.y);
    prefs.SetInt(kWindowWidth, p.width);
    prefs.SetInt(kWindowHeight, p.height);
}

void RestoreWindowPlace(engine::Engine& engine, bool sizeGiven, bool fullscreenGiven) {
    engine::Window* window = WindowOf(engine);
    if (!window) return;
    engine::PrefStore& prefs = engine.prefs();
    const engine::Window::Place p{prefs.GetInt(kWindowX, 0), prefs.GetInt(kWindowY, 0),
                                  prefs.GetInt(kWindowWidth, 0), prefs.GetInt(kWindowHeight, 0)};
    // Missing keys read as 0, so a first start fails this minimum and keeps the window's size:
    // 1280x720 is restored, 0x0 or 199x600 is not. The second argument says whether a position was
    // saved at all, because 0,0 is also a real position.
    if (!sizeGiven && p.width >= 200 && p.height >= 150)
        window->SetPlace(p, prefs.HasKey(kWindowX) && prefs.HasKey(kWindowY));
    // Comes after SetPlace, so the windowed place is set first. A saved 0 does not turn full
    // screen off.
    if (!fullscreenGiven && prefs.GetInt(kWindowFullscreen, 0) == 1) window->SetFullscreen(true);
}

}  // namespace app

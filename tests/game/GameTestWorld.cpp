/*
 * Runs the game inside one test and moves it forward in whole frames of fixed length. Construction
 * clears the process-wide game state, then registers types, subsystems and scenes and routes ads
 * to the fake; Restart repeats that sequence around a new engine, and destruction clears the state
 * again. Lookups and Click work on the live hierarchy, but a click is only injected as screen
 * input, so callers step frames afterwards to see its effect.
 */
#include "tests/game/GameTestWorld.h"

#include <algorithm>
#include <stdexcept>

#include "app/Registration.h"
#include "app/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/GameMgr.h"
#include "legacy/GameInterface.h"
#include "legacy/GameR.h"
#include "legacy/SDKConfigImp.h"
#include "legacy/SDKImp.h"
#include "sdk/config/SDKConfig.h"
#include "sdk/core/SDKMgr.h"

namespace gametest {

namespace {
void ResetGameState() {
    GameMgr::ResetForTests();
    GameR::Reset();
    GameInterface::SetInterface(nullptr);
    VelSDK::SDKMgr::SetAdMgrProvider(nullptr);
}
}  // namespace

bool FakeAdMgr::ShowInterstitial(const std::string&, const VelSDK::Action& next, bool, float) {
    ++interstitials;
    if (holdInterstitials)
        pending.push_back(next);
    else if (next)
        next();
    return true;
}

bool FakeAdMgr::ShowReward(const VelSDK::Action& reward, const std::string&, const VelSDK::Action&,
                           const std::string&) {
    ++rewards;
    // With payRewards off the call still returns true but the reward never runs, like a show that
    // was left unpaid. The second callback is ignored either way.
    if (payRewards && reward) reward();
    return true;
}

void FakeAdMgr::CloseInterstitial() {
    // The list is moved out first because an action may ask for another interstitial, which would
    // push into the vector being walked. One held that way waits for the next CloseInterstitial.
    auto actions = std::move(pending);
    pending.clear();
    for (auto& a : actions)
        if (a) a();
}

GameTestWorld::GameTestWorld(int width, int height)
    : world_([width, height](engine::EngineConfig& c) {
          c.assetsDir = ARROW_SOURCE_ASSETS_DIR;
          c.screenWidth = width;
          c.screenHeight = height;
      }) {
    // Must come before Install, since the reset clears the ad provider that Install sets.
    ResetGameState();
    Install();
}

GameTestWorld::~GameTestWorld() {
    // The body runs before the members are destroyed, so the provider's pointer to ads_ is dropped
    // while ads_ still exists.
    ResetGameState();
}

void GameTestWorld::Install() {
    app::RegisterTypes();
    app::InstallSubsystems(engine());
    app::RegisterScenes(engine());
    // The provider captures a pointer to a member, so counters and held actions in ads_ carry over
    // a Restart.
    FakeAdMgr* fake = &ads_;
    VelSDK::SDKMgr::SetAdMgrProvider([fake] { return fake; });
}

void GameTestWorld::Restart() {
    ResetGameState();
    world_.Restart();
    Install();
}

void GameTestWorld::StartSdk() {
    VelSDK::SDKMgr::Instance().InitSDK(std::make_unique<SDKImp>(),
                                       std::make_unique<SDKConfigImp>());
}

void GameTestWorld::LoadScene(int index) {
    if (!engine().LoadSceneImmediate(index)) throw std::runtime_error("scene did not load");
    Frames(1);
}

void GameTestWorld::Frames(int n) {
    for (int k = 0; k < n; ++k)
        engine().Step(kFrame);
}

engine::GameObject* GameTestWorld::Find(const std::string& path) const {
    // "People/Torso/Head" splits into "People" and "Torso/Head"; a path without a slash leaves the
    // rest empty, and the root itself is the answer.
    std::string first = path.substr(0, path.find('/'));
    std::string rest = path.size() > first.size() ? path.substr(first.size() + 1) : "";
    for (engine::GameObject* root : world_.engine().RootObjects()) {
        if (root->name() != first) continue;
        if (rest.empty()) return root;
        // A root that has the name but lacks the child path doesn't end the search, as a later
        // root may share the name.
        if (engine::Transform* t = root->transform().Find(rest)) return &t->gameObject();
    }
    return nullptr;
}

engine::GameObject& GameTestWorld::Get(const std::string& path) const {
    engine::GameObject* o = Find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
}

bool GameTestWorld::Click(const std::string& button) {
    // The last one in hierarchy order is drawn on top of the others.
    engine::Button* found = nullptr;
    for (engine::GameObject* root : engine().RootObjects())
        for (engine::Button* b : root->GetComponentsInChildren<engine::Button>(false))
            if (b->gameObject().name() == button && b->isActiveAndEnabled()) found = b;
    auto* rt = found ? dynamic_cast<engine::RectTransform*>(&found->transform()) : nullptr;
    engine::Canvas* canvas =
        found ? found->gameObject().GetComponentInParent<engine::Canvas>() : nullptr;
    // Covers a missing button as well, because both pointers are null then.
    if (!rt || !canvas) return false;
    // Corners 0 and 2 are diagonal, so their mean is the centre: (0, 0) and (40, 20) give (20,
    // 10).
    auto c = rt->GetWorldCorners();
    engine::Vec3 s = canvas->rootCanvas().CanvasToScreen().MultiplyPoint((c[0] + c[2]) * 0.5F);
    engine::Input::InjectClick({s.x, s.y});
    return true;
}

engine::Vec2 GameTestWorld::ScreenOf(engine::Vec3 world) const {
    engine::Vec3 s = engine::Camera::main()->WorldToScreenPoint(world);
    return {s.x, s.y};
}

void GameTestWorld::SkipIntro(double seconds) {
    // Stops at the first frame without an Intro object, or after about 240 frames for the default
    // 4 seconds. If there is none at the start, no frame runs.
    for (int k = 0; k < static_cast<int>(seconds / kFrame) && engine().Find("Intro"); ++k)
        Frames(1);
}

size_t GameTestWorld::SoundsPlayed(const std::string& clip) const {
    size_t n = 0;
    if (auto* audio = engine::Audio::current())
        for (const auto& r : audio->journal())
            if (r.clip == clip) ++n;
    return n;
}

void GameTestWorld::ClearSounds() {
    if (auto* audio = engine::Audio::current()) audio->ClearJournal();
}

engine::Rect ScreenRect(engine::GameObject& go) {
    // The reference cast throws for an object without a RectTransform, whereas Click returns
    // false.
    auto& rt = dynamic_cast<engine::RectTransform&>(go.transform());
    const engine::Mat4 toScreen =
        go.GetComponentInParent<engine::Canvas>()->rootCanvas().CanvasToScreen();
    // The limits start inverted so the first corner replaces all four; taking extremes over every
    // corner also gives the bounding box of a rotated element.
    float x0 = 1e30F, y0 = 1e30F, x1 = -1e30F, y1 = -1e30F;
    for (const engine::Vec3& c : rt.GetWorldCorners()) {
        const engine::Vec3 p = toScreen.MultiplyPoint(c);
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return engine::Rect::MinMax(x0, y0, x1, y1);
}

}  // namespace gametest

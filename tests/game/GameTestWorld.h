// The whole game for one test: the real runtime (app::InstallSubsystems) on a TestWorld with the
// real assets, a small offscreen screen, the game's types and scenes, a manual clock, and helpers
// to find objects and to press on the screen through injected pointer events. Process-wide game
// state is reset before and after.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/audio/Audio.h"
#include "engine/render/Rect.h"
#include "sdk/core/IAdMgr.h"
#include "tests/support/TestWorld.h"

namespace gametest {

// An ad bootstrap that records what the game asks for. Interstitials run their action at once
// unless `holdInterstitials`, in which case the test closes them with CloseInterstitial().
class FakeAdMgr : public VelSDK::IAdMgr {
  public:
    int interstitials = 0;
    int rewards = 0;
    int bannersShown = 0;
    int bannersHidden = 0;
    bool holdInterstitials = false;
    bool payRewards = true;
    bool askingConsent = false;  // the consent question or dialog is up
    std::vector<VelSDK::Action> pending;

    void Init(std::unique_ptr<VelSDK::Config::SDKConfig>) override {}
    bool ShowBanner(const std::string&) override { return ++bannersShown, true; }
    bool HideBanner() override { return ++bannersHidden, true; }
    bool ShowBanner_2(const std::string&) override { return true; }
    bool HideBanner_2() override { return true; }
    bool ShowInterstitial(const std::string&, const VelSDK::Action& next, bool, float) override;
    bool ShowReward(const VelSDK::Action& reward, const std::string&, const VelSDK::Action&,
                    const std::string&) override;
    bool IsEU() const override { return false; }
    void ShowGDPRConsentDialog(std::function<void(bool)>) override {}
    void SetIsEUAccpetPersonalizedAds(bool) override {}
    void SetNpa(bool) override {}
    bool IsAskingConsent() const override { return askingConsent; }
    void CloseInterstitial();
};

class GameTestWorld {
  public:
    static constexpr double kFrame = 1.0 / 60.0;

    // The window (offscreen) and the screen are `width` x `height` pixels.
    explicit GameTestWorld(int width = 320, int height = 180);
    ~GameTestWorld();

    engine::Engine& engine() { return world_.engine(); }
    testsupport::TestWorld& world() { return world_; }
    FakeAdMgr& ads() { return ads_; }

    // A new engine on the same folders, as after the player restarts the game.
    void Restart();
    // Loads a scene now and runs its first frame.
    void LoadScene(int index);
    void Frames(int n = 1);
    void Advance(double seconds) { Frames(static_cast<int>(std::lround(seconds / kFrame))); }
    // Starts the SDK with the fake ad bootstrap (the menu's Ads behaviour does it there).
    void StartSdk();

    // An object by path from a top-level object ("People/Torso"), inactive ones too; null when
    // absent.
    engine::GameObject* Find(const std::string& path) const;
    engine::GameObject& Get(const std::string& path) const;
    // Clicks the first active button of that name, through the screen. False when none is shown.
    bool Click(const std::string& button);
    engine::Vec2 ScreenOf(engine::Vec3 world) const;
    // Plays until the menu's intro is over (or `seconds` pass).
    void SkipIntro(double seconds = 4);
    // Sounds started since the last ClearSounds, by clip name.
    size_t SoundsPlayed(const std::string& clip) const;
    void ClearSounds();

  private:
    void Install();
    FakeAdMgr ads_;
    mutable testsupport::TestWorld world_;
};

// Where a UI element is on the screen, in pixels (y down).
engine::Rect ScreenRect(engine::GameObject& go);

}  // namespace gametest

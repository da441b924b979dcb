// The play screen: level and distance labels, the sound switch, and the win, miss and defeat
// panels shown 0.2 s after a result (the win panel after an interstitial every third level from
// the second on). Its buttons go to the next level, continue, get a free continue through a
// rewarded advertisement, or return to the menu. Owns the wall-hit sound.
#pragma once

#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Sprite.h"
#include "game/PlayScreen.h"
#include "screens/View.h"

class GamePlay : public View, public PlayScreen {
  public:
    static constexpr float kPanelDelay = 0.2F;  // game seconds from a result to its panel
    // Engine preference: 1 once the player has won a level, so the aiming hint stays away.
    static constexpr const char* kHintDoneKey = "HintDone";

    std::shared_ptr<engine::Sprite> on, off;
    std::shared_ptr<engine::Sprite> starFull, starEmpty;  // the win panel's stars
    engine::Ref<engine::AudioSource> HitSource;
    engine::Ref<engine::Animator> AnimatorPeople;

    void ViewAwake() override;
    void Start() override;
    void OnDestroy() override;
    void HandButton(engine::GameObject& go) override;
    // The platform's back key (Esc) does what the screen's menu button does.
    void Update() override;

    void ShowResult(bool win) override;
    void Defeated() override;
    void NextLevel(int currentLevel, float distance) override;
    void ContinueGame() override;
    engine::AudioSource* hitSource() const override { return HitSource.get(); }
    engine::Animator* animatorPeople() const override { return AnimatorPeople.get(); }
    void WinShow();
    void OverShow();
    void ShowDefeated();

    // A distance as the label shows it: general format, at most 7 significant digits.
    static std::string FormatDistance(float distance);
    // Stars of a win after this many shots at the level: 3 for the first, 2 for the second, 1
    // later.
    static int StarsFor(int shots);
    // Whether winning the 0-based level asks for an interstitial first (levels shown 2, 5, 8...).
    static bool InterstitialAfterWin(int level);
    // The buttons that continue the same level: one on the miss panel, one on the defeat panel.
    static bool IsContinueButton(const std::string& name);

    static void Describe();

  private:
    void SetPanel(const char* name, bool shown);
    void ShowSoundState();
    void ShowStars(int stars);
    void ShowHint(bool shown);
};

// The play screen: level and distance labels, the sound switch, and the win, miss and defeat
// panels shown 0.2 s after a result (the win panel after an interstitial every third level from
// the second on). Its buttons go to the next level, continue, get a free continue through a
// rewarded advertisement, or return to the menu. Owns the wall-hit sound.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Sprite.h"
#include "game/PlayScreen.h"
#include "game/ShotOutcome.h"
#include "screens/View.h"

class GamePlay : public View, public PlayScreen {
  public:
    static constexpr float kPanelDelay = 0.2F;  // game seconds from a result to its panel
    // A winning arrow at the apple: the game runs at kSlowScale for kSlowSeconds of real time.
    static constexpr float kSlowScale = 0.25F;
    static constexpr float kSlowSeconds = 0.35F;
    // A hit of the person: the game stops for kHitStopSeconds of real time, then the camera
    // shakes for kShakeSeconds, kShakeUnits at first.
    static constexpr float kHitStopSeconds = 0.08F;
    static constexpr float kShakeSeconds = 0.3F;
    static constexpr float kShakeUnits = 0.12F;
    // The win panel's stars land one by one, this many game seconds apart (the first after one
    // step), each with its sound.
    static constexpr float kStarStep = 0.3F;
    static constexpr float kToastSeconds = 2.5F;  // real seconds an achievement's toast stays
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
    // The camera's shake after a hit of the person.
    void LateUpdate() override;
    // Where DISTANCE goes, beside LEVEL or under it on a narrow screen (canvas units).
    static constexpr float kHudSideBySideWidth = 740;
    static constexpr engine::Vec2 kDistanceBesideLevel{238, -20};
    static constexpr engine::Vec2 kDistanceUnderLevel{24, -92};

    void ShowResult(bool win) override;
    void Defeated() override;
    void NextLevel(int currentLevel, float distance) override;
    void ContinueGame() override;
    void AchievementUnlocked(Achievement a) override;
    engine::AudioSource* hitSource() const override { return HitSource.get(); }
    engine::Animator* animatorPeople() const override { return AnimatorPeople.get(); }
    void WinShow();
    void OverShow();
    void ShowDefeated();

    // A distance as the label shows it: general format, at most 7 significant digits.
    static std::string FormatDistance(float distance);
    // Whether winning the 0-based level asks for an interstitial first (levels shown 2, 5, 8...).
    static bool InterstitialAfterWin(int level);
    // The buttons that continue the same level: one on the miss panel, one on the defeat panel.
    static bool IsContinueButton(const std::string& name);

    static void Describe();

    // Stars landed on the win panel so far.
    int starsShown() const { return starsShown_; }
    // The achievement the toast shows, or none; the ones waiting after it.
    const std::vector<Achievement>& toasts() const { return toasts_; }

  private:
    void LayoutHud();
    void SetPanel(const char* name, bool shown);
    void ShowSoundState();
    void ShowStars(int stars);
    void ShowHint(bool shown);
    // Puts the words for `shot` on the panel `panel` (its ribbon and its message).
    void ShowWords(const char* panel, const char* ribbon, const char* message,
                   const ShotOutcome& shot);
    void ShowWinPanel();
    engine::Routine LandStars(int stars);
    engine::Routine SlowMotion();
    engine::Routine HitStop();
    engine::Routine Toasts();
    void StartMoment(engine::Routine routine);
    void EndMoment();
    // A sound the sound switch mutes, on the screen's object.
    void PlayCue(const char* clip);

    ShotOutcome winShot_, overShot_, defeatShot_;
    int starsShown_ = 0;
    engine::RoutineHandle stars_{}, moment_{}, toast_{};
    bool inMoment_ = false;
    float shakeLeft_ = 0;       // real seconds of shake to go
    engine::Vec3 shakeBase_{};  // where the camera rests
    engine::Vec3 shakenAt_{};   // where the shake left it last frame
    std::vector<Achievement> toasts_;
    engine::Ref<engine::AudioSource> cues_;
};

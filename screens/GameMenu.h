// The menu screen: play, sound, rate, share, rank, leaderboard, privacy and exit buttons, the
// sound-state picture "imgState" and the menu's own loading picture shown when play is pressed.
#pragma once

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/render/Sprite.h"
#include "screens/View.h"

class GameMenu : public View {
  public:
    static constexpr float kPlayDelay = 0.2F;  // game seconds from the play button to StartGame
    static constexpr float kNoticeSeconds = 2.5F;
    // The scene's root object that holds the notice "imgNotice" (with its line "txtNotice").
    static constexpr const char* kNoticeCanvas = "Notices";

    std::shared_ptr<engine::Sprite> on, off;  // sound-on and sound-off pictures
    engine::Ref<engine::GameObject> load;     // loading picture
    bool bShowedSelfAdIcon = false;

    void Start() override;
    void OnDestroy() override;
    void HandButton(engine::GameObject& go) override;
    // The platform's back key (Esc) on the first screen leaves the game (or closes the record
    // panel); failed attempts to open the browser are collected.
    void Update() override;
    void PlayGame();
    // A short line at the bottom of the screen, over everything but the inspector, gone after
    // kNoticeSeconds.
    void ShowNotice(const std::string& line);
    void HideNotice();
    // BEST and RANK: the host's leaderboard and achievements do not exist on the desktop, so
    // BEST shows the player's records here and RANK the achievements, locked and unlocked.
    void ShowRecords();
    void ShowAchievements();
    // Time played as the records panel says it: "45 s", "12 min", "3 h 05 min".
    static std::string FormatPlayTime(int64_t seconds);

    static void Describe();

  private:
    void ShowSoundState();
    void FindNotice();
    void SetText(const std::string& name, const std::string& value);
    // Closes the records or the achievements panel when one is up.
    bool ClosePanels();
};

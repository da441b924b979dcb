// The menu screen: play, sound, rate, share, rank, leaderboard, privacy and exit buttons, the
// sound-state picture "imgState" and the menu's own loading picture shown when play is pressed.
#pragma once

#include <memory>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/render/Sprite.h"
#include "screens/View.h"

class GameMenu : public View {
  public:
    static constexpr float kPlayDelay = 0.2F;  // game seconds from the play button to StartGame

    std::shared_ptr<engine::Sprite> on, off;  // sound-on and sound-off pictures
    engine::Ref<engine::GameObject> load;     // loading picture
    bool bShowedSelfAdIcon = false;

    void Start() override;
    void HandButton(engine::GameObject& go) override;
    // The platform's back key (Esc) on the first screen leaves the game.
    void Update() override;
    void PlayGame();

    static void Describe();

  private:
    void ShowSoundState();
};

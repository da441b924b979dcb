// What the game state and the arrow tell the play screen. The game owns this interface and the
// play screen (screens/) implements it and registers itself as `GameMgr::gamePlay`, so the game
// calls up without knowing any screen: call down, signal up.
#pragma once

#include "game/Achievements.h"

namespace engine {
class Animator;
class AudioSource;
}  // namespace engine

class PlayScreen {
  public:
    // A result was reported: the win (`win`) or the miss panel follows after its delay.
    virtual void ShowResult(bool win) = 0;
    // The person was hit: the defeat panel follows after its delay.
    virtual void Defeated() = 0;
    // The 0-based level `currentLevel` begins at `distance`: win panel hidden, labels refreshed.
    virtual void NextLevel(int currentLevel, float distance) = 0;
    // A fresh arrow on the same level: the defeat and miss panels are hidden.
    virtual void ContinueGame() = 0;
    // An achievement was unlocked in play: a toast says so.
    virtual void AchievementUnlocked(Achievement a) = 0;
    // The wall-hit sound the arrow plays, or null. Owned by the screen's object.
    virtual engine::AudioSource* hitSource() const = 0;
    // The person's animator the arrow plays "hit" on, or null. Owned by the scene.
    virtual engine::Animator* animatorPeople() const = 0;

  protected:
    ~PlayScreen() = default;
};

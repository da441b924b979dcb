// The game state: level being played, level record, sound switch, first-play flag and the audio
// sources the sound switch mutes. Starts games, advances levels, continues, receives the arrow's
// results and tells the screens, the bow and the legacy bridge.
//
// A plain object, process-wide: Create() makes a new one the live instance (the old one goes).
// Screens and the bow are held through weak handles, so a scene change never leaves them dangling.
// The screens sit a layer up: the play screen is told through PlayScreen, the interface the game
// owns, and the menu is only held.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/audio/AudioSource.h"
#include "game/PlayScreen.h"
#include "game/Records.h"
#include "game/ShotOutcome.h"
#include "sdk/tools/Action.h"

class GameMgr {
  public:
    static constexpr const char* STR_LEVELMAX = "STR_LEVELMAX";
    static constexpr const char* STR_MUTE = "STR_MUTE";
    static constexpr const char* isPlayedGameStr = "isPlayedGameStr";
    static constexpr float kLoadDelaySeconds = 1.5F;  // real time before the play scene loads

    // Reads the record and the sound switch from the running engine's file-backed store.
    GameMgr();

    // The live instance, or null.
    static GameMgr* Instance() { return instance_.get(); }
    // Constructs a new game state and makes it the live instance.
    static GameMgr& Create();
    // Tests: drops the live instance and forgets the first-play flag read from the store.
    static void ResetForTests();

    std::vector<engine::Ref<engine::AudioSource>> AudioSources;
    engine::Ref<engine::Behaviour> gameMenu;  // the menu screen, set when it starts
    engine::Ref<PlayScreen> gamePlay;         // the play screen, set when it is created
    engine::Ref<engine::GameObject> arrow;    // stuck in the person after a defeat
    bool backMuen = false;
    int currentLevel = 0;  // 0-based; shown as currentLevel + 1
    int levelMax = 1;
    bool mute = false;
    int i = 1;      // result counter
    int shots = 0;  // arrows shot at the current level
    // The result about to be reported, as the arrow saw it; the arrow sets it just before it
    // reports. A report that finds none of its kind here gets a plain outcome of that kind.
    ShotOutcome lastShot;
    Records records;

    // The outcome of the last result reported (stars filled in for a win).
    const ShotOutcome& reported() const { return reported_; }
    // Stars of a win after this many shots at the level: 3 for the first, 2 for the second, 1
    // later.
    static int StarsFor(int shots);

    int LevelMax() const { return levelMax; }
    void SetLevelMax(int value);
    bool Mute() const { return mute; }
    void SetMute(bool value);
    // 16 + 1.2 x level, in single precision.
    float Distance() const;
    int CurrentLevel() const { return currentLevel; }
    static float DistanceOf(int level);

    static bool IsPlayedGame();
    static void SetIsPlayedGame(bool value);

    void StartGame();
    void NextLevel();
    void ContinueGame();
    // The reward of a watched rewarded ad: the arrow stuck in the person is pulled out and the
    // game continues with a fresh one.
    void FreeContinue();
    // FreeContinue on the live instance, as the callback the ads bridge passes to the SDK; made
    // once and reused for every request.
    static const VelSDK::Action& FreeContinueAction();
    void ShowResult(bool b);
    void Defeated();
    // Waits 1.5 s of real time, then loads the play scene.
    static engine::Routine LoadDelay();

  private:
    static void BeginLoad();
    // Takes the arrow's outcome for a report of `kind` and keeps it as reported().
    const ShotOutcome& TakeShot(ShotKind kind);
    // Counts the reported result in the records and announces what it unlocks.
    void Record();
    void Announce(const std::vector<Achievement>& unlocked);

    ShotOutcome reported_;

    static std::unique_ptr<GameMgr> instance_;
    static int isPlayedGame;  // -1 not read yet, 0 never played, 1 played before
};

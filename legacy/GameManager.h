// The game-state bridge: one static call per game event. Records the state for the legacy
// cross-promotion layer (GameR) and routes the host calls (HostCall, the ads bridge).
#pragma once

#include <string>

#include "legacy/GameStateWLT.h"
#include "sdk/tools/Action.h"

class GameManager {
  public:
    static void GameStart();
    static void LoadGame();
    static void GamePause();
    static void GameOver();
    static void ExitMenu();
    static void ExitGame();
    static void SetGameState(GameStateWLT gs);
    static void SetPackage(const std::string& pn);
    // A rewarded advertisement whose reward, `rewardAction`, continues the game.
    static void GetFreeCoint(VelSDK::Action rewardAction);
    static void RateGame();
    static void ShareOther();
    static void OpenDownload(const std::string& pName);
    static void ShowLeaderboardsRequested(int maxlevel, int type);
    static void ShowAchievementsRequested(int maxlevel);
};

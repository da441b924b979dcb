/*
 * Records the game's state in GameR and passes the other requests on to Ads or HostCall. The state
 * calls simply overwrite the value: no transition is checked, so they may come in any order and
 * the last one wins. The class keeps no data of its own.
 */
#include "legacy/GameManager.h"

#include <utility>

#include "engine/Log.h"
#include "legacy/Ads.h"
#include "legacy/GameR.h"
#include "legacy/HostCall.h"

void GameManager::GameStart() {
    GameR::gameState = GameStateWLT::MENU;
    engine::Log::Info("WLT++GameStart");
}

void GameManager::LoadGame() {
    GameR::gameState = GameStateWLT::GAMEPLAY;
    engine::Log::Info("WLT++LoadGame");
}

void GameManager::GamePause() {
    GameR::gameState = GameStateWLT::PAUSE;
    engine::Log::Info("WLT++GamePause");
}

void GameManager::GameOver() {
    GameR::gameState = GameStateWLT::GAMEOVER;
    engine::Log::Info("WLT++GameOver");
}

// Leaves the same state as GameStart; only the log line tells the two apart.
void GameManager::ExitMenu() {
    GameR::gameState = GameStateWLT::MENU;
    engine::Log::Info("WLT++ExitMenu");
}

void GameManager::ExitGame() {
    GameR::gameState = GameStateWLT::EXIT;
    engine::Log::Info("WLT++ExitGame");
}

// Unlike the named events, this writes no log line.
void GameManager::SetGameState(GameStateWLT gs) {
    GameR::gameState = gs;
}

void GameManager::SetPackage(const std::string& pn) {
    GameR::packageName = pn;
}

void GameManager::GetFreeCoint(VelSDK::Action rewardAction) {
    engine::Log::Info("WLT++GetFreeCoint");
    // Moved on, so no copy of the reward stays here and this function never runs it itself.
    Ads::ShowReward(std::move(rewardAction));
}

void GameManager::RateGame() {
    HostCall::rateGame();
}

void GameManager::ShareOther() {
    HostCall::ShareOther();
}

void GameManager::OpenDownload(const std::string& pName) {
    HostCall::OpenDownload(pName);
}

void GameManager::ShowLeaderboardsRequested(int maxlevel, int type) {
    HostCall::ShowLeaderboardsRequested(maxlevel, type);
}

void GameManager::ShowAchievementsRequested(int maxlevel) {
    HostCall::ShowAchievementsRequested(maxlevel);
}

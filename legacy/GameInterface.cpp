/*
 * Holds the process-wide coin hook and the game's implementation, which ignores the amount and
 * continues the game instead.
 */
#include "legacy/GameInterface.h"

#include "engine/Engine.h"
#include "game/GameMgr.h"

std::unique_ptr<GameInterface> GameInterface::gameInterface_;

void GameInterface::AddCoins(int coins) {
    (void)coins;
}

void GameInterface::SetInterface(std::unique_ptr<GameInterface> instance) {
    gameInterface_ = std::move(instance);
}

void GameInterfaceImp::AddCoins(int coins) {
    (void)coins;
    GameMgr* mgr = GameMgr::Instance();
    // Without a running game there is nothing to continue.
    if (!mgr) return;
    if (engine::GameObject* stuck = mgr->arrow.get()) engine::Destroy(stuck);
    mgr->arrow = nullptr;
    mgr->ContinueGame();
}

/*
 * Holds the installed coin hook; installing another destroys the previous one, so don't keep old
 * pointers.
 */
#include "legacy/GameInterface.h"

std::unique_ptr<GameInterface> GameInterface::gameInterface_;

void GameInterface::AddCoins(int coins) {
    (void)coins;
}

void GameInterface::SetInterface(std::unique_ptr<GameInterface> instance) {
    gameInterface_ = std::move(instance);
}

/*
 * Defines the process-wide package name and game state with their starting values.
 */
#include "legacy/GameR.h"

std::string GameR::packageName = "test";
GameStateWLT GameR::gameState = GameStateWLT::MENU;

void GameR::Reset() {
    packageName = "test";
    gameState = GameStateWLT::MENU;
}

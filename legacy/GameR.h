// What the legacy layer knows of the game: its package identifier and its current state.
// Process-wide; written by the game's launch step and by GameManager.
#pragma once

#include <string>

#include "legacy/GameStateWLT.h"

class GameR {
  public:
    static std::string packageName;  // "test" until the game's launch step sets it
    static GameStateWLT gameState;   // MENU at start

    // Tests: back to the initial values.
    static void Reset();
};

// The game's side of the bridge's coin hook: granting coins is the free continue of the game
// state. The bridge owns `GameInterface`; the game implements it.
#pragma once

#include "legacy/GameInterface.h"

// Grants a free continue: removes the arrow stuck in the person and gives a fresh one.
class GameInterfaceImp : public GameInterface {
  public:
    void AddCoins(int coins) override;
};

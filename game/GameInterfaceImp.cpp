/*
 * Passes the coin hook to the live GameMgr, if there is one, ignoring the amount.
 */
#include "game/GameInterfaceImp.h"

#include "game/GameMgr.h"

void GameInterfaceImp::AddCoins(int coins) {
    (void)coins;
    if (GameMgr* mgr = GameMgr::Instance()) mgr->FreeContinue();
}

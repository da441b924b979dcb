// The cross-promotion catalogue: its version, the promoted games in insertion order, and the
// first button position per game state in 800-wide reference units.
#pragma once

#include <vector>

#include "engine/Math.h"
#include "legacy/GameWL.h"

class GameWLManager {
  public:
    int id = -1;  // catalogue version, sent back as "AdsWLVersion"
    std::vector<GameWL> gameWLS;
    engine::Vec2 menuShowPos{25, 25};
    engine::Vec2 storeShowPos{0, 410};
    engine::Vec2 playShowPos{0, 410};
    engine::Vec2 exitShowPos{0, 410};

    // Drops the entry of the same package (exact comparison) and appends `gamewl` at the end.
    void addGameWL(GameWL gamewl);
    // Asks again for the pictures whose files have changed since they were read (a finished
    // download); the display decodes them when it draws them, a bounded share per frame
    // (PromoPictures), scaled by WLTAds::xScale / yScale. An entry whose file is missing or
    // unreadable gets no picture (logged). Decodes nothing itself.
    void loadTextures();
};

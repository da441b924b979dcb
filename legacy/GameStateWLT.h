// The game states the legacy cross-promotion layer draws its promotions for.
#pragma once

#include <cstdint>

enum class GameStateWLT : int32_t {
    NONE = 0,
    MENU = 1,
    EXIT = 2,
    PAUSE = 3,
    GAMEPLAY = 4,
    GAMEOVER = 5,
};

// The words of a result panel: the title ribbon and the line under it, chosen from what the
// arrow did (the stars of a win, the body part hit, how the miss ended and how near the apple
// it passed).
#pragma once

#include <string>

#include "game/ShotOutcome.h"

struct ResultWords {
    std::string ribbon;  // picture of the title, e.g. "UI/ribbon_perfect"
    std::string title;   // the title the ribbon shows
    std::string line;
};

ResultWords WordsFor(const ShotOutcome& shot);

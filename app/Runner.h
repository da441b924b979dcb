// Runs the game: builds the engine from the options, loads scene 0 and runs frames until the
// player quits (window) or the requested frames or seconds have run (headless).
#pragma once

#include "app/ExitCodes.h"
#include "app/Options.h"

namespace app {

int Run(const Options& options, const char* argv0);

}  // namespace app

/*
 * Tests two independent conditions at start and only logs, so a failed check stops nothing.
 */
#include "legacy/WLTCheck.h"

#include "engine/Log.h"
#include "legacy/GameInterface.h"
#include "legacy/GameR.h"

void WLTCheck::Start() {
    if (GameR::packageName == "test") engine::Log::Error("Package Name Not Set");
    if (!GameInterface::gameInterface()) engine::Log::Error("GameInterface Not Set");
}

/*
 * Logs a line, then asks HostCall to show more games.
 */
#include "legacy/devtest/SelfAdsTest.h"

#include "engine/Log.h"
#include "legacy/HostCall.h"

void SelfAdsTest::Test() {
    engine::Log::Info("SelfAdsTest: more games");
    HostCall::ShowMoreGames();
}

/*
 * Awake does all the launch work in one pass, and needs a running engine because the GameMgr it
 * creates reads its saved state from there.
 */
#include "game/GameContext.h"

#include <memory>

#include "engine/Engine.h"
#include "game/GameMgr.h"
#include "legacy/AdsIds.h"
#include "legacy/GameInterface.h"
#include "legacy/GameR.h"

void GameContext::Awake() {
    engine::Engine::current().app().SetSleepTimeout(engine::kSleepTimeoutNeverSleep);
    GameMgr::Create();
    GameR::packageName = kPackage;
    GameInterface::SetInterface(std::make_unique<GameInterface>());
    AdsIds::LoadFromSettings();
    engine::DontDestroyOnLoad(gameObject());
}

#include "screens/GameMenu.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/render/Input.h"
#include "game/GameMgr.h"
#include "legacy/GameManager.h"
#include "sdk/core/SDKMgr.h"

void GameMenu::Start() {
    if (!GameMgr::Instance()) {
        engine::Log::Error("GameMenu: no game state; the scene needs a GameContext");
        return;
    }
    GameMgr& mgr = *GameMgr::Instance();
    mgr.gameMenu = this;
    ShowSoundState();
    GameManager::GameStart();
    if (!bShowedSelfAdIcon) {
        bShowedSelfAdIcon = true;
        // Seam: the self-promotion icon (top right, (-46, -49), scale 0.9, refresh 10 s) comes
        // from the self-ads manager, which is not part of this build yet.
        engine::Log::Info("GameMenu: self-promotion icon not available in this build");
    }
}

void GameMenu::ShowSoundState() {
    bool mute = GameMgr::Instance() && GameMgr::Instance()->mute;
    if (auto it = ImageDict.find("imgState"); it != ImageDict.end() && it->second)
        it->second->SetSprite(mute ? off : on);
    if (auto it = TextDict.find("txtSound"); it != TextDict.end() && it->second)
        it->second->SetText(mute ? "SOUND OFF" : "SOUND ON");
}

void GameMenu::HandButton(engine::GameObject& go) {
    const std::string& name = go.name();
    if (!GameMgr::Instance()) return;
    GameMgr& mgr = *GameMgr::Instance();
    if (name == "btnPlay") {
        if (load) load->SetActive(true);
        Invoke("PlayGame", kPlayDelay);
    } else if (name == "btnSound") {
        mgr.SetMute(!mgr.Mute());
        ShowSoundState();
    } else if (name == "btnRate") {
        GameManager::RateGame();
    } else if (name == "btnShare") {
        GameManager::ShareOther();
    } else if (name == "btnRank") {
        GameManager::ShowAchievementsRequested(mgr.levelMax);
    } else if (name == "btnLevel") {
        GameManager::ShowLeaderboardsRequested(mgr.levelMax, 1);
    } else if (name == "btnPrivate") {
        VelSDK::SDKMgr::ShowPrivacy();
    } else if (name == "btnExit") {
        // Seam: the more-games panel with its exit button (refresh 10 s) belongs to the
        // self-ads manager, which is not part of this build yet.
        engine::Log::Info("GameMenu: more games are not available in this build");
    }
}

void GameMenu::Update() {
    if (!engine::Input::GetKeyDown(engine::Key::Escape)) return;
    engine::Log::Info("Back key: quit");
    engine::Engine::current().app().Quit();
}

void GameMenu::PlayGame() {
    if (GameMgr* mgr = GameMgr::Instance()) mgr->StartGame();
}

void GameMenu::Describe() {
    engine::Describe<GameMenu>("GameMenu")
        .Field("on", &GameMenu::on)
        .Field("off", &GameMenu::off)
        .Field("load", &GameMenu::load)
        .Method("PlayGame", &GameMenu::PlayGame);
}

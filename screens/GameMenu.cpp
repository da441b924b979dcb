#include "screens/GameMenu.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/render/Input.h"
#include "game/GameMgr.h"
#include "legacy/GameManager.h"
#include "sdk/core/SDKMgr.h"
#include "sdk/selfads/RectTransformExtensions.h"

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
        if (VelSDK::ISelfAdsMgr* selfAds = VelSDK::SDKMgr::SelfAds())
            selfAds->ShowSelfAdIcon(static_cast<int32_t>(VelSDK::SelfAds::AnchorPresets::TopRight),
                                    {-46, -49}, &transform(), {0.9F, 0.9F, 0.9F}, 10);
    }
}

void GameMenu::ShowSoundState() {
    if (auto it = ImageDict.find("imgState"); it != ImageDict.end() && it->second)
        it->second->SetSprite(GameMgr::Instance() && GameMgr::Instance()->mute ? off : on);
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
        if (VelSDK::ISelfAdsMgr* selfAds = VelSDK::SDKMgr::SelfAds())
            selfAds->ShowMoreSelfAd(true, 10);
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

#include "screens/GameMenu.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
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
    engine::Ref<GameMenu> self(this);
    engine::Engine::current().app().onOpenUrlFailed = [self](const std::string&,
                                                             const std::string& reason) {
        if (!self) return;
        engine::Log::Warning("GameMenu: could not open the browser: " + reason);
        self->ShowNotice("Could not open the browser");
    };
    FindNotice();
    GameManager::GameStart();
    if (!bShowedSelfAdIcon) {
        bShowedSelfAdIcon = true;
        engine::Behaviour* icon = nullptr;
        if (VelSDK::ISelfAdsMgr* selfAds = VelSDK::SDKMgr::SelfAds())
            icon = selfAds->ShowSelfAdIcon(
                static_cast<int32_t>(VelSDK::SelfAds::AnchorPresets::TopRight), {-46, -49},
                &transform(), {0.9F, 0.9F, 0.9F}, 10);
        // With the menu's buttons, under the record panel and the loading screen (drawn and
        // pressed after it), not on top of them.
        if (engine::Transform* buttons = transform().Find("Buttons"); icon && buttons)
            icon->transform().SetSiblingIndex(buttons->GetSiblingIndex() + 1);
    }
}

void GameMenu::FindNotice() {
    // The notice has a canvas of its own on the Notice layer, so that it shows over every
    // panel and dialog.
    engine::GameObject* notices = engine::Engine::current().Find(kNoticeCanvas);
    engine::Transform* panel = notices ? notices->transform().Find("imgNotice") : nullptr;
    engine::Transform* line = panel ? panel->Find("txtNotice") : nullptr;
    if (!panel || !line || !panel->GetComponent<engine::Image>() ||
        !line->GetComponent<engine::Text>()) {
        engine::Log::Error(std::string("GameMenu: no notice in \"") + kNoticeCanvas + "\"");
        return;
    }
    ImageDict["imgNotice"] = panel->GetComponent<engine::Image>();
    TextDict["txtNotice"] = line->GetComponent<engine::Text>();
}

void GameMenu::OnDestroy() {
    if (engine::Engine* e = engine::Engine::currentOrNull()) e->app().onOpenUrlFailed = nullptr;
}

void GameMenu::ShowNotice(const std::string& line) {
    auto it = TextDict.find("txtNotice");
    auto panel = ImageDict.find("imgNotice");
    if (it == TextDict.end() || !it->second || panel == ImageDict.end() || !panel->second) return;
    it->second->SetText(line);
    panel->second->gameObject().SetActive(true);
    CancelInvoke("HideNotice");
    Invoke("HideNotice", kNoticeSeconds);
}

void GameMenu::HideNotice() {
    if (auto panel = ImageDict.find("imgNotice"); panel != ImageDict.end() && panel->second)
        panel->second->gameObject().SetActive(false);
}

void GameMenu::ShowRecord(const std::string& title) {
    auto panel = ImageDict.find("imgRecord");
    if (panel == ImageDict.end() || !panel->second || !GameMgr::Instance()) return;
    if (auto it = TextDict.find("txtRecordTitle"); it != TextDict.end() && it->second)
        it->second->SetText(title);
    // The record is the 0-based level reached, stored from the third level on; the player counts
    // from 1.
    bool stored = engine::Engine::current().filePrefs().HasKey(GameMgr::STR_LEVELMAX);
    int best = stored ? GameMgr::Instance()->levelMax + 1 : 1;
    if (auto it = TextDict.find("txtRecord"); it != TextDict.end() && it->second)
        it->second->SetText("Best level: " + std::to_string(best));
    panel->second->gameObject().SetActive(true);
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
        const engine::Application& app = engine::Engine::current().app();
        int before = app.clipboardWrites();
        int sheets = app.shareSheets();
        GameManager::ShareOther();
        if (app.shareSheets() > sheets) {
            // The system's share sheet is up: it says itself what came of it.
        } else if (app.clipboardWrites() > before) {
            ShowNotice("Link copied");
        } else {
            engine::Log::Warning("GameMenu: the link could not be put on the clipboard");
            ShowNotice("Could not copy the link");
        }
    } else if (name == "btnRank") {
        GameManager::ShowAchievementsRequested(mgr.levelMax);
        ShowRecord("RANK");
    } else if (name == "btnLevel") {
        GameManager::ShowLeaderboardsRequested(mgr.levelMax, 1);
        ShowRecord("BEST");
    } else if (name == "btnRecordClose") {
        if (auto panel = ImageDict.find("imgRecord"); panel != ImageDict.end() && panel->second)
            panel->second->gameObject().SetActive(false);
    } else if (name == "btnPrivate") {
        VelSDK::SDKMgr::ShowPrivacy();
    } else if (name == "btnExit") {
        if (VelSDK::ISelfAdsMgr* selfAds = VelSDK::SDKMgr::SelfAds())
            selfAds->ShowMoreSelfAd(true, 10);
    }
}

void GameMenu::Update() {
    engine::Engine::current().app().PollOpeners();
    if (!engine::Input::GetKeyDown(engine::Key::Escape)) return;
    if (auto panel = ImageDict.find("imgRecord");
        panel != ImageDict.end() && panel->second && panel->second->gameObject().activeSelf()) {
        panel->second->gameObject().SetActive(false);
        return;
    }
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
        .Method("PlayGame", &GameMenu::PlayGame)
        .Method("HideNotice", &GameMenu::HideNotice);
}

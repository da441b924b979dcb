/*
 * Runs the main menu: Start ties it to the game state and finds the notice line, HandButton turns
 * a pressed object's name into an action, and Update handles the Back key. Panels and texts are
 * looked up by name in ImageDict and TextDict, and a missing entry is skipped rather than treated
 * as an error, so a misspelled name shows up only as something that does not change. Panels are
 * filled before they are switched on. Delayed steps go through Invoke with a method name.
 */
#include "screens/GameMenu.h"

#include <cstdio>
#include <iterator>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/render/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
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
    // The application holds this callback and could call it after the menu is gone, so it captures
    // a Ref and tests it instead of capturing `this`.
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
        // Set before the request, so an icon that could not be shown is not asked for again.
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

// Stores the panel and its line together or not at all; without them ShowNotice does nothing.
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

// The engine may already be gone when the menu is destroyed, hence the lookup that can return
// null.
void GameMenu::OnDestroy() {
    if (engine::Engine* e = engine::Engine::currentOrNull()) e->app().onOpenUrlFailed = nullptr;
}

void GameMenu::ShowNotice(const std::string& line) {
    auto it = TextDict.find("txtNotice");
    auto panel = ImageDict.find("imgNotice");
    if (it == TextDict.end() || !it->second || panel == ImageDict.end() || !panel->second) return;
    it->second->SetText(line);
    panel->second->gameObject().SetActive(true);
    // Restarts the countdown. Without the cancel, the timer of an earlier notice would hide this
    // one too soon.
    CancelInvoke("HideNotice");
    Invoke("HideNotice", kNoticeSeconds);
}

void GameMenu::HideNotice() {
    if (auto panel = ImageDict.find("imgNotice"); panel != ImageDict.end() && panel->second)
        panel->second->gameObject().SetActive(false);
}

void GameMenu::SetText(const std::string& name, const std::string& value) {
    if (auto it = TextDict.find(name); it != TextDict.end() && it->second)
        it->second->SetText(value);
}

// Rounds down to whole units: 59 gives "59 s", 60 gives "1 min", 3599 gives "59 min" and 3725
// gives "1 h 02 min".
std::string GameMenu::FormatPlayTime(int64_t seconds) {
    if (seconds < 60) return std::to_string(seconds) + " s";
    const int64_t minutes = seconds / 60;
    if (minutes < 60) return std::to_string(minutes) + " min";
    char buffer[48];
    // The casts match %lld whatever type int64_t is on the platform.
    std::snprintf(buffer, sizeof buffer, "%lld h %02lld min", static_cast<long long>(minutes / 60),
                  static_cast<long long>(minutes % 60));
    return buffer;
}

void GameMenu::ShowRecords() {
    auto panel = ImageDict.find("imgRecord");
    if (panel == ImageDict.end() || !panel->second || !GameMgr::Instance()) return;
    const GameMgr& mgr = *GameMgr::Instance();
    const Records& r = mgr.records;
    // The record is the 0-based level reached, stored from the third level on; the player counts
    // from 1.
    bool stored = engine::Engine::current().filePrefs().HasKey(GameMgr::STR_LEVELMAX);
    // A stored levelMax of 7 shows as "Best level: 8"; with nothing stored the player is on level
    // 1.
    int best = stored ? mgr.levelMax + 1 : 1;
    SetText("txtRecordTitle", "RECORDS");
    SetText("txtRecord", "Best level: " + std::to_string(best));
    // The order is the layout: entry k goes to the text "txtRecValue" k+1, so play time lands in
    // txtRecValue5.
    const std::string values[] = {std::to_string(r.bestStreak()), std::to_string(r.shots()),
                                  std::to_string(r.wins()), std::to_string(r.perfectWins()),
                                  FormatPlayTime(r.secondsPlayed())};
    for (size_t k = 0; k < std::size(values); ++k)
        SetText("txtRecValue" + std::to_string(k + 1), values[k]);
    panel->second->gameObject().SetActive(true);
}

// Lays the card out anew on each opening, so it follows the current canvas width, then marks which
// achievements the records hold. The panel is switched on last, once its contents are right.
void GameMenu::ShowAchievements() {
    auto panel = ImageDict.find("imgAchievements");
    auto card = ImageDict.find("imgAchievementsCard");
    if (panel == ImageDict.end() || !panel->second || card == ImageDict.end() || !card->second ||
        !GameMgr::Instance())
        return;
    const Records& r = GameMgr::Instance()->records;
    engine::Resources& resources = engine::Engine::current().resources();
    // As many columns as the canvas is wide for: four on a landscape screen, three upright.
    float width = 1280;
    // If the transform is not a RectTransform, the width stays 1280 and gives four columns.
    if (auto* canvas = dynamic_cast<engine::RectTransform*>(&transform()))
        width = canvas->rect().width;
    const int cols = width >= 1000 ? 4 : 3;
    // Rounds up, so a part-filled last row counts: 10 achievements in 4 columns make (10 + 3) / 4
    // = 3 rows.
    const int rows = (kAchievementCount + cols - 1) / cols;
    constexpr float kCellW = 200, kCellH = 150, kTop = 120, kBottom = 100;
    // With 4 columns and 3 rows the card is 4 * 200 + 60 = 860 wide and 3 * 150 + 120 + 100 = 670
    // high.
    const float w = static_cast<float>(cols) * kCellW + 60;
    const float h = static_cast<float>(rows) * kCellH + kTop + kBottom;
    // A child that Find did not return is null here; the cast then gives null as well and the
    // child is skipped.
    auto place = [](engine::Transform* t, engine::Vec2 at) {
        if (auto* rt = dynamic_cast<engine::RectTransform*>(t)) rt->SetAnchoredPosition(at);
    };
    engine::Transform& c = card->second->transform();
    if (auto* rt = dynamic_cast<engine::RectTransform*>(&c)) rt->SetSizeDelta({w, h});
    place(c.Find("txtAchTitle"), {0, h / 2 - 52});
    place(c.Find("txtAchCount"), {0, h / 2 - 86});
    place(c.Find("btnAchievementsClose"), {0, -h / 2 + 60});
    int have = 0;
    for (int k = 0; k < kAchievementCount; ++k) {
        // Cell names count from 1 and the table from 0, so entry 0 fills AchCell1. A new
        // achievement needs a cell, picture and texts with the next number in the scene.
        const AchievementInfo& info = AllAchievements()[static_cast<size_t>(k)];
        const bool got = r.Has(info.id);
        have += got ? 1 : 0;
        const std::string n = std::to_string(k + 1);
        const int col = k % cols, row = k / cols;
        // Columns are centred around x = 0 and rows go down from the top edge. On the 860 by 670
        // card the first cell sits at x = (0 - 1.5) * 200 = -300 and y = 335 - 120 - 75 = 140.
        place(c.Find("AchGrid/AchCell" + n),
              {(static_cast<float>(col) - static_cast<float>(cols - 1) / 2) * kCellW,
               h / 2 - kTop - kCellH / 2 - static_cast<float>(row) * kCellH});
        if (auto it = ImageDict.find("imgAch" + n); it != ImageDict.end() && it->second)
            it->second->SetSprite(
                resources.Load<engine::Sprite>(got ? info.icon : "UI/ach_locked"));
        SetText("txtAchName" + n, info.title);
        SetText("txtAchHow" + n, info.how);
        // A locked one is greyed; its name and what earns it stay readable.
        for (const char* prefix : {"txtAchName", "txtAchHow"})
            if (auto it = TextDict.find(prefix + n); it != TextDict.end() && it->second)
                it->second->SetColor(got ? engine::Color::FromBytes(90, 50, 16)
                                         : engine::Color::FromBytes(128, 116, 104));
    }
    SetText("txtAchCount", std::to_string(have) + " / " + std::to_string(kAchievementCount));
    panel->second->gameObject().SetActive(true);
}

// Returns whether a panel was open, which Update uses to decide between closing and quitting.
bool GameMenu::ClosePanels() {
    bool closed = false;
    for (const char* name : {"imgRecord", "imgAchievements"})
        if (auto panel = ImageDict.find(name);
            panel != ImageDict.end() && panel->second && panel->second->gameObject().activeSelf()) {
            panel->second->gameObject().SetActive(false);
            closed = true;
        }
    return closed;
}

// Without a game state the sound counts as on.
void GameMenu::ShowSoundState() {
    bool mute = GameMgr::Instance() && GameMgr::Instance()->mute;
    if (auto it = ImageDict.find("imgState"); it != ImageDict.end() && it->second)
        it->second->SetSprite(mute ? off : on);
    if (auto it = TextDict.find("txtSound"); it != TextDict.end() && it->second)
        it->second->SetText(mute ? "SOUND OFF" : "SOUND ON");
}

// The object names in the scene are the keys, so renaming a button there disconnects it here. An
// unknown name does nothing.
void GameMenu::HandButton(engine::GameObject& go) {
    const std::string& name = go.name();
    if (!GameMgr::Instance()) return;
    GameMgr& mgr = *GameMgr::Instance();
    if (name == "btnPlay") {
        // The loading screen goes up at once and the game starts only after the delay.
        if (load) load->SetActive(true);
        Invoke("PlayGame", kPlayDelay);
    } else if (name == "btnSound") {
        mgr.SetMute(!mgr.Mute());
        ShowSoundState();
    } else if (name == "btnRate") {
        GameManager::RateGame();
    } else if (name == "btnShare") {
        const engine::Application& app = engine::Engine::current().app();
        // The counters are read before the call because ShareOther's outcome is judged by which of
        // them grew: a new share sheet needs no notice, a clipboard write gets "Link copied", and
        // neither means the link was not copied.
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
        // The request is passed to GameManager first, then the menu shows its own panel; btnLevel
        // does the same.
        GameManager::ShowAchievementsRequested(mgr.levelMax);
        ShowAchievements();
    } else if (name == "btnLevel") {
        GameManager::ShowLeaderboardsRequested(mgr.levelMax, 1);
        ShowRecords();
    } else if (name == "btnRecordClose" || name == "btnAchievementsClose") {
        ClosePanels();
    } else if (name == "btnPrivate") {
        VelSDK::SDKMgr::ShowPrivacy();
    } else if (name == "btnExit") {
        if (VelSDK::ISelfAdsMgr* selfAds = VelSDK::SDKMgr::SelfAds())
            selfAds->ShowMoreSelfAd(true, 10);
    }
}

void GameMenu::Update() {
    // Comes before the key test so that it runs every frame, not just on those with a key press.
    engine::Engine::current().app().PollOpeners();
    if (!engine::Input::GetKeyDown(engine::Key::Escape)) return;
    // Back closes an open panel first and quits only when none was open, so leaving from a panel
    // takes two presses.
    if (ClosePanels()) return;
    engine::Log::Info("Back key: quit");
    engine::Engine::current().app().Quit();
}

void GameMenu::PlayGame() {
    // Looked up again because this runs after a delay, when the game state may be gone.
    if (GameMgr* mgr = GameMgr::Instance()) mgr->StartGame();
}

// PlayGame and HideNotice are the names this class passes to Invoke; keep the strings here and
// there the same.
void GameMenu::Describe() {
    engine::Describe<GameMenu>("GameMenu")
        .Field("on", &GameMenu::on)
        .Field("off", &GameMenu::off)
        .Field("load", &GameMenu::load)
        .Method("PlayGame", &GameMenu::PlayGame)
        .Method("HideNotice", &GameMenu::HideNotice);
}

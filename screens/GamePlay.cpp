#include "screens/GamePlay.h"

#include <cstdio>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/PrefStore.h"
#include "engine/render/Input.h"
#include "engine/ui/Button.h"
#include "game/GameMgr.h"
#include "legacy/Ads.h"
#include "legacy/GameManager.h"

std::string GamePlay::FormatDistance(float distance) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(distance));
    return buffer;
}

int GamePlay::StarsFor(int shots) {
    return shots <= 1 ? 3 : shots == 2 ? 2 : 1;
}

bool GamePlay::IsContinueButton(const std::string& name) {
    // The miss and the defeat panel each have one; names are keys of the button dictionary.
    return name == "btnContinue" || name == "btnContinueOver" || name == "btnContinueDefeated";
}

bool GamePlay::InterstitialAfterWin(int level) {
    return level == 1 || (level >= 3 && level % 3 == 1);
}

void GamePlay::ViewAwake() {
    View::ViewAwake();
    if (!GameMgr::Instance()) GameMgr::Create();
    GameMgr::Instance()->gamePlay = this;
    HitSource = GetComponent<engine::AudioSource>();
    // Every sound of the game follows the sound switch, the wall hit too.
    if (engine::AudioSource* hit = HitSource.get()) {
        GameMgr::Instance()->AudioSources.emplace_back(hit);
        hit->SetMute(GameMgr::Instance()->mute);
    }
}

void GamePlay::OnDestroy() {
    if (GameMgr* mgr = GameMgr::Instance(); mgr && mgr->gamePlay.get() == this)
        mgr->gamePlay = nullptr;
}

void GamePlay::Start() {
    GameMgr& mgr = *GameMgr::Instance();
    text("txtCurrentLevel").SetText(std::to_string(mgr.currentLevel + 1));
    text("txtDistance").SetText(FormatDistance(mgr.Distance()));
    ShowSoundState();
    ShowHint(engine::PlayerPrefs::GetInt(kHintDoneKey, 0) == 0);
    mgr.backMuen = true;
}

void GamePlay::ShowSoundState() {
    bool mute = GameMgr::Instance()->mute;
    image("imgState").SetSprite(mute ? off : on);
    // The caption names the state from the start, not only after the first press.
    text("txtSound").SetText(mute ? "OFF" : "ON");
}

void GamePlay::ShowHint(bool shown) {
    if (auto it = TextDict.find("txtHint"); it != TextDict.end() && it->second)
        it->second->gameObject().SetActive(shown);
}

void GamePlay::ShowStars(int stars) {
    for (int k = 1; k <= 3; ++k)
        if (auto it = ImageDict.find("imgStar" + std::to_string(k));
            it != ImageDict.end() && it->second)
            it->second->SetSprite(k <= stars ? starFull : starEmpty);
}

void GamePlay::SetPanel(const char* name, bool shown) {
    image(name).gameObject().SetActive(shown);
}

void GamePlay::HandButton(engine::GameObject& go) {
    const std::string& name = go.name();
    GameMgr& mgr = *GameMgr::Instance();
    if (name == "btnSound") {
        mgr.SetMute(!mgr.Mute());
        ShowSoundState();
    } else if (name == "btnBack" || name == "btnBack1") {
        if (name == "btnBack") Ads::displayAdmob();
        GameManager::ExitMenu();
        engine::SceneManager::LoadScene(0);
    } else if (name == "btnNext") {
        mgr.NextLevel();
    } else if (IsContinueButton(name)) {
        mgr.ContinueGame();
    } else if (name == "btnGetFree") {
        GameManager::GetFreeCoint(GameMgr::FreeContinueAction());
    }
}

void GamePlay::Update() {
    if (!engine::Input::GetKeyDown(engine::Key::Escape)) return;
    if (auto it = ButtonDict.find("btnBack"); it != ButtonDict.end())
        if (engine::Button* back = it->second.get()) HandButton(back->gameObject());
}

void GamePlay::ShowResult(bool win) {
    Invoke(win ? "WinShow" : "OverShow", kPanelDelay);
}

void GamePlay::Defeated() {
    Invoke("ShowDefeated", kPanelDelay);
}

void GamePlay::WinShow() {
    ShowStars(StarsFor(GameMgr::Instance()->shots));
    if (engine::PlayerPrefs::GetInt(kHintDoneKey, 0) == 0) {
        engine::PlayerPrefs::SetInt(kHintDoneKey, 1);
        engine::PlayerPrefs::Save();
    }
    ShowHint(false);
    if (InterstitialAfterWin(GameMgr::Instance()->currentLevel)) {
        engine::Ref<GamePlay> self(this);
        Ads::showAdMobInterstitial(
            [self] {
                if (self) self->SetPanel("imgWin", true);
            },
            0);
        return;
    }
    SetPanel("imgWin", true);
}

void GamePlay::OverShow() {
    SetPanel("imgOver", true);
}

void GamePlay::ShowDefeated() {
    SetPanel("imgDefeated", true);
}

void GamePlay::NextLevel(int currentLevel, float distance) {
    SetPanel("imgWin", false);
    text("txtCurrentLevel").SetText(std::to_string(currentLevel + 1));
    text("txtDistance").SetText(FormatDistance(distance));
}

void GamePlay::ContinueGame() {
    SetPanel("imgDefeated", false);
    SetPanel("imgOver", false);
}

void GamePlay::Describe() {
    engine::Describe<GamePlay>("GamePlay")
        .Field("on", &GamePlay::on)
        .Field("off", &GamePlay::off)
        .Field("starFull", &GamePlay::starFull)
        .Field("starEmpty", &GamePlay::starEmpty)
        .Field("AnimatorPeople", &GamePlay::AnimatorPeople)
        .Method("WinShow", &GamePlay::WinShow)
        .Method("OverShow", &GamePlay::OverShow)
        .Method("ShowDefeated", &GamePlay::ShowDefeated);
}

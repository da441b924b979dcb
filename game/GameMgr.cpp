/*
 * Carries a game from the menu through its levels. StartGame goes back to level 0 and leads to
 * LoadDelay, which runs on the MainThread host. In play, the arrow's outcome arrives in lastShot,
 * and ShowResult or Defeated takes it with TakeShot first, so reported() is current by the time
 * the play screen is told. Record comes last and works from that same outcome. The level record
 * and sound switch are saved in the file-backed store, the first-play flag in PlayerPrefs.
 */
#include "game/GameMgr.h"

#include "engine/Engine.h"
#include "engine/PrefStore.h"
#include "game/BowAndArrow.h"
#include "game/LoadingOverlay.h"
#include "legacy/Ads.h"
#include "legacy/GameManager.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/core/SDKMgr.h"
#include "sdk/tools/MainThread.h"

std::unique_ptr<GameMgr> GameMgr::instance_;
int GameMgr::isPlayedGame = -1;

GameMgr::GameMgr() {
    engine::PrefStore& store = engine::Engine::current().filePrefs();
    levelMax = store.GetInt(STR_LEVELMAX, 1);
    mute = store.GetBool(STR_MUTE, false);
    currentLevel = 0;
    // levelMax is 0-based while Records counts levels from 1, so a stored 4 becomes 5. Without the
    // key, levelMax is just the default 1 and no proof of a level reached, so 1 is passed.
    records.Load(store, store.HasKey(STR_LEVELMAX) ? levelMax + 1 : 1);
}

int GameMgr::StarsFor(int shots) {
    return shots <= 1 ? 3 : shots == 2 ? 2 : 1;
}

GameMgr& GameMgr::Create() {
    instance_ = std::make_unique<GameMgr>();
    return *instance_;
}

void GameMgr::ResetForTests() {
    instance_.reset();
    isPlayedGame = -1;
}

void GameMgr::SetLevelMax(int value) {
    levelMax = value;
    engine::Engine::current().filePrefs().SetInt(STR_LEVELMAX, value);
}

void GameMgr::SetMute(bool value) {
    mute = value;
    // Sources of screens that are gone read as null and are skipped.
    for (const auto& source : AudioSources)
        if (engine::AudioSource* s = source.get()) s->SetMute(mute);
    engine::Engine::current().filePrefs().SetBool(STR_MUTE, mute);
}

float GameMgr::DistanceOf(int level) {
    return 16.0F + 1.2F * static_cast<float>(level);
}

float GameMgr::Distance() const {
    return DistanceOf(currentLevel);
}

bool GameMgr::IsPlayedGame() {
    if (isPlayedGame == -1) isPlayedGame = engine::PlayerPrefs::GetInt(isPlayedGameStr, 0);
    return isPlayedGame == 1;
}

void GameMgr::SetIsPlayedGame(bool value) {
    isPlayedGame = value ? 1 : 0;
    engine::PlayerPrefs::SetInt(isPlayedGameStr, isPlayedGame);
    engine::PlayerPrefs::Save();
}

void GameMgr::BeginLoad() {
    if (VelSDK::Tools::MainThread* host = VelSDK::Tools::MainThread::Instance())
        host->StartRoutine(LoadDelay());
}

void GameMgr::StartGame() {
    currentLevel = 0;
    shots = 0;
    VelSDK::SDKMgr::Instance().HideBanner();
    // The first game goes straight to loading and sets the flag; later ones load from the
    // interstitial's callback.
    if (IsPlayedGame()) {
        Ads::showAdMobInterstitial(
            [] {
                if (LoadingOverlay* loading = LoadingOverlay::Instance.get()) loading->Show();
                BeginLoad();
            },
            0);
        return;
    }
    SetIsPlayedGame(true);
    BeginLoad();
}

engine::Routine GameMgr::LoadDelay() {
    co_await engine::WaitRealSeconds(kLoadDelaySeconds);
    engine::SceneManager::LoadScene(1);
}

void GameMgr::NextLevel() {
    currentLevel += 1;
    if (currentLevel > levelMax) SetLevelMax(currentLevel);
    shots = 0;
    BowAndArrow& bow = *BowAndArrow::Instance;
    bow.ClearSpentArrows();
    bow.createArrow();
    engine::Vec3 here = bow.transform().root().position();
    // The bow's root moves along x only: level 1 puts it at -(16 + 1.2) = -17.2.
    bow.Move({-DistanceOf(currentLevel), here.y, here.z});
    gamePlay->NextLevel(currentLevel, DistanceOf(currentLevel));
    Announce(records.OnLevel(engine::Engine::current().filePrefs(), currentLevel));
}

void GameMgr::ContinueGame() {
    BowAndArrow::Instance->createArrow();
    gamePlay->ContinueGame();
}

void GameMgr::FreeContinue() {
    if (engine::GameObject* stuck = arrow.get()) engine::Destroy(stuck);
    arrow = nullptr;
    ContinueGame();
}

const VelSDK::Action& GameMgr::FreeContinueAction() {
    static const VelSDK::Action action = [] {
        if (GameMgr* mgr = Instance()) mgr->FreeContinue();
    };
    return action;
}

const ShotOutcome& GameMgr::TakeShot(ShotKind kind) {
    // An outcome of another kind is replaced by a plain one, and lastShot is cleared either way,
    // so a later report can't pick up stale data.
    reported_ = lastShot.kind == kind ? lastShot : ShotOutcome{.kind = kind};
    lastShot = {};
    if (kind == ShotKind::Win) reported_.stars = StarsFor(shots);
    return reported_;
}

void GameMgr::ShowResult(bool b) {
    TakeShot(b ? ShotKind::Win : ShotKind::Miss);
    // i starts at 1 and isn't reset between levels, so GameOver goes out on the first, third and
    // fifth results shown here. A defeat calls it each time and leaves i alone.
    i += 1;
    if (i % 2 == 0) GameManager::GameOver();
    gamePlay->ShowResult(b);
    Record();
}

void GameMgr::Defeated() {
    TakeShot(ShotKind::Defeat);
    GameManager::GameOver();
    gamePlay->Defeated();
    Record();
}

void GameMgr::Record() {
    if (!reported_.first) return;
    Announce(records.OnResult(engine::Engine::current().filePrefs(), reported_, currentLevel));
}

void GameMgr::Announce(const std::vector<Achievement>& unlocked) {
    for (Achievement a : unlocked) {
        // "Game_Achievement" counts every unlock, the full name says which.
        VelSDK::Analytics::Analytics::Event({"Game", "Achievement", a}, {1});
        // The analytics event is sent even when there is no play screen to show the toast.
        if (gamePlay) gamePlay->AchievementUnlocked(a);
    }
}

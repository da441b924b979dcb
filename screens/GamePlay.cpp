/*
 * Runs the play screen between GameMgr and the scene: results come in through the PlayScreen
 * calls, and button presses go out to GameMgr, the ads or the scene loader. A reported shot is
 * copied first, Invoke opens the matching panel after kPanelDelay, and ShowWords fills that panel
 * from the copy. A win may pass through an interstitial before ShowWinPanel, which starts
 * LandStars. SlowMotion and HitStop share one slot, moment_, and change the global time scale, so
 * each ends in EndMoment, as does destroying the screen. ViewAwake has to run first, since Start
 * and the result methods rely on the GameMgr it creates when there is none.
 */
#include "screens/GamePlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/PrefStore.h"
#include "engine/Time.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/Camera.h"
#include "engine/render/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameMgr.h"
#include "legacy/Ads.h"
#include "legacy/GameManager.h"
#include "screens/ResultWords.h"

// The general format drops trailing zeros and float noise: 12.5F gives "12.5", and 0.1F, which is
// 0.100000001 as a double, still gives "0.1".
std::string GamePlay::FormatDistance(float distance) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(distance));
    return buffer;
}

bool GamePlay::IsContinueButton(const std::string& name) {
    // The miss and the defeat panel each have one; names are keys of the button dictionary.
    return name == "btnContinue" || name == "btnContinueOver" || name == "btnContinueDefeated";
}

// Level 1 needs its own test because the second one starts at 3. From there 3 % 3 is 0 and 4 % 3
// is 1, so the levels are 1, 4, 7 and so on, and level 0 gives false.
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
        // Being in the list is what lets later changes of the switch reach this source; SetMute
        // below brings it in line with the state chosen earlier.
        GameMgr::Instance()->AudioSources.emplace_back(hit);
        hit->SetMute(GameMgr::Instance()->mute);
    }
    // The stars, the toast and the like play here, under the sound switch as well.
    cues_ = &gameObject().AddComponent<engine::AudioSource>();
    cues_->SetPlayOnAwake(false);
    GameMgr::Instance()->AudioSources.emplace_back(cues_.get());
    cues_->SetMute(GameMgr::Instance()->mute);
}

void GamePlay::OnDestroy() {
    // Leaving in the middle of a moment must not leave the game slowed or stopped.
    EndMoment();
    // Deregisters only if GameMgr still points here, so a newer play screen that has already
    // registered itself in ViewAwake keeps its place.
    if (GameMgr* mgr = GameMgr::Instance(); mgr && mgr->gamePlay.get() == this) {
        mgr->records.Flush(engine::Engine::current().filePrefs());
        mgr->gamePlay = nullptr;
    }
}

void GamePlay::PlayCue(const char* clip) {
    if (!cues_) return;
    if (auto sound = engine::Engine::current().resources().Load<engine::AudioClip>(clip))
        cues_->PlayOneShot(sound);
}

void GamePlay::Start() {
    GameMgr& mgr = *GameMgr::Instance();
    // currentLevel counts from 0 and the label from 1, so the first level reads "1".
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

// Sets all three pictures at once: 2 fills imgStar1 and imgStar2 and empties imgStar3, and 0
// empties the row. A picture missing from the scene is skipped, but starsShown_ still takes the
// count.
void GamePlay::ShowStars(int stars) {
    starsShown_ = stars;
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
        // Both back buttons return to scene 0; btnBack alone makes the displayAdmob call first.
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

void GamePlay::LayoutHud() {
    auto* canvas = GetComponent<engine::Canvas>();
    auto* box = dynamic_cast<engine::RectTransform*>(text("txtDistance").transform().parent());
    if (!canvas || !box) return;
    // Screen pixels divided by the scale give canvas units: 1080 pixels at scale 1.5 are 720,
    // below 740, so DISTANCE is stacked, while at scale 1 it stays beside LEVEL. The lower bound
    // keeps a zero scale from dividing by zero. Update calls this each frame, so a resized window
    // is followed.
    const float scale = std::max(canvas->rootCanvas().scaleFactor(), 1e-3F);
    const float width = static_cast<float>(engine::Screen::width()) / scale;
    // Side by side, LEVEL and DISTANCE and the two round buttons need the whole top edge of a
    // 16:9 or 9:16 screen; on a narrower one (a phone upright) DISTANCE goes under LEVEL.
    const bool stacked = width < kHudSideBySideWidth;
    box->SetAnchoredPosition(stacked ? kDistanceUnderLevel : kDistanceBesideLevel);
}

void GamePlay::Update() {
    LayoutHud();
    // Real time, so slow motion and the hit-stop do not shorten the play time recorded.
    if (GameMgr* mgr = GameMgr::Instance())
        mgr->records.AddPlayTime(engine::Time::unscaledDeltaTime());
    if (!engine::Input::GetKeyDown(engine::Key::Escape)) return;
    // Esc goes through HandButton as btnBack, so it takes the same steps as a press, the
    // displayAdmob call included. Without that button it does nothing.
    if (auto it = ButtonDict.find("btnBack"); it != ButtonDict.end())
        if (engine::Button* back = it->second.get()) HandButton(back->gameObject());
}

void GamePlay::LateUpdate() {
    engine::Camera* cam = engine::Camera::main();
    if (shakeLeft_ <= 0 || !cam) return;
    engine::Transform& t = cam->transform();
    // Whoever placed the camera since last frame placed it for good: that is the new rest.
    const engine::Vec3 at = t.position();
    // An equal position means nobody moved the camera since the last shake step, so the rest stays
    // as it was. Taking the shaken position as the rest would let the camera drift away.
    if (at.x != shakenAt_.x || at.y != shakenAt_.y || at.z != shakenAt_.z) shakeBase_ = at;
    shakeLeft_ -= engine::Time::unscaledDeltaTime();
    engine::Vec3 offset{};
    if (shakeLeft_ > 0) {
        // The strength falls in a straight line with the time left: 0.12 units at 0.3 s, 0.06 at
        // 0.15 s. The two sines differ in speed and phase so that the path is not a straight line.
        // Once the time is up the offset stays zero and the camera lands exactly on its rest.
        const float k = kShakeUnits * shakeLeft_ / kShakeSeconds;
        const float s = engine::Time::unscaledTime();
        offset = {k * std::sin(s * 71.0F), k * std::sin(s * 53.0F + 1.3F), 0};
    }
    t.SetPosition(shakeBase_ + offset);
    shakenAt_ = t.position();
}

// One moment at a time: the earlier routine is stopped before it can reach EndMoment and cut the
// new one short. The time scale it left is overwritten by the new routine's first step.
void GamePlay::StartMoment(engine::Routine routine) {
    if (moment_) StopRoutine(moment_);
    inMoment_ = true;
    moment_ = StartRoutine(std::move(routine));
}

void GamePlay::EndMoment() {
    // Without a moment running the time scale is left alone, so a value set elsewhere survives
    // this call.
    if (!inMoment_) return;
    inMoment_ = false;
    engine::Time::SetTimeScale(1);
}

engine::Routine GamePlay::SlowMotion() {
    engine::Time::SetTimeScale(kSlowScale);
    // Waits in real time: 0.35 s at a quarter speed is only 0.0875 game seconds.
    co_await engine::WaitRealSeconds(kSlowSeconds);
    EndMoment();
}

engine::Routine GamePlay::HitStop() {
    engine::Time::SetTimeScale(0);
    // The wait must be in real time, because game time stands still at scale 0 and a game-time
    // wait would not end.
    co_await engine::WaitRealSeconds(kHitStopSeconds);
    EndMoment();
    shakeLeft_ = kShakeSeconds;
    // NAN is unequal to everything, itself included, so the first LateUpdate of the shake takes
    // the camera's current position as the rest.
    shakenAt_ = {NAN, NAN, NAN};  // the rest is where the camera is now
}

void GamePlay::ShowResult(bool win) {
    // Kept as a copy, since the panel reads it only after the delay. The names given to Invoke are
    // those registered in Describe, so a renamed method has to change in both places.
    const ShotOutcome& shot = GameMgr::Instance()->reported();
    (win ? winShot_ : overShot_) = shot;
    // The physics runs the same steps at any time scale: only how long they take changes.
    if (win && shot.flown && shot.first) StartMoment(SlowMotion());
    // The delay counts game seconds. After a slow motion that has used 0.0875 of the 0.2, the
    // panel comes roughly 0.46 real seconds after the hit.
    Invoke(win ? "WinShow" : "OverShow", kPanelDelay);
}

void GamePlay::Defeated() {
    defeatShot_ = GameMgr::Instance()->reported();
    if (defeatShot_.flown) StartMoment(HitStop());
    Invoke("ShowDefeated", kPanelDelay);
}

void GamePlay::ShowWords(const char* panel, const char* ribbon, const char* message,
                         const ShotOutcome& shot) {
    const ResultWords words = WordsFor(shot);
    // The ribbon and message are paths below the panel's own transform. A missing child, component
    // or sprite leaves what the scene already shows.
    engine::Transform& card = image(panel).transform();
    if (engine::Transform* r = card.Find(ribbon))
        if (auto* picture = r->GetComponent<engine::Image>())
            if (auto sprite =
                    engine::Engine::current().resources().Load<engine::Sprite>(words.ribbon))
                picture->SetSprite(sprite);
    if (engine::Transform* m = card.Find(message))
        if (auto* line = m->GetComponent<engine::Text>()) line->SetText(words.line);
}

void GamePlay::ShowWinPanel() {
    SetPanel("imgWin", true);
    // Stops a landing still under way, so that two routines do not set the same stars.
    if (stars_) StopRoutine(stars_);
    stars_ = StartRoutine(LandStars(winShot_.stars));
}

engine::Routine GamePlay::LandStars(int stars) {
    static const char* const kClips[] = {"Sounds/star1", "Sounds/star2", "Sounds/star3"};
    // The limit of 3 also keeps k - 1 inside kClips. With two stars, the first lands after 0.3
    // game seconds and the second a further 0.3 after the first has settled.
    for (int k = 1; k <= stars && k <= 3; ++k) {
        co_await engine::WaitSeconds(kStarStep);
        ShowStars(k);
        auto it = ImageDict.find("imgStar" + std::to_string(k));
        if (it != ImageDict.end() && it->second) {
            // Lands from a little larger.
            engine::Transform& star = it->second->transform();
            for (float s : {1.35F, 1.2F, 1.08F}) {
                star.SetLocalScale({s, s, 1});
                co_await engine::NextFrame();
            }
            star.SetLocalScale({1, 1, 1});
        }
        PlayCue(kClips[k - 1]);
    }
}

void GamePlay::WinShow() {
    ShowWords("imgWin", "imgWinCard/imgWinRibbon", "imgWinCard/WinMessage", winShot_);
    starsShown_ = 0;
    // The stars are emptied while the panel is still hidden, so it does not open with those of the
    // previous win.
    ShowStars(0);
    if (engine::PlayerPrefs::GetInt(kHintDoneKey, 0) == 0) {
        engine::PlayerPrefs::SetInt(kHintDoneKey, 1);
        engine::PlayerPrefs::Save();
    }
    ShowHint(false);
    if (InterstitialAfterWin(GameMgr::Instance()->currentLevel)) {
        // The advertisement may end after this screen is gone, so the callback holds a Ref and
        // tests it instead of using a bare this. On this path the callback alone opens the panel.
        engine::Ref<GamePlay> self(this);
        Ads::showAdMobInterstitial(
            [self] {
                if (self) self->ShowWinPanel();
            },
            0);
        return;
    }
    ShowWinPanel();
}

void GamePlay::OverShow() {
    ShowWords("imgOver", "imgOverCard/imgOverRibbon", "imgOverCard/OverMessage", overShot_);
    SetPanel("imgOver", true);
}

void GamePlay::ShowDefeated() {
    ShowWords("imgDefeated", "imgDefeatedCard/imgDefeatedRibbon", "imgDefeatedCard/DefeatMessage",
              defeatShot_);
    SetPanel("imgDefeated", true);
}

void GamePlay::AchievementUnlocked(Achievement a) {
    toasts_.push_back(a);
    // The toast on show stays at the front of the list until its time is up, so a size of 1 means
    // that no Toasts routine is running. A second unlock makes it 2 and is picked up by the
    // running loop.
    if (toasts_.size() == 1) toast_ = StartRoutine(Toasts());
}

engine::Routine GamePlay::Toasts() {
    auto panel = ImageDict.find("imgToast");
    while (!toasts_.empty()) {
        const AchievementInfo& info = InfoOf(toasts_.front());
        if (panel != ImageDict.end() && panel->second) {
            if (auto it = ImageDict.find("imgToastIcon"); it != ImageDict.end() && it->second)
                it->second->SetSprite(
                    engine::Engine::current().resources().Load<engine::Sprite>(info.icon));
            if (auto it = TextDict.find("txtToast"); it != TextDict.end() && it->second)
                it->second->SetText(info.title);
            panel->second->gameObject().SetActive(true);
        }
        PlayCue("Sounds/achievement");
        // Real time: the toast neither waits for a slow motion nor outstays a hit-stop.
        co_await engine::WaitRealSeconds(kToastSeconds);
        if (panel != ImageDict.end() && panel->second) panel->second->gameObject().SetActive(false);
        // Removed only after the wait, which is what AchievementUnlocked counts on. Three
        // achievements unlocked together take about 7.5 real seconds.
        toasts_.erase(toasts_.begin());
    }
}

void GamePlay::NextLevel(int currentLevel, float distance) {
    // Stars still landing would otherwise go on changing pictures and playing sounds after the
    // panel has closed.
    if (stars_) StopRoutine(stars_);
    SetPanel("imgWin", false);
    text("txtCurrentLevel").SetText(std::to_string(currentLevel + 1));
    text("txtDistance").SetText(FormatDistance(distance));
}

void GamePlay::ContinueGame() {
    // Both panels lead here and the call does not say which one is open, so both are hidden.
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

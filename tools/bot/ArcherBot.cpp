#include "tools/bot/ArcherBot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LinkRow.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "game/BowAndArrow.h"
#include "game/CameraManager.h"
#include "game/GameMgr.h"
#include "legacy/WLTAds.h"
#include "platform/adnet/Sandbox.h"
#include "screens/GameMenu.h"
#include "screens/GamePlay.h"
#include "sdk/consent/SdkGDPRConsentDialog.h"
#include "sdk/selfads/FullCenterSelfAdsPanel.h"
#include "sdk/selfads/FullSelfAdsPanel.h"
#include "sdk/selfads/MoreSelfAdsPanel.h"

using engine::Vec2;
using engine::Vec3;

namespace {

constexpr int kHoldFrames = 45;    // 0.75 s at 60 frames a second: a full draw and a steady aim
constexpr int kSettleFrames = 30;  // after the first panel, for a second result to show
constexpr int kFlightTimeout = 60 * 8;  // frames
constexpr float kAimAbove = 0.06F;      // aim a little above the apple's centre, clear of the head
constexpr int kLookAtAdFrames = 45;     // a player's moment before closing an ad or a dialog
constexpr int kRewardWaitFrames = 60 * 12;  // the loading wait and the count-down, with margin
// A person's spreads at skill 0; they shrink in proportion to none at skill 1.
constexpr float kBeginnerAimSpreadDegrees = 2.5F;
constexpr float kBeginnerHoldSpreadFrames = 18;    // 0.3 s around the bot's steady hold
constexpr int kShortestHoldFrames = 6;             // a tap still draws the string a little
constexpr double kBeginnerEarlyCloseChance = 0.3;  // of closing a rewarded ad before its reward

// Centre of a UI element in screen pixels.
Vec2 ScreenCenter(engine::RectTransform& rt) {
    engine::Canvas* canvas = rt.gameObject().GetComponentInParent<engine::Canvas>();
    auto corners = rt.GetWorldCorners();
    Vec3 c = (corners[0] + corners[2]) * 0.5F;
    if (!canvas) return {c.x, c.y};
    Vec3 s = canvas->rootCanvas().CanvasToScreen().MultiplyPoint(c);
    return {s.x, s.y};
}

// Presses the button at `path` below `panel` when a press on its centre would reach it (it is up,
// interactable and nothing, such as a close blocker, lies over it); false otherwise.
bool PressWhenUsable(engine::Transform& panel, const char* path) {
    engine::Transform* part = panel.Find(path);
    auto* button = part ? part->GetComponent<engine::Button>() : nullptr;
    auto* rt = part ? dynamic_cast<engine::RectTransform*>(part) : nullptr;
    auto* events = engine::EventSystem::current();
    if (!button || !rt || !events || !button->isActiveAndEnabled() || !button->interactable())
        return false;
    const Vec2 centre = ScreenCenter(*rt);
    engine::GameObject* hit = events->Raycast(centre);
    for (engine::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
        if (t == part) {
            engine::Input::InjectClick(centre);
            return true;
        }
        if (t->GetComponent<engine::Button>()) return false;  // another button takes the press
    }
    return false;
}

Vec2 Gravity(const engine::Rigidbody2D* rb) {
    Vec2 g{0, -9.81F};
    if (auto* physics = engine::Physics2D::current()) g = physics->gravity();
    return g * (rb ? rb->gravityScale() : 1.0F);
}

}  // namespace

ArcherBot::ArcherBot(Config config) : config_(config), random_(config.seed) {}

std::optional<float> ArcherBot::HeightAt(Vec2 from, float angleDegrees, float speed, Vec2 gravity,
                                         float dt, float targetX) {
    float a = angleDegrees * engine::kDeg2Rad;
    Vec2 v{speed * std::cos(a), speed * std::sin(a)};
    Vec2 p = from;
    for (int step = 0; step < 5000; ++step) {
        v += gravity * dt;
        Vec2 next = p + v * dt;
        if (next.x >= targetX) {
            float t = (targetX - p.x) / (next.x - p.x);
            return p.y + (next.y - p.y) * t;
        }
        if (next.y < -100 || v.x <= 0) return std::nullopt;
        p = next;
    }
    return std::nullopt;
}

float ArcherBot::ClosestApproach(Vec2 hand, float startOffset, Vec2 target, float speed,
                                 Vec2 gravity, float dt, float ceiling, float* angleDegrees) {
    constexpr float kStep = 0.05F;
    constexpr int kSteps =
        static_cast<int>((BowAndArrow::kMaxAngle - BowAndArrow::kMinAngle) / kStep);
    float best = std::numeric_limits<float>::max();
    float bestAngle = 45;
    for (int k = 0; k <= kSteps; ++k) {
        const float degrees = BowAndArrow::kMinAngle + kStep * static_cast<float>(k);
        const float a = degrees * engine::kDeg2Rad;
        const Vec2 dir{std::cos(a), std::sin(a)};
        Vec2 p = hand + dir * startOffset;
        Vec2 v = dir * speed;
        float closest = (target - p).Length();
        // The physics' own steps; between two the arrow moves in a straight line.
        for (int step = 0; step < 5000 && p.x <= target.x + 1; ++step) {
            v += gravity * dt;
            const Vec2 next = p + v * dt;
            const Vec2 seg = next - p;
            const float len2 = Vec2::Dot(seg, seg);
            const float t =
                len2 > 0 ? std::clamp(Vec2::Dot(target - p, seg) / len2, 0.0F, 1.0F) : 0;
            closest = std::min(closest, (target - (p + seg * t)).Length());
            p = next;
            if (p.y >= ceiling || (v.y < 0 && p.y < target.y - 50)) break;
        }
        if (closest < best) {
            best = closest;
            bestAngle = degrees;
        }
    }
    if (angleDegrees) *angleDegrees = bestAngle;
    return best;
}

std::optional<float> ArcherBot::SolveAngle(Vec2 from, Vec2 target, float speed, Vec2 gravity,
                                           float dt) {
    constexpr float kStep = 0.25F;
    constexpr int kSteps =
        static_cast<int>((BowAndArrow::kMaxAngle - BowAndArrow::kMinAngle) / kStep);
    auto angleAt = [](int step) {
        return BowAndArrow::kMinAngle + kStep * static_cast<float>(step);
    };
    auto over = [&](int step) {
        auto h = HeightAt(from, angleAt(step), speed, gravity, dt, target.x);
        return h && *h >= target.y;
    };
    // The first step of the sweep whose flight passes over the target. On the lower arc the
    // height at the target only grows with the angle, so after a gallop finds a step over it,
    // halving between the last step under it and that one finds the same first step as trying
    // every step would; where the gallop finds none (a target barely in reach), every step is
    // tried.
    int first = -1;
    if (over(0)) return angleAt(0);
    int under = 0, probe = 1;
    for (int gap = 1; probe <= kSteps; gap *= 2, probe = under + gap) {
        if (over(probe)) break;
        under = probe;
    }
    if (probe <= kSteps) {
        int lo = under, hi = probe;  // under it at lo, over it at hi
        while (hi - lo > 1) {
            const int mid = lo + (hi - lo) / 2;
            (over(mid) ? hi : lo) = mid;
        }
        first = hi;
    } else {
        for (int step = 1; step <= kSteps && first < 0; ++step)
            if (over(step)) first = step;
    }
    if (first < 0) return std::nullopt;
    float lo = angleAt(first - 1), hi = angleAt(first);
    for (int k = 0; k < 40; ++k) {
        float mid = (lo + hi) / 2;
        auto hm = HeightAt(from, mid, speed, gravity, dt, target.x);
        const float lo0 = lo, hi0 = hi;
        if (hm && *hm >= target.y)
            hi = mid;
        else
            lo = mid;
        // Floats run out of halves long before 40 steps: once lo and hi meet, or a step changes
        // neither, every later step repeats it, so the answer is already known.
        if (lo == hi || (lo == lo0 && hi == hi0)) break;
    }
    return (lo + hi) / 2;
}

bool ArcherBot::succeeded() const {
    if (static_cast<int>(levels_.size()) < config_.levels) return false;
    for (int k = 0; k < config_.levels; ++k) {
        const auto& shots = levels_[static_cast<size_t>(k)].shots;
        if (shots.empty() || shots.back() != "win") return false;
    }
    return true;
}

nlohmann::json ArcherBot::Report() const {
    nlohmann::json levels = nlohmann::json::array();
    size_t shots = 0;
    for (const Level& l : levels_) {
        levels.push_back({{"level", l.number},
                          {"distance", std::stod(GamePlay::FormatDistance(l.distance))},
                          {"shots", l.shots}});
        if (!l.reachable) levels.back()["reachable"] = false;
        shots += l.shots.size();
    }
    GameMgr* mgr = GameMgr::Instance();
    int reached = levels_.empty() ? 0 : levels_.back().number;
    nlohmann::json report = {{"levels", levels},
                             {"levelReached", reached},
                             {"levelMax", mgr ? mgr->levelMax : 0},
                             {"shots", shots}};
    report["ads"] = {{"interstitialsClosed", interstitials_},
                     {"rewardedWatched", rewardedAds_},
                     {"rewardedAsked", rewardedAsked_},
                     {"rewardedClosedEarly", rewardedQuit_},
                     {"consentAnswered", consentAnswers_}};
    report["stop"] = stop_;
    report["seconds"] = std::round(Played() * 1000) / 1000;
    if (config_.skill) report["skill"] = *config_.skill;
    report["averageShots"] =
        levels_.empty() ? 0.0 : static_cast<double>(shots) / static_cast<double>(levels_.size());
    return report;
}

double ArcherBot::Played() const {
    if (!startedAt_) return 0;
    if (done_) return endedAt_ - *startedAt_;
    return engine::Engine::current().time().unscaledTime - *startedAt_;
}

void ArcherBot::GiveUp(const char* reason) {
    stop_ = reason;
    Finish();
}

void ArcherBot::DrawPatience() {
    // At least one miss and `patience` on average, seldom only one: a negative binomial (a
    // Poisson whose mean varies from level to level) of the misses beyond the first.
    constexpr int kShape = 3;
    const double beyond = std::max(0.0, config_.patience - 1);
    std::negative_binomial_distribution<int> more(kShape, kShape / (kShape + beyond));
    tolerance_ = 1 + (beyond > 0 ? more(random_) : 0);
}

void ArcherBot::DrawShot() {
    if (!config_.skill) {
        std::normal_distribution<float> hand(0, config_.aimJitterDegrees);
        jitter_ = config_.aimJitterDegrees > 0 ? hand(random_) : 0;
        holdFrames_ = kHoldFrames;
        return;
    }
    const float error = 1.0F - std::clamp(*config_.skill, 0.0F, 1.0F);
    jitter_ = 0;
    holdFrames_ = kHoldFrames;
    if (error <= 0) return;
    std::normal_distribution<float> aim(0, kBeginnerAimSpreadDegrees * error);
    std::normal_distribution<float> hold(static_cast<float>(kHoldFrames),
                                         kBeginnerHoldSpreadFrames * error);
    jitter_ = aim(random_);
    holdFrames_ = std::max(kShortestHoldFrames, static_cast<int>(std::lround(hold(random_))));
}

void ArcherBot::Finish(bool stopped) {
    if (!done_ && startedAt_) endedAt_ = engine::Engine::current().time().unscaledTime;
    done_ = true;
    stopped_ = stopped;
    phase_ = Phase::Finished;
}

bool ArcherBot::PanelShown(const char* name) const {
    GameMgr* mgr = GameMgr::Instance();
    GamePlay* play = mgr ? mgr->gamePlay.As<GamePlay>().get() : nullptr;
    if (!play) return false;
    auto it = play->ImageDict.find(name);
    return it != play->ImageDict.end() && it->second &&
           it->second->gameObject().activeInHierarchy();
}

bool ArcherBot::ClickButton(const char* name) {
    // Of buttons with the same name, the last in hierarchy order is drawn on top.
    engine::RectTransform* found = nullptr;
    for (engine::GameObject* root : engine::Engine::current().RootObjects())
        for (engine::Button* b : root->GetComponentsInChildren<engine::Button>(false))
            if (b->gameObject().name() == name && b->isActiveAndEnabled())
                if (auto* rt = dynamic_cast<engine::RectTransform*>(&b->transform())) found = rt;
    if (!found) return false;
    engine::Input::InjectClick(ScreenCenter(*found));
    return true;
}

bool ArcherBot::ClickContinue() {
    // The defeat panel lies above the miss panel when both are up.
    return ClickButton("btnContinueDefeated") || ClickButton("btnContinueOver");
}

bool ArcherBot::AtStopLevel() const {
    GameMgr* mgr = GameMgr::Instance();
    return config_.stop != BotStop::None && mgr && mgr->currentLevel + 1 >= config_.stopLevel;
}

Vec2 ArcherBot::Target() const {
    BowAndArrow* bow = BowAndArrow::Instance.get();
    Vec3 apple = bow && bow->apple ? bow->apple->transform().position() : Vec3{};
    GameMgr* mgr = GameMgr::Instance();
    bool defeatNow = config_.defeatOnceAtLevel > 0 && !defeatDone_ && mgr &&
                     mgr->currentLevel + 1 == config_.defeatOnceAtLevel;
    if ((config_.stop == BotStop::Defeat && AtStopLevel()) || defeatNow)
        return {apple.x + 0.05F, apple.y - 1.6F};
    if (config_.stop == BotStop::Miss && AtStopLevel()) return {apple.x, apple.y + 1.2F};
    return {apple.x, apple.y + kAimAbove + bias_};
}

std::optional<float> ArcherBot::CachedSolve(Vec2 from, Vec2 target, float speed, Vec2 gravity,
                                            float dt) const {
    // While the bow is drawn the same flights are solved frame after frame: the aim settles, so
    // the inputs repeat exactly, and so does the answer.
    const Solve key{from, target, gravity, speed, dt, std::nullopt};
    auto same = [&](const Solve& s) {
        return s.from.x == key.from.x && s.from.y == key.from.y && s.target.x == key.target.x &&
               s.target.y == key.target.y && s.gravity.x == key.gravity.x &&
               s.gravity.y == key.gravity.y && s.speed == key.speed && s.dt == key.dt;
    };
    for (const Solve& s : solved_)
        if (same(s)) return s.angle;
    Solve fresh = key;
    fresh.angle = SolveAngle(from, target, speed, gravity, dt);
    if (solved_.size() >= kSolveCache) solved_.erase(solved_.begin());
    solved_.push_back(fresh);
    return fresh.angle;
}

template <class T>
T* ArcherBot::Shown(Found<T>& found) const {
    // The same answer as the engine's FindObjectOfType<T>(): the first component of that type, in
    // hierarchy order, on an active object below a visible top-level object. The candidates are
    // looked up again only when the hierarchy changed.
    engine::Engine& e = engine::Engine::current();
    if (found.version != engine::GameObject::hierarchyVersion() || found.engine != &e) {
        found.all = e.FindObjectsOfType<T>(true);
        found.version = engine::GameObject::hierarchyVersion();
        found.engine = &e;
    }
    for (T* t : found.all) {
        engine::GameObject& o = t->gameObject();
        if (!o.activeInHierarchy()) continue;
        const engine::GameObject* root = &o;
        while (root->parentObject())
            root = root->parentObject();
        if (!root->hidden()) return t;
    }
    return nullptr;
}

float ArcherBot::NeededAngle(BowAndArrow& bow) const {
    auto* rb = bow.arrow ? bow.arrow->GetComponent<engine::Rigidbody2D>() : nullptr;
    float speed = bow.foce / (rb ? rb->mass() : 1.0F);
    Vec2 g = Gravity(rb);
    float dt = engine::Time::fixedDeltaTime();
    Vec3 hand = bow.hand ? bow.hand->position() : bow.transform().position();
    Vec2 target = Target();
    float angle = bow.transform().localEulerAngles().z;
    if (angle > 180) angle -= 360;
    // The arrow sits ahead of the hand along the aim, so where it leaves depends on the angle.
    for (int k = 0; k < 4; ++k) {
        float a = angle * engine::kDeg2Rad;
        Vec2 from{hand.x + bow.arrowStartX * std::cos(a), hand.y + bow.arrowStartX * std::sin(a)};
        auto solved = CachedSolve(from, target, speed, g, dt);
        if (!solved) {
            // Beyond the aim point's reach: the flight that comes closest to the apple.
            float best = 45;
            ClosestApproachNow(bow, &best);
            return best;
        }
        angle = *solved;
    }
    return angle;
}

float ArcherBot::ClosestApproachNow(BowAndArrow& bow, float* angle) const {
    auto* rb = bow.arrow ? bow.arrow->GetComponent<engine::Rigidbody2D>() : nullptr;
    const float speed = bow.foce / (rb ? rb->mass() : 1.0F);
    const Vec3 apple = bow.apple ? bow.apple->transform().position() : Vec3{};
    CameraManager* cameras = CameraManager::Instance.get();
    const float ceiling = cameras && cameras->wallup ? cameras->wallup->position().y - 0.5F
                                                     : std::numeric_limits<float>::max();
    // The arrow is nocked on the bow's pivot, which turns in place with the aim.
    const Vec3 pivot = bow.transform().position();
    return ClosestApproach({pivot.x, pivot.y}, bow.arrowStartX, {apple.x, apple.y}, speed,
                           Gravity(rb), engine::Time::fixedDeltaTime(), ceiling, angle);
}

std::optional<Vec2> ArcherBot::AimScreenPoint(BowAndArrow& bow, float angle) const {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return std::nullopt;
    Vec3 hand = bow.hand ? bow.hand->position() : bow.transform().position();
    float reach = std::clamp(0.45F * std::fabs(Target().x - hand.x), 4.0F, 40.0F);
    float a = angle * engine::kDeg2Rad;
    Vec3 world{hand.x + reach * std::cos(a), hand.y + reach * std::sin(a), 0};
    Vec3 s = cam->WorldToScreenPoint(world);
    return Vec2{s.x, s.y};
}

void ArcherBot::TickMenu() {
    engine::Engine& e = engine::Engine::current();
    if (e.activeSceneIndex() == 1) {  // started on the play scene itself
        phase_ = Phase::WaitPlay;
        return;
    }
    if (e.activeSceneIndex() != 0) return;
    engine::GameObject* intro = e.Find("Intro");
    GameMgr* mgr = GameMgr::Instance();
    if (intro || !mgr || !mgr->gameMenu) return;
    if (wait_ < 20) {
        ++wait_;
        return;
    }
    if (config_.stop == BotStop::Menu) return Finish(true);
    if (config_.stop == BotStop::Records || config_.stop == BotStop::Achievements) {
        if (wait_ == 20 && ClickButton(config_.stop == BotStop::Records ? "btnLevel" : "btnRank")) {
            ++wait_;
            return;
        }
        if (wait_ > 20 && ++wait_ > 24) return Finish(true);
        return;
    }
    if (ClickButton("btnPlay")) {
        phase_ = Phase::WaitPlay;
        wait_ = 0;
    }
}

void ArcherBot::TickReady() {
    BowAndArrow* bow = BowAndArrow::Instance.get();
    GameMgr* mgr = GameMgr::Instance();
    if (!bow || !mgr || !bow->arrow || !bow->canPull) return;
    if (CameraManager::Instance && CameraManager::Instance->enabled()) return;
    if (wait_ > 0) {
        --wait_;
        return;
    }
    int number = mgr->currentLevel + 1;
    if (levels_.empty() || levels_.back().number != number) {
        levels_.push_back({number, mgr->Distance(), {}});
        if (config_.skill) DrawPatience();
    }
    DrawShot();
    float angle = NeededAngle(*bow) + jitter_;
    auto point = AimScreenPoint(*bow, angle);
    if (!point) return;
    Vec2 press = *point;
    // The press must land on the play field, not on a button.
    auto* events = engine::EventSystem::current();
    engine::GameObject* hit = events ? events->Raycast(press) : nullptr;
    if (!hit || hit->name() != "Touchwj")
        press = {static_cast<float>(engine::Screen::width()) * 0.5F,
                 static_cast<float>(engine::Screen::height()) * 0.6F};
    engine::Input::InjectPointerDown(press);
    held_ = 0;
    results_.clear();
    crossing_.reset();
    phase_ = Phase::Drawing;
}

void ArcherBot::TickDrawing() {
    BowAndArrow* bow = BowAndArrow::Instance.get();
    if (!bow) return;
    ++held_;
    float angle = NeededAngle(*bow) + jitter_;
    auto point = AimScreenPoint(*bow, angle);
    if (!point) return;
    // The exact bot waits for the full draw; a person lets go when the hand says so.
    if (config_.skill ? held_ < holdFrames_ : held_ < kHoldFrames || bow->length < 1) {
        engine::Input::InjectPointerMove(*point);
        return;
    }
    if (config_.stop == BotStop::Aim && AtStopLevel()) return Finish(true);
    // No full-draw flight touches the apple from here: the level cannot be won, so it is not
    // reported as lost.
    if (!levels_.empty() && levels_.back().shots.empty()) {
        float best = 0;
        const float miss = ClosestApproachNow(*bow, &best);
        const std::string level = "bot: level " + std::to_string(levels_.back().number);
        const std::string passes = " (the closest full-draw flight, at " + std::to_string(best) +
                                   " degrees, passes " + std::to_string(miss) +
                                   " units from the apple's centre)";
        if (miss > kTouchDistance) {
            levels_.back().reachable = false;
            engine::Log::Info(level + " is out of the bow's reach" + passes);
            return GiveUp("unreachable");
        }
        if (engine::Log::wanted()) engine::Log::Info(level + passes);
    }
    engine::Input::InjectPointerUp(*point);
    lastArrow_ = bow->arrow ? bow->arrow->transform().position().xy() : Vec2{};
    phase_ = Phase::Flying;
    wait_ = 0;
}

void ArcherBot::TickFlying() {
    BowAndArrow* bow = BowAndArrow::Instance.get();
    if (bow && bow->arrow && !crossing_) {
        Vec2 now = bow->arrow->transform().position().xy();
        float x = Target().x;
        if (lastArrow_.x < x && now.x >= x && now.x > lastArrow_.x) {
            float t = (x - lastArrow_.x) / (now.x - lastArrow_.x);
            crossing_ = lastArrow_.y + (now.y - lastArrow_.y) * t;
        }
        lastArrow_ = now;
    }
    bool any = PanelShown("imgWin") || PanelShown("imgOver") || PanelShown("imgDefeated");
    ++wait_;
    if (any && wait_ < kFlightTimeout) {
        phase_ = Phase::Result;
        wait_ = 0;
    } else if (wait_ >= kFlightTimeout) {
        engine::Log::Warning("bot: no result for the shot");
        GiveUp("stuck");
    }
}

void ArcherBot::TickResult() {
    if (++wait_ < kSettleFrames) return;
    bool win = PanelShown("imgWin");
    bool defeat = PanelShown("imgDefeated");
    std::string result = win ? "win" : defeat ? "defeat" : "miss";
    Level& level = levels_.back();
    level.shots.push_back(result);
    if (AtStopLevel() &&
        ((config_.stop == BotStop::Win && win) || (config_.stop == BotStop::Defeat && defeat) ||
         (config_.stop == BotStop::Miss && !win && !defeat)))
        return Finish(true);
    if (config_.defeatOnceAtLevel == level.number && !defeatDone_) {
        defeatDone_ = true;  // aimed at the person on purpose: nothing to learn from it
    } else if (!win) {
        // A person takes in only part of a miss; the bot all of it.
        const float learn =
            config_.skill ? 0.4F + 0.6F * std::clamp(*config_.skill, 0.0F, 1.0F) : 1.0F;
        if (crossing_)
            bias_ += learn * ((Target().y - bias_) - *crossing_);
        else
            bias_ += 0.1F;  // stopped short, most likely in the person
    }
    if (win) {
        if (level.number >= config_.levels && config_.stop == BotStop::None)
            return GiveUp("finished");
        ClickButton("btnNext");
        // The defeat panel of a shot that went on from the apple into the person stays up.
        if (defeat || PanelShown("imgOver")) ClickContinue();
    } else {
        const int limit = config_.skill ? tolerance_ : config_.maxShots;
        if (static_cast<int>(level.shots.size()) >= limit) return GiveUp("misses");
        if (defeat && ClickButton("btnGetFree")) {
            ++rewardedAsked_;
            phase_ = Phase::Rewarding;
            wait_ = 0;
            return;
        }
        ClickContinue();
    }
    phase_ = Phase::Ready;
    wait_ = 12;
}

void ArcherBot::TickRewarding() {
    // The reward takes the stuck arrow away and hides the panel; without one, continue by hand.
    ++wait_;
    if (!PanelShown("imgDefeated")) {
        phase_ = Phase::Ready;
        wait_ = 12;
    } else if (wait_ > kRewardWaitFrames) {
        engine::Log::Warning("bot: no reward came; continuing without it");
        ClickContinue();
        phase_ = Phase::Ready;
        wait_ = 12;
    }
}

bool ArcherBot::TickAds() {
    using platform::adnet::Sandbox;
    auto press = [](Sandbox::Control control) {
        if (auto rect = Sandbox::ControlRect(control)) engine::Input::InjectClick(rect->center());
    };
    if (auto ad = Sandbox::FullScreenAd()) {
        if (++adFrames_ == 1 && ad->format == "rewarded") DrawEarlyClose();
        if (adFrames_ < kLookAtAdFrames) return true;
        if (ad->format == "rewarded" && quitAd_ && !ad->rewardEarned) {
            if (ad->confirming) {
                press(Sandbox::Control::ConfirmClose);
                ++rewardedQuit_;
                quitAd_ = false;
                adFrames_ = 0;
            } else {
                press(Sandbox::Control::Close);
            }
        } else if (ad->format == "rewarded") {
            if (ad->confirming) {
                press(Sandbox::Control::Resume);
            } else if (ad->rewardEarned) {
                press(Sandbox::Control::Close);
                ++rewardedAds_;
                adFrames_ = 0;
            }
        } else {
            press(Sandbox::Control::Close);
            ++interstitials_;
            adFrames_ = 0;
        }
        return true;
    }
    // The consent dialog: read it for a moment, then close it with the switch as it stands.
    auto* dialog = Shown(consentDialogs_);
    engine::Button* close = dialog ? dialog->closeButton() : nullptr;
    if (close && close->isActiveAndEnabled()) {
        if (++adFrames_ < kLookAtAdFrames) return true;
        if (auto* rt = dynamic_cast<engine::RectTransform*>(&close->transform())) {
            engine::Input::InjectClick(ScreenCenter(*rt));
            ++consentAnswers_;
        }
        adFrames_ = 0;
        return true;
    }
    adFrames_ = 0;
    return false;
}

void ArcherBot::DrawEarlyClose() {
    quitAd_ = false;
    if (!config_.skill) return;
    std::bernoulli_distribution early(kBeginnerEarlyCloseChance *
                                      (1.0 - std::clamp(*config_.skill, 0.0F, 1.0F)));
    quitAd_ = early(random_);
}

bool ArcherBot::TickSelfAds() {
    using namespace VelSDK::SelfAds;
    if (auto* more = Shown(morePanels_)) {
        if (++selfAdFrames_ >= kLookAtAdFrames &&
            PressWhenUsable(more->transform(), MoreSelfAdsPanel::BtnClosePath))
            selfAdFrames_ = 0;
        return true;
    }
    if (auto* centre = Shown(centrePanels_)) {
        if (++selfAdFrames_ >= kLookAtAdFrames &&
            PressWhenUsable(centre->transform(), FullCenterSelfAdsPanel::BtnClosePath)) {
            ++interstitials_;
            selfAdFrames_ = 0;
        }
        return true;
    }
    auto* full = Shown(fullPanels_);
    if (!full) {
        selfAdFrames_ = 0;
        return false;
    }
    const bool rewarded = full->isRewardShow();
    if (++selfAdFrames_ == 1 && rewarded) DrawEarlyClose();
    if (selfAdFrames_ < kLookAtAdFrames) return true;
    engine::Transform& panel = full->transform();
    if (!rewarded) {
        if (PressWhenUsable(panel, FullSelfAdsPanel::BtnClosePath)) {
            ++interstitials_;
            selfAdFrames_ = 0;
        }
        return true;
    }
    if (full->confirmWindowShown()) {
        // Asked whether to leave without the reward: leave if that was the person's mind.
        if (!quitAd_) {
            PressWhenUsable(panel, FullSelfAdsPanel::kBtnResumePath);
        } else if (PressWhenUsable(panel, FullSelfAdsPanel::kBtnLeavePath)) {
            ++rewardedQuit_;
            quitAd_ = false;
            selfAdFrames_ = 0;
        }
    } else if (full->countDown() <= 0) {
        if (PressWhenUsable(panel, FullSelfAdsPanel::BtnClosePath)) {
            ++rewardedAds_;
            selfAdFrames_ = 0;
        }
    } else if (quitAd_) {
        PressWhenUsable(panel, FullSelfAdsPanel::BtnClosePath);  // asks for confirmation
    }
    return true;
}

void ArcherBot::Tick() {
    if (done_) return;
    const double now = engine::Engine::current().time().unscaledTime;
    if (!startedAt_) startedAt_ = now;
    if (config_.minutes > 0 && now - *startedAt_ >= config_.minutes * 60) return GiveUp("minutes");
    if (TickAds()) return;
    // A self-ad panel shown while the bow is drawn waits for the release, which reaches the bow.
    if (phase_ != Phase::Drawing && TickSelfAds()) return;
    // A full-screen promotion takes every press: close it as a player would, unless the bow is
    // being drawn (its release still reaches the bow).
    if (WLTAds* promo = WLTAds::wltAds.get(); promo && phase_ != Phase::Drawing) {
        if (auto close = promo->closeRect()) {
            engine::Input::InjectClick(close->center());
            return;
        }
    }
    switch (phase_) {
        case Phase::Menu:
            TickMenu();
            break;
        case Phase::WaitPlay:
            if (engine::Engine::current().activeSceneIndex() == 1 && BowAndArrow::Instance &&
                BowAndArrow::Instance->arrow) {
                phase_ = Phase::Ready;
                wait_ = 20;
            }
            break;
        case Phase::Ready:
            TickReady();
            break;
        case Phase::Drawing:
            TickDrawing();
            break;
        case Phase::Flying:
            TickFlying();
            break;
        case Phase::Result:
            TickResult();
            break;
        case Phase::Rewarding:
            TickRewarding();
            break;
        case Phase::Finished:
            break;
    }
}

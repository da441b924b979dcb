// A bot that plays the game as a person would, only through pointer events on the screen
// (engine::Input injection): it presses play on the menu, waits for the play scene, and for each
// shot picks a screen point and holds the press long enough for a full draw. The aim comes from
// solving the flight in the physics' own fixed steps from where the arrow is; after a miss it
// corrects its aim by how far the arrow passed from the apple. After a win it presses "btnNext",
// after a miss the panel's continue button ("btnContinueOver"), after a defeat "btnGetFree" (the
// rewarded free continue, falling back to "btnContinueDefeated" when no reward came). Ads are
// answered like a player would: a test
// interstitial or a self-ad panel is closed after a moment (once its close button takes presses),
// a rewarded ad is watched to its end and then closed, and the consent dialog is closed with its
// choice as it stands; while any of them is up the bot does nothing else. It never presses the
// game a self-ad promotes.
//
// With a skill set, the bot plays as a person would: its aim and its hold time are drawn around
// the solved shot with a spread that shrinks as the skill grows (0 a beginner, 1 exact), it learns
// only part of each miss, it gives up on a level after a number of misses drawn for that level
// (mean `patience`), may close a rewarded ad before its end, and stops when `minutes` of game time
// (the engine's clock) have been played.
//
//   ArcherBot bot({.levels = 30, .seed = 1});
//   while (!bot.done()) { bot.Tick(); engine.Step(1.0 / 60); }
//   std::cout << bot.Report().dump(2);
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Math.h"

class BowAndArrow;
class SdkGDPRConsentDialog;
namespace engine {
class Engine;
}
namespace VelSDK::SelfAds {
class MoreSelfAdsPanel;
class FullCenterSelfAdsPanel;
class FullSelfAdsPanel;
}  // namespace VelSDK::SelfAds

// Where a stop for a screenshot is made.
// Records and Achievements: the menu with the panel of BEST or RANK open.
enum class BotStop { None, Menu, Records, Achievements, Aim, Win, Miss, Defeat };

class ArcherBot {
  public:
    struct Config {
        int levels = 3;     // levels to win, from the first
        uint32_t seed = 1;  // the hand's small aiming error
        int maxShots = 12;  // per level, before giving up
        BotStop stop = BotStop::None;
        int stopLevel = 1;  // the level (as shown) at which `stop` applies; earlier ones are won
        float aimJitterDegrees = 0.05F;  // standard deviation of the hand's error
        // The level (as shown) at which the first shot goes into the person once, to take the
        // free continue; 0: never.
        int defeatOnceAtLevel = 0;
        // A person's hand in place of the solver's: 0 a beginner .. 1 exact; none: the exact bot.
        std::optional<float> skill;
        double patience = 8;  // with skill: mean misses at one level before giving up (>= 1)
        double minutes = 0;   // game time after which the player stops; 0: no limit
    };

    explicit ArcherBot(Config config);

    // Looks at the game and injects this frame's pointer events; call once before each frame.
    void Tick();
    bool done() const { return done_; }
    // True when the run stopped at the requested state (the frame to capture is the next one).
    bool stoppedAtState() const { return stopped_; }
    // Every level up to `levels` was won.
    bool succeeded() const;
    nlohmann::json Report() const;

    // The aim angle (degrees) that sends an arrow from `from` with `speed` through `target` under
    // `gravity`, stepping like the physics (semi-implicit Euler, `dt` seconds a step); the lower
    // of the two arcs, within the bow's limits. Null when out of reach.
    static std::optional<float> SolveAngle(engine::Vec2 from, engine::Vec2 target, float speed,
                                           engine::Vec2 gravity, float dt);
    // Height of that flight where it crosses x = target.x (or null when it never gets there).
    static std::optional<float> HeightAt(engine::Vec2 from, float angleDegrees, float speed,
                                         engine::Vec2 gravity, float dt, float targetX);

    // The closest any full-draw flight comes to `target` (world units), over every angle the bow
    // allows, with the arrow leaving `startOffset` ahead of `hand` along the aim; flights that
    // rise to `ceiling` are taken away there, as the field's top edge does. `angleDegrees` gets
    // the angle of that flight.
    static float ClosestApproach(engine::Vec2 hand, float startOffset, engine::Vec2 target,
                                 float speed, engine::Vec2 gravity, float dt, float ceiling,
                                 float* angleDegrees = nullptr);
    // How near the arrow's centre line must pass the apple's centre for its collider to touch
    // the apple: the apple's radius and the arrow box's half diagonal, with a little to spare.
    static constexpr float kTouchDistance = 0.26F + 0.16F + 0.05F;

  private:
    enum class Phase { Menu, WaitPlay, Ready, Drawing, Flying, Result, Rewarding, Finished };
    struct Level {
        int number = 0;
        float distance = 0;
        std::vector<std::string> shots;
        bool reachable = true;  // some full-draw flight can touch the apple
    };

    void Finish(bool stopped = false);
    // Ends the run for `reason` (a word of the report's "stop").
    void GiveUp(const char* reason);
    // The person's draws when a new level comes up or a shot is aimed.
    void DrawPatience();
    void DrawShot();
    // Game time since the first Tick, in seconds.
    double Played() const;
    void TickMenu();
    void TickReady();
    void TickDrawing();
    void TickFlying();
    void TickResult();
    void TickRewarding();
    // Answers a full-screen ad or the consent dialog on screen; true while one is up.
    bool TickAds();
    // Answers a full-screen self-ad panel (interstitial, rewarded or more games) on screen as a
    // player would; true while one is up.
    bool TickSelfAds();
    // Draws whether the person closes this rewarded ad before its reward.
    void DrawEarlyClose();
    bool PanelShown(const char* name) const;
    bool ClickButton(const char* name);
    // Presses the continue button of the result panel that is up.
    bool ClickContinue();
    std::optional<engine::Vec2> AimScreenPoint(BowAndArrow& bow, float angle) const;
    engine::Vec2 Target() const;
    bool AtStopLevel() const;
    float NeededAngle(BowAndArrow& bow) const;
    // The closest approach of a full-draw shot to the apple at this level, and the angle of it.
    float ClosestApproachNow(BowAndArrow& bow, float* angle) const;
    // SolveAngle, remembering the last answers.
    std::optional<float> CachedSolve(engine::Vec2 from, engine::Vec2 target, float speed,
                                     engine::Vec2 gravity, float dt) const;
    // Components of one type in the world, as of a hierarchy version (raw pointers: any removal
    // changes the version, and they are looked up again).
    template <class T>
    struct Found {
        uint64_t version = 0;
        const engine::Engine* engine = nullptr;
        std::vector<T*> all;
    };
    // The first of them shown (FindObjectOfType's answer); null when none is.
    template <class T>
    T* Shown(Found<T>& found) const;

    Config config_;
    std::mt19937 random_;
    Phase phase_ = Phase::Menu;
    int wait_ = 0;          // frames to wait before the phase acts
    int held_ = 0;          // frames the press has been held
    int adFrames_ = 0;      // frames the current ad or dialog has been up
    int selfAdFrames_ = 0;  // frames the current self-ad panel has been up
    int interstitials_ = 0;
    int rewardedAds_ = 0;
    int rewardedQuit_ = 0;   // rewarded ads closed before their reward
    int rewardedAsked_ = 0;  // presses of the free continue
    int holdFrames_ = 0;     // this shot's hold (the person's draw)
    int tolerance_ = 0;      // misses this level is given before the person gives up
    bool quitAd_ = false;    // the person closes the rewarded ad on screen early
    std::optional<double> startedAt_;
    double endedAt_ = 0;
    std::string stop_ = "running";
    int consentAnswers_ = 0;
    float jitter_ = 0;
    float bias_ = 0;  // learnt aim correction, world units of height at the apple
    std::vector<Level> levels_;
    std::vector<std::string> results_;  // of the shot in flight
    std::optional<float> crossing_;     // height at which the arrow passed the apple's x
    engine::Vec2 lastArrow_{};
    bool defeatDone_ = false;
    struct Solve {
        engine::Vec2 from, target, gravity;
        float speed, dt;
        std::optional<float> angle;
    };
    static constexpr size_t kSolveCache = 16;
    mutable std::vector<Solve> solved_;
    mutable Found<SdkGDPRConsentDialog> consentDialogs_;
    mutable Found<VelSDK::SelfAds::MoreSelfAdsPanel> morePanels_;
    mutable Found<VelSDK::SelfAds::FullCenterSelfAdsPanel> centrePanels_;
    mutable Found<VelSDK::SelfAds::FullSelfAdsPanel> fullPanels_;
    bool done_ = false;
    bool stopped_ = false;
};

// The player's records (shots, wins, three-star wins, the best run of first-shot wins, time
// played) and the achievements unlocked, kept in the file-backed preference store beside the
// level record. Every event is one atomic write of the store, so a crash keeps the records of
// an event whole or not at all. Stored counts are range-checked on read: a count out of range is
// a corrupt entry, logged and read as 0.
//
// The store is passed to each call rather than held, since the game state may outlive an engine.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/PrefStore.h"
#include "game/Achievements.h"
#include "game/ShotOutcome.h"

class Records {
  public:
    static constexpr const char* kShots = "REC_SHOTS";
    static constexpr const char* kWins = "REC_WINS";
    static constexpr const char* kPerfectWins = "REC_PERFECT";
    static constexpr const char* kBestStreak = "REC_BEST_STREAK";
    static constexpr const char* kSeconds = "REC_SECONDS";
    static constexpr const char* kAchievements = "REC_ACHIEVEMENTS";
    static constexpr int kMaxCount = 1'000'000'000;
    // A miss whose tip passed this near the apple's centre (world units) all but touched it.
    static constexpr float kCloseMiss = 0.5F;

    Records() = default;
    // Reads the records; `levelReached` is the best level reached so far, from 1.
    void Load(const engine::PrefStore& store, int levelReached);

    // The first result of an arrow at the 0-based `level`. Returns the achievements it unlocks.
    std::vector<Achievement> OnResult(engine::PrefStore& store, const ShotOutcome& shot, int level);
    // The 0-based `level` begins. Returns the achievements it unlocks.
    std::vector<Achievement> OnLevel(engine::PrefStore& store, int level);
    // Real seconds of play; whole seconds are stored with the next event or Flush.
    void AddPlayTime(double seconds);
    void Flush(engine::PrefStore& store);

    int shots() const { return shots_; }
    int wins() const { return wins_; }
    int perfectWins() const { return perfectWins_; }
    int streak() const { return streak_; }
    int bestStreak() const { return bestStreak_; }
    int levelReached() const { return levelReached_; }
    // Seconds played, the part not yet stored included.
    int64_t secondsPlayed() const;
    uint32_t unlocked() const { return unlocked_; }
    bool Has(Achievement a) const { return (unlocked_ & BitOf(a)) != 0; }

  private:
    std::vector<Achievement> Judge(engine::PrefStore& store, AchievementFacts facts);
    void WriteTime(engine::PrefStore& store);

    int shots_ = 0, wins_ = 0, perfectWins_ = 0, bestStreak_ = 0;
    int streak_ = 0;          // first-shot wins in a row, this run
    int levelReached_ = 1;    // from 1
    int defeatedLevel_ = -1;  // 0-based level of the last defeat, this run
    int seconds_ = 0;         // stored
    double pending_ = 0;      // seconds not yet stored
    uint32_t unlocked_ = 0;
};

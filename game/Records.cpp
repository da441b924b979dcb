/*
 * Keeps lifetime shot, win and play-time counts and turns them into achievements. Load comes
 * first, since it overwrites all the counters; OnResult and OnLevel then update them and go
 * through Judge, which finds the new unlocks, saves the counts and returns what is new. The
 * current streak and the last defeated level start afresh at each Load and aren't stored. Play
 * time gathers in pending_ until Judge or Flush moves its whole seconds over.
 */
#include "game/Records.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Log.h"

namespace {

int ReadCount(const engine::PrefStore& store, const char* key, int max) {
    int value = store.GetInt(key, 0);
    if (value >= 0 && value <= max) return value;
    engine::Log::Error(std::string("Records: entry '") + key + "' holds " + std::to_string(value) +
                       ", out of range 0.." + std::to_string(max) + "; using 0");
    return 0;
}

}  // namespace

void Records::Load(const engine::PrefStore& store, int levelReached) {
    shots_ = ReadCount(store, kShots, kMaxCount);
    wins_ = ReadCount(store, kWins, kMaxCount);
    perfectWins_ = ReadCount(store, kPerfectWins, kMaxCount);
    bestStreak_ = ReadCount(store, kBestStreak, kMaxCount);
    seconds_ = ReadCount(store, kSeconds, kMaxCount);
    unlocked_ = static_cast<uint32_t>(
        ReadCount(store, kAchievements, static_cast<int>(kAllAchievementBits)));
    levelReached_ = std::max(1, levelReached);
    streak_ = 0;
    defeatedLevel_ = -1;
    pending_ = 0;
}

std::vector<Achievement> Records::OnResult(engine::PrefStore& store, const ShotOutcome& shot,
                                           int level) {
    AchievementFacts facts;
    // Counts stop at kMaxCount because ReadCount would take anything larger as out of range and
    // load it as 0.
    shots_ = std::min(kMaxCount, shots_ + 1);
    if (shot.kind == ShotKind::Win) {
        wins_ = std::min(kMaxCount, wins_ + 1);
        if (shot.stars >= 3) {
            perfectWins_ = std::min(kMaxCount, perfectWins_ + 1);
            streak_ = std::min(kMaxCount, streak_ + 1);
        } else {
            streak_ = 0;
        }
        bestStreak_ = std::max(bestStreak_, streak_);
        // A miss in between doesn't clear defeatedLevel_, so defeat, miss, win on one level still
        // counts.
        facts.winAfterDefeat = defeatedLevel_ == level;
    } else {
        streak_ = 0;
        if (shot.kind == ShotKind::Defeat) defeatedLevel_ = level;
        facts.closeMiss = shot.kind == ShotKind::Miss && shot.nearest < kCloseMiss;
    }
    return Judge(store, facts);
}

std::vector<Achievement> Records::OnLevel(engine::PrefStore& store, int level) {
    levelReached_ = std::max(levelReached_, level + 1);
    return Judge(store, {});
}

std::vector<Achievement> Records::Judge(engine::PrefStore& store, AchievementFacts facts) {
    facts.shots = shots_;
    facts.wins = wins_;
    facts.perfectWins = perfectWins_;
    facts.streak = streak_;
    facts.levelReached = levelReached_;
    // Keeps just the bits not held before: earned 0111 with 0011 already unlocked leaves 0100.
    const uint32_t fresh = EarnedBy(facts) & ~unlocked_;
    unlocked_ |= fresh;
    // One write for the whole event.
    engine::PrefStore::Batch batch(store);
    store.SetInt(kShots, shots_);
    store.SetInt(kWins, wins_);
    store.SetInt(kPerfectWins, perfectWins_);
    store.SetInt(kBestStreak, bestStreak_);
    store.SetInt(kAchievements, static_cast<int>(unlocked_));
    WriteTime(store);
    return AchievementsIn(fresh);
}

void Records::AddPlayTime(double seconds) {
    // A NaN or an infinity would stay in pending_ through every later sum, so it is dropped here.
    if (std::isfinite(seconds) && seconds > 0) pending_ += seconds;
}

int64_t Records::secondsPlayed() const {
    return seconds_ + static_cast<int64_t>(pending_);
}

void Records::WriteTime(engine::PrefStore& store) {
    // With 2.7 pending, 2 goes to the stored count and 0.7 waits for a later write.
    const double whole = std::floor(pending_);
    pending_ -= whole;
    seconds_ = static_cast<int>(std::min<double>(kMaxCount, seconds_ + whole));
    store.SetInt(kSeconds, seconds_);
}

void Records::Flush(engine::PrefStore& store) {
    if (pending_ >= 1) WriteTime(store);
}

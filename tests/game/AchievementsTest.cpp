// [Game][Achievements][Records] which facts earn which achievement, how a run of results counts,
// and the records kept in the store: across a restart, with corrupt or out-of-range entries.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "game/Achievements.h"
#include "game/Records.h"
#include "tests/support/TempDir.h"

namespace {

using A = Achievement;

ShotOutcome Win(int stars) {
    return {.kind = ShotKind::Win, .stars = stars};
}
ShotOutcome Miss(float nearest = INFINITY) {
    return {.kind = ShotKind::Miss, .miss = MissKind::Wall, .nearest = nearest};
}
ShotOutcome Defeat() {
    return {.kind = ShotKind::Defeat, .part = BodyPart::Chest};
}

}  // namespace

TEST(Achievements, EachIsEarnedAtItsThresholdAndNotBelowIt) {
    struct Case {
        const char* name;
        AchievementFacts below, at;
        Achievement earned;
    };
    const Case cases[] = {
        {"first win", {}, {.wins = 1}, A::FirstWin},
        {"first three-star win", {.wins = 3}, {.wins = 3, .perfectWins = 1}, A::FirstPerfect},
        {"level 5", {.levelReached = 4}, {.levelReached = 5}, A::Level5},
        {"level 10", {.levelReached = 9}, {.levelReached = 10}, A::Level10},
        {"level 20", {.levelReached = 19}, {.levelReached = 20}, A::Level20},
        {"level 30", {.levelReached = 29}, {.levelReached = 30}, A::Level30},
        {"three in a row", {.streak = 2}, {.streak = 3}, A::HatTrick},
        {"ten in a row", {.streak = 9}, {.streak = 10}, A::TenInARow},
        {"win after a defeat", {.wins = 9}, {.wins = 9, .winAfterDefeat = true}, A::Comeback},
        {"close miss", {.shots = 9}, {.shots = 9, .closeMiss = true}, A::CloseCall},
        {"100 arrows", {.shots = 99}, {.shots = 100}, A::Arrows100},
        {"50 wins", {.wins = 49}, {.wins = 50}, A::Apples50},
    };
    uint32_t every = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EarnedBy(c.below) & BitOf(c.earned), 0u);
        EXPECT_NE(EarnedBy(c.at) & BitOf(c.earned), 0u);
        every |= BitOf(c.earned);
    }
    EXPECT_EQ(every, kAllAchievementBits) << "every achievement has a case";
    for (const AchievementInfo& info : AllAchievements()) {
        EXPECT_EQ(&InfoOf(info.id), &info) << ToString(info.id);
        EXPECT_EQ(std::string(info.icon).rfind("UI/ach_", 0), 0u) << ToString(info.id);
    }
}

TEST(Records, ARunOfResultsCountsWinsStreaksAndAComebackOnTheSameLevel) {
    testsupport::TempDir dir;
    engine::PrefStore store(dir.path() / "fileprefs.json", true);
    Records r;
    r.Load(store, 1);
    EXPECT_EQ(r.OnResult(store, Win(3), 0), (std::vector{A::FirstWin, A::FirstPerfect}));
    EXPECT_TRUE(r.OnResult(store, Win(3), 1).empty());
    EXPECT_EQ(r.OnResult(store, Win(3), 2), (std::vector{A::HatTrick}));
    EXPECT_EQ(r.streak(), 3);
    // A defeat breaks the run; the level is won with the next arrow, which is not a first shot.
    EXPECT_TRUE(r.OnResult(store, Defeat(), 3).empty());
    EXPECT_EQ(r.OnResult(store, Win(2), 3), (std::vector{A::Comeback}));
    EXPECT_EQ(r.streak(), 0);
    EXPECT_EQ(r.bestStreak(), 3);
    EXPECT_EQ(r.OnLevel(store, 4), (std::vector{A::Level5})) << "level 5 is the 0-based level 4";
    // The defeat was on level 3: a win on level 4 is no comeback.
    EXPECT_TRUE(r.OnResult(store, Win(2), 4).empty());
    // A miss that only just passed the apple, and one that did not.
    EXPECT_TRUE(r.OnResult(store, Miss(1.5F), 5).empty());
    EXPECT_EQ(r.OnResult(store, Miss(Records::kCloseMiss * 0.9F), 5), (std::vector{A::CloseCall}));
    EXPECT_EQ(r.shots(), 8);
    EXPECT_EQ(r.wins(), 5);
    EXPECT_EQ(r.perfectWins(), 3);
}

TEST(Records, KeptAcrossARestartWithThePlayTimeInWholeSeconds) {
    testsupport::TempDir dir;
    const auto file = dir.path() / "fileprefs.json";
    {
        engine::PrefStore store(file, true);
        Records r;
        r.Load(store, 1);
        for (int k = 0; k < 4; ++k)
            r.OnResult(store, Win(3), k);
        r.OnResult(store, Miss(), 4);
        r.AddPlayTime(61.7);
        r.Flush(store);
        EXPECT_EQ(r.secondsPlayed(), 61);
    }
    engine::PrefStore store(file, true);
    Records r;
    r.Load(store, 12);
    EXPECT_EQ(r.shots(), 5);
    EXPECT_EQ(r.wins(), 4);
    EXPECT_EQ(r.perfectWins(), 4);
    EXPECT_EQ(r.bestStreak(), 4);
    EXPECT_EQ(r.streak(), 0) << "a run is one sitting";
    EXPECT_EQ(r.secondsPlayed(), 61);
    EXPECT_TRUE(r.Has(A::HatTrick));
    EXPECT_FALSE(r.Has(A::TenInARow));
    // A record already past level 10 earns the level achievements with the next event.
    EXPECT_EQ(r.OnResult(store, Miss(), 0), (std::vector{A::Level5, A::Level10}));
}

TEST(Records, AnOutOfRangeOrMistypedEntryReadsAsZeroAndTheRestIsKept) {
    testsupport::TempDir dir;
    const auto file = dir.Write("fileprefs.json", R"({"format": 1, "values": {
        "REC_SHOTS": {"int": -4}, "REC_WINS": {"int": 7}, "REC_ACHIEVEMENTS": {"int": 999999},
        "REC_BEST_STREAK": {"int": 2000000000}, "REC_SECONDS": {"int": 90}}})");
    engine::LogCapture log;
    engine::PrefStore store(file, true);
    Records r;
    r.Load(store, 1);
    EXPECT_EQ(r.shots(), 0);
    EXPECT_EQ(r.wins(), 7);
    EXPECT_EQ(r.unlocked(), 0u);
    EXPECT_EQ(r.bestStreak(), 0);
    EXPECT_EQ(r.secondsPlayed(), 90);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Records: entry '"), 3u);
    // An entry past an int's range is the store's own corrupt entry: dropped, the rest read.
    const auto big = dir.Write("big.json", R"({"format": 1, "values": {
        "REC_SHOTS": {"int": 99999999999}, "REC_WINS": {"int": 3}}})");
    engine::PrefStore bigStore(big, true);
    r.Load(bigStore, 1);
    EXPECT_EQ(r.shots(), 0);
    EXPECT_EQ(r.wins(), 3);
}

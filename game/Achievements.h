// The achievements of the desktop game and the counters they are decided from. The rules are a
// pure function of the counters, so the records, the panel and the tests share them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

enum class Achievement {
    FirstWin,
    FirstPerfect,
    Level5,
    Level10,
    Level20,
    Level30,
    HatTrick,
    TenInARow,
    Comeback,
    CloseCall,
    Arrows100,
    Apples50,
};
inline constexpr int kAchievementCount = 12;

// The analytics word of an achievement (its enumerator's name).
const char* ToString(Achievement a);

struct AchievementInfo {
    Achievement id;
    const char* icon;   // picture under UI/, e.g. "UI/ach_first_win"
    const char* title;  // shown on the panel and the toast
    const char* how;    // what earns it
};
const std::array<AchievementInfo, kAchievementCount>& AllAchievements();
const AchievementInfo& InfoOf(Achievement a);

// Bit of an achievement in the stored set.
constexpr uint32_t BitOf(Achievement a) {
    return uint32_t{1} << static_cast<int>(a);
}
inline constexpr uint32_t kAllAchievementBits = (uint32_t{1} << kAchievementCount) - 1;

// What the rules look at, after the event that is being judged.
struct AchievementFacts {
    int shots = 0;         // arrows that reached a result, ever
    int wins = 0;          // levels won, ever
    int perfectWins = 0;   // first-shot (three-star) wins, ever
    int streak = 0;        // wins in a row just now (first-shot wins, as a miss breaks the run)
    int levelReached = 0;  // highest level reached, as the player counts (from 1)
    bool winAfterDefeat = false;  // this event is a win of a level lost to a defeat before
    bool closeMiss = false;       // this event is a miss that all but touched the apple
};

// Every achievement the facts earn (held ones included).
uint32_t EarnedBy(const AchievementFacts& facts);
// The achievements of `bits`, in their order.
std::vector<Achievement> AchievementsIn(uint32_t bits);

/*
 * Decides which achievements a set of counters has earned, and holds the icon and texts shown for
 * each. One table in enumerator order serves both lookups: InfoOf indexes it by the enumerator's
 * value, and AchievementsIn walks it to turn a bit set into a list. EarnedBy keeps no state and
 * does not know what is already held, so a caller that wants only the new ones must mask out the
 * stored bits.
 */
#include "game/Achievements.h"

namespace {

// Row n must describe enumerator n. A missing row would still compile and leave null texts at the
// end.
constexpr std::array<AchievementInfo, kAchievementCount> kAll{{
    {Achievement::FirstWin, "UI/ach_first_win", "First Apple", "Win a level"},
    {Achievement::FirstPerfect, "UI/ach_first_perfect", "Three Stars", "Win with the first arrow"},
    {Achievement::Level5, "UI/ach_level5", "Warming Up", "Reach level 5"},
    {Achievement::Level10, "UI/ach_level10", "Steady Hand", "Reach level 10"},
    {Achievement::Level20, "UI/ach_level20", "Eagle Eye", "Reach level 20"},
    {Achievement::Level30, "UI/ach_level30", "Legend", "Reach level 30"},
    {Achievement::HatTrick, "UI/ach_hat_trick", "Hat Trick", "Three wins in a row"},
    {Achievement::TenInARow, "UI/ach_ten_in_a_row", "On Fire", "Ten wins in a row"},
    {Achievement::Comeback, "UI/ach_comeback", "Comeback", "Win a level you lost"},
    {Achievement::CloseCall, "UI/ach_close_call", "Close Shave", "Miss the apple by a hair"},
    {Achievement::Arrows100, "UI/ach_arrows100", "Full Quiver", "Shoot 100 arrows"},
    {Achievement::Apples50, "UI/ach_apples50", "Orchard", "Win 50 levels"},
}};

}  // namespace

const char* ToString(Achievement a) {
    switch (a) {
        case Achievement::FirstWin:
            return "FirstWin";
        case Achievement::FirstPerfect:
            return "FirstPerfect";
        case Achievement::Level5:
            return "Level5";
        case Achievement::Level10:
            return "Level10";
        case Achievement::Level20:
            return "Level20";
        case Achievement::Level30:
            return "Level30";
        case Achievement::HatTrick:
            return "HatTrick";
        case Achievement::TenInARow:
            return "TenInARow";
        case Achievement::Comeback:
            return "Comeback";
        case Achievement::CloseCall:
            return "CloseCall";
        case Achievement::Arrows100:
            return "Arrows100";
        case Achievement::Apples50:
            return "Apples50";
    }
    // Reached only by a value outside the enumeration.
    return "";
}

const std::array<AchievementInfo, kAchievementCount>& AllAchievements() {
    return kAll;
}

const AchievementInfo& InfoOf(Achievement a) {
    // No range check: the value must be a real enumerator.
    return kAll[static_cast<size_t>(a)];
}

uint32_t EarnedBy(const AchievementFacts& f) {
    uint32_t bits = 0;
    auto earn = [&bits](Achievement a, bool when) {
        if (when) bits |= BitOf(a);
    };
    earn(Achievement::FirstWin, f.wins >= 1);
    earn(Achievement::FirstPerfect, f.perfectWins >= 1);
    // Thresholds add up: level 20 earns Level5, Level10 and Level20, bits 4 + 8 + 16 = 28.
    earn(Achievement::Level5, f.levelReached >= 5);
    earn(Achievement::Level10, f.levelReached >= 10);
    earn(Achievement::Level20, f.levelReached >= 20);
    earn(Achievement::Level30, f.levelReached >= 30);
    // A streak can fall back to zero, so a later call may lack bits an earlier one gave; results
    // have to be merged, not replaced.
    earn(Achievement::HatTrick, f.streak >= 3);
    earn(Achievement::TenInARow, f.streak >= 10);
    earn(Achievement::Comeback, f.winAfterDefeat);
    earn(Achievement::CloseCall, f.closeMiss);
    earn(Achievement::Arrows100, f.shots >= 100);
    earn(Achievement::Apples50, f.wins >= 50);
    return bits;
}

std::vector<Achievement> AchievementsIn(uint32_t bits) {
    std::vector<Achievement> out;
    // Bits without a row are ignored. For 5 (1 + 4) the list is FirstWin, Level5; for 0 it is
    // empty.
    for (const AchievementInfo& info : kAll)
        if (bits & BitOf(info.id)) out.push_back(info.id);
    return out;
}

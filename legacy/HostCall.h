// The host functions the game and the legacy layer call: store page, share, other games'
// store pages, more games, and the (empty on this platform) leaderboard and achievement calls.
#pragma once

#include <string>

class HostCall {
  public:
    static void rateGame();
    static void ShareOther();
    static void OpenDownload(const std::string& pName);
    static void OpenGooglePlay(const std::string& pName);
    static void ShowMoreGames();
    static void ShowLeaderboardsRequested(int maxlevel, int type);
    static void ShowAchievementsRequested(int maxlevel);
    static void showQuests(int quest);
};

/*
 * Forwards the game's host calls to the SDK manager, supplying the game's own package for rating
 * and sharing. The leaderboard, achievement and quest calls accept their arguments and do nothing.
 */
#include "legacy/HostCall.h"

#include "engine/Log.h"
#include "sdk/config/SDKConfig.h"
#include "sdk/core/SDKMgr.h"

namespace {
// A package that is not configured becomes an empty string, which is still passed on.
std::string OwnPackage() {
    return VelSDK::Config::SDKConfig::Instance().PackageName().value_or("");
}
}  // namespace

void HostCall::rateGame() {
    VelSDK::SDKMgr::Rate(OwnPackage());
}

void HostCall::ShareOther() {
    VelSDK::SDKMgr::ShareOther(OwnPackage());
}

void HostCall::OpenDownload(const std::string& pName) {
    VelSDK::SDKMgr::Download(pName);
}

void HostCall::OpenGooglePlay(const std::string& pName) {
    VelSDK::SDKMgr::Download(pName);
}

void HostCall::ShowMoreGames() {
    VelSDK::ISelfAdsMgr* selfAds = VelSDK::SDKMgr::SelfAds();
    // The manager may not exist yet, so the request is logged and dropped.
    if (!selfAds) {
        engine::Log::Info("HostCall: no self-promotion manager has started; no more games");
        return;
    }
    selfAds->ShowMoreSelfAd(false, 10);
}

void HostCall::ShowLeaderboardsRequested(int maxlevel, int type) {
    (void)maxlevel;
    (void)type;
}

void HostCall::ShowAchievementsRequested(int maxlevel) {
    (void)maxlevel;
}

void HostCall::showQuests(int quest) {
    (void)quest;
}

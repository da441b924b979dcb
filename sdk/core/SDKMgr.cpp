/*
 * The facade the game calls for ads, consent, analytics events and start-up. InitSDK wires it
 * once: it takes the game's object, asks the registered providers for their managers, starts app
 * services and hands the configuration to the ad manager. A fetched remote configuration comes
 * back through OnRemoteConfigFetched, waits in the main-thread queue and then reaches the game and
 * the self-promotion manager. Ad calls are forwarded, with a fallback where the caller waits for a
 * continuation. Providers must be registered before InitSDK for it to pick them up.
 */
#include "sdk/core/SDKMgr.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/config/InitAppConfig.h"
#include "sdk/core/FireBaseMgr.h"
#include "sdk/tools/MainThread.h"
#include "sdk/tools/SdkTools.h"

namespace VelSDK {

using SdkEvents = Analytics::Analytics;

engine::Ref<SDKMgr> SDKMgr::m_SDKMgr;

namespace {

// A function-local static is constructed on first use, so a provider can be registered even during
// static initialisation, whatever the order of the source files.
SDKMgr::SelfAdsProvider& SelfAdsProviderSlot() {
    static SDKMgr::SelfAdsProvider provider;
    return provider;
}

SDKMgr::AdMgrProvider& AdMgrProviderSlot() {
    static SDKMgr::AdMgrProvider provider;
    return provider;
}

// The ad bootstrap of the running facade, if any.
IAdMgr* CurrentAdMgr() {
    // Instance() creates the facade when there is none, so this can return null even with an
    // engine running: the ad manager is set only by InitSDK.
    SDKMgr* mgr = engine::Engine::currentOrNull() ? &SDKMgr::Instance() : nullptr;
    return mgr ? mgr->AdMgr() : nullptr;
}

}  // namespace

void SDKMgr::SetSelfAdsProvider(SelfAdsProvider provider) {
    SelfAdsProviderSlot() = std::move(provider);
}

void SDKMgr::SetAdMgrProvider(AdMgrProvider provider) {
    AdMgrProviderSlot() = std::move(provider);
}

// Asks the provider at each call instead of using the pointer kept by InitSDK, so it also works
// before InitSDK has run.
ISelfAdsMgr* SDKMgr::SelfAds() {
    if (!engine::Engine::currentOrNull()) return nullptr;
    auto& provider = SelfAdsProviderSlot();
    return provider ? provider() : nullptr;
}

SDKMgr& SDKMgr::Instance() {
    if (SDKMgr* mgr = m_SDKMgr.get()) return *mgr;
    engine::Engine& engine = engine::Engine::current();
    // A facade already present in the world is adopted before a new one is made, which avoids a
    // second object with its own start-up state.
    if (SDKMgr* found = engine.FindObjectOfType<SDKMgr>(true)) {
        m_SDKMgr = found;
        return *found;
    }
    engine::GameObject& object = engine::GameObject::Create("SDKMgr");
    SDKMgr& mgr = object.AddComponent<SDKMgr>();
    m_SDKMgr = mgr;
    engine.DontDestroyOnLoad(object);
    return mgr;
}

void SDKMgr::OnDestroy() {
    // Destroying some other SDKMgr must not clear the reference to the one in use.
    if (m_SDKMgr.get() == this) m_SDKMgr = nullptr;
}

bool SDKMgr::IsInitSDKFirst() const {
    // The presence of the key is what counts; its value is not read.
    return !engine::PlayerPrefs::HasKey(InitSDKFirst);
}

void SDKMgr::SetIsInitSDKFirst(bool value) {
    engine::PlayerPrefs::SetInt(InitSDKFirst, value ? 1 : 0);
}

void SDKMgr::InitSDK(std::unique_ptr<ISDK> sDK, std::unique_ptr<Config::SDKConfig> sdkConfig) {
    // On a repeated call both arguments are simply destroyed on return, and the objects from the
    // first call stay in use.
    if (m_IsInitedSDK) return;
    engine::Log::Info("InitSDK");
    // Set before the work starts, so a call to InitSDK from within any step below returns at once.
    m_IsInitedSDK = true;
    Tools::MainThread::Instance();  // the fetch completion is handed on through its queue

    SdkEvents::Event(std::optional<std::string>("InitSDK"));
    if (IsInitSDKFirst()) {
        // The mark is written before the event is sent, so the first-start event is not sent again
        // on later starts.
        SetIsInitSDKFirst(false);
        SdkEvents::Event({EventType::InitSDK, InitSDKEnum::InitSDKFirst});
    }
    Config::InitAppConfig();
    m_SDK = std::move(sDK);

    // The game's object and this manager are in place before the fetch starts, because its
    // completion uses both.
    if (auto& provider = SelfAdsProviderSlot()) selfAdsMgr_ = provider();

    fireBaseMgr_ = &VelSDK::FireBaseMgr::Instance();
    engine::Ref<SDKMgr> self = this;
    // The fetch may finish after this facade is destroyed; the Ref is then null and the result is
    // dropped.
    fireBaseMgr_->Init([self](platform::LastFetchStatus status) {
        if (SDKMgr* mgr = self.get()) mgr->OnRemoteConfigFetched(status);
    });

    m_SdkConfig = std::move(sdkConfig);
    if (auto& provider = AdMgrProviderSlot()) m_AdMGr = provider();
    // Ownership of the configuration passes to the ad manager, leaving m_SdkConfig null. Without
    // an ad manager it stays here.
    if (m_AdMGr) m_AdMGr->Init(std::move(m_SdkConfig));
}

void SDKMgr::OnRemoteConfigFetched(platform::LastFetchStatus status) {
    // Already on the main thread; the game and the self-promotion manager hear of it next frame.
    engine::Ref<SDKMgr> self = this;
    Tools::MainThread::executeInUpdate([self, status] {
        SDKMgr* mgr = self.get();
        // The facade is looked up again because it may have gone while the call was queued. Any
        // status but Success ends here, so neither the game nor the self-promotion manager hears
        // of a failed fetch.
        if (!mgr || status != platform::LastFetchStatus::Success) return;
        mgr->HandleFetchedRemoteConfig();
    });
}

void SDKMgr::HandleFetchedRemoteConfig() {
    // The catalogue is logged as it came, but no more of it (and of its games) than this.
    engine::LogBudget budget("Firebase: the fetched configuration");
    RemoteConfig::FireBaseRemoteConfig& remoteConfig = fireBaseMgr_->FireBaseRemoteConfig();
    if (m_SDK) m_SDK->FetchRemoteConfigSuccess(remoteConfig);
    std::optional<std::string> selfGamesConfig = remoteConfig.GetValue(SelfGamesConfigKey);
    engine::Log::Info("Firebase: RemoteSelfGamesConfig:" + selfGamesConfig.value_or(""));
    // An absent key is logged as empty text but passed on as an empty optional, so the manager can
    // tell it from a catalogue that is really empty.
    if (selfAdsMgr_) selfAdsMgr_->HandleRemoteSelfGamesConfig(selfGamesConfig);
}

void SDKMgr::ShowBanner(const std::string& adPos) {
    if (m_AdMGr) m_AdMGr->ShowBanner(adPos);
}

void SDKMgr::HideBanner() {
    if (m_AdMGr) m_AdMGr->HideBanner();
}

void SDKMgr::ShowBanner_2(const std::string& adPos) {
    if (m_AdMGr) m_AdMGr->ShowBanner_2(adPos);
}

void SDKMgr::HideBanner_2() {
    if (m_AdMGr) m_AdMGr->HideBanner_2();
}

// The agreed signatures take the actions by value.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void SDKMgr::ShowInterstitial(const std::string& adPos, Action showNextAction,
                              bool isNoFillShowSelfAd, float showInterstitialCDTime) {
    // A true result means the ad manager has taken over the continuation. Otherwise it runs here
    // at once, so the game's flow does not stop for lack of an ad.
    if (m_AdMGr && m_AdMGr->ShowInterstitial(adPos, showNextAction, isNoFillShowSelfAd,
                                             showInterstitialCDTime))
        return;
    if (showNextAction) showNextAction();
}

// NOLINTNEXTLINE(performance-unnecessary-value-param)
void SDKMgr::ShowReward(Action rewardAction, const std::string& adPos, Action cancelAction,
                        const std::string& timeOutTips) {
    // With no manager to take the request the reward is granted immediately, and cancelAction is
    // not used.
    if (m_AdMGr && m_AdMGr->ShowReward(rewardAction, adPos, cancelAction, timeOutTips)) return;
    if (rewardAction) rewardAction();
}

void SDKMgr::Event(const std::string& name) {
    SdkEvents::Event(std::optional<std::string>(name));
}

void SDKMgr::ShowGDPRConsentDialogAndWait() {
    // Returns without waiting for the player; the choice arrives later in GDPRAccpet. The callback
    // captures nothing, so it does not depend on this object still existing.
    if (m_AdMGr) m_AdMGr->ShowGDPRConsentDialog([](bool result) { GDPRAccpet(result); });
}

void SDKMgr::ShowGDPRConsentDialogAndWait1() {
    Instance().ShowGDPRConsentDialogAndWait();
}

void SDKMgr::ShowPrivacy() {
    IAdMgr* adMgr = CurrentAdMgr();
    // Users in the EEA get the consent dialog again, where they can change their choice. Everyone
    // else, and any call made without an ad manager, goes to the privacy page.
    if (adMgr && adMgr->IsEU()) {
        Instance().ShowGDPRConsentDialogAndWait();
        return;
    }
    Config::Text url = Config::SDKConfig::Instance().Url_Privacy();
    // Both an unset address and an empty one end in the warning, so OpenURL is not called with
    // nothing to open.
    if (!url || url->empty()) {
        engine::Log::Warning("VelSDK: no privacy page address is configured");
        return;
    }
    engine::Engine::current().app().OpenURL(*url);
}

void SDKMgr::GDPRAccpet(bool result) {
    engine::Log::Info(std::string("GDPRAccpet Result: ") + (result ? "True" : "False"));
    if (IAdMgr* adMgr = CurrentAdMgr()) {
        adMgr->SetIsEUAccpetPersonalizedAds(result);
        // The second switch is the inverse of the choice: a result of true stores acceptance and
        // turns non-personalised requests off, false does the opposite.
        adMgr->SetNpa(!result);
    }
}

bool SDKMgr::IsAskingConsent() {
    // Asked every frame by the screens: never makes a facade.
    const SDKMgr* mgr = m_SDKMgr.get();
    return mgr && mgr->m_AdMGr && mgr->m_AdMGr->IsAskingConsent();
}

void SDKMgr::Rate(const std::string& package) {
    Tools::SdkTools::Rate(package);
}

void SDKMgr::Download(const std::string& package) {
    Tools::SdkTools::Download(package);
}

void SDKMgr::ShareOther(const std::string& package) {
    Tools::SdkTools::ShareOther(package);
}

}  // namespace VelSDK

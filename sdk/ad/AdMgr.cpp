/*
 * Brings the ad system up and is the game's entry to the four slot managers. Init builds the
 * managers, then the EEA question and, where needed, the consent dialog settle whether requests
 * are personalised; after that the network client is initialised and the first ads are requested
 * at intervals. Both waits have a time-out, so the start goes on without an answer, and a late
 * answer still updates the managers through SetNpa. Several paths can therefore reach
 * InitMobileAds and LoadMobileAds, and flags let only the first one through. Consent and
 * remove-ads choices live in PlayerPrefs behind cached integers.
 */
#include "sdk/ad/AdMgr.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "platform/adnet/AdNetwork.h"
#include "platform/settings/Settings.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/tools/MainThread.h"

namespace VelSDK::Ad {

using Analytics::Analytics;

engine::Ref<AdMgr> AdMgr::m_AdMgr;

namespace {

// Built on first use, which avoids depending on the initialisation order of statics. The prompts
// are looked up at each question, so a replacement counts from the next one.
AdMgr::ConsentPrompts& Prompts() {
    static AdMgr::ConsentPrompts prompts = AdMgr::DefaultConsentPrompts();
    return prompts;
}

}  // namespace

void AdMgr::SetConsentPrompts(ConsentPrompts prompts) {
    Prompts() = std::move(prompts);
}

// Looks in the cached reference, then among the engine's objects, and only then creates an object,
// which is kept across scene changes.
AdMgr& AdMgr::Instance() {
    if (AdMgr* mgr = m_AdMgr.get()) return *mgr;
    engine::Engine& engine = engine::Engine::current();
    if (AdMgr* found = engine.FindObjectOfType<AdMgr>(true)) {
        m_AdMgr = found;
        return *found;
    }
    engine::GameObject& object = engine::GameObject::Create("AdMgr");
    AdMgr& mgr = object.AddComponent<AdMgr>();
    m_AdMgr = mgr;
    engine.DontDestroyOnLoad(object);
    return mgr;
}

// Neither searches nor creates, so it suits code that must not bring the bootstrap into being,
// such as during shutdown.
AdMgr* AdMgr::Existing() {
    return m_AdMgr.get();
}

void AdMgr::OnDestroy() {
    // Only the registered object clears the reference; a second AdMgr being destroyed leaves it
    // alone.
    if (m_AdMgr.get() == this) m_AdMgr = nullptr;
}

bool AdMgr::ReadFlag(int& cache, const char* key, int absent) {
    // A cache of -1 means not read yet. The default for a missing key is cached but not stored, so
    // a flag can read as true while its key does not exist; IsNpaWanted asks HasKey for that
    // reason.
    if (cache == -1) cache = engine::PlayerPrefs::GetInt(key, absent);
    return cache == 1;
}

void AdMgr::WriteFlag(int& cache, const char* key, bool value) {
    cache = value ? 1 : 0;
    engine::PlayerPrefs::SetInt(key, cache);
}

bool AdMgr::IsRemoveAds() const {
    return ReadFlag(m_IsRemoveAds, RemoveAdsStr, 0);
}
bool AdMgr::IsSureEU() const {
    return ReadFlag(m_SureEU, SureEU, 0);
}
void AdMgr::SetIsSureEU(bool value) {
    WriteFlag(m_SureEU, SureEU, value);
}
bool AdMgr::IsEU() const {
    return ReadFlag(m_EU, EU, 0);
}
void AdMgr::SetIsEU(bool value) {
    WriteFlag(m_EU, EU, value);
}
bool AdMgr::IsEUAccpetPersonalizedAds() const {
    // A missing choice reads as accepted, which matters outside the EEA, where the player is not
    // asked.
    return ReadFlag(m_EU_AccpetPersonalizedAds, EU_AcceptPersonalizedAds, 1);
}
void AdMgr::SetIsEUAccpetPersonalizedAds(bool value) {
    WriteFlag(m_EU_AccpetPersonalizedAds, EU_AcceptPersonalizedAds, value);
}

// Leaves out managers that do not exist, so before Init the list is empty and loops over it do
// nothing.
std::vector<AdManagerBase*> AdMgr::Managers() const {
    std::vector<AdManagerBase*> all;
    for (AdManagerBase* m :
         std::initializer_list<AdManagerBase*>{BannerManager_.get(), BannerManager_2_.get(),
                                               InterstitialManager_.get(), RewardManager_.get()})
        if (m) all.push_back(m);
    return all;
}

void AdMgr::Init(std::unique_ptr<Config::SDKConfig> sdkConfig) {
    engine::Log::Info("AD: Init");
    Analytics::Event({EventType::InitSDK, InitSDKEnum::InitADMgr});
    // Set before CreateAdManager, which dereferences it. A null argument gives the default
    // configuration.
    m_SdkConfig = sdkConfig ? std::move(sdkConfig) : std::make_unique<Config::SDKConfig>();
    CreateAdManager(IsNpaWanted());
    m_IsExecuteLoadMobileAds = false;
    RequestGDRPOrCreateAndLoads();
}

bool AdMgr::IsNpaWanted() const {
    // In the EEA, or while that is not known, nothing is personalised until the player answers.
    const bool unanswered =
        !IsSureEU() || (IsEU() && !engine::PlayerPrefs::HasKey(EU_AcceptPersonalizedAds));
    return unanswered || !IsEUAccpetPersonalizedAds();
}

void AdMgr::CreateAdManager(bool isNpa) {
    engine::Log::Info(std::string("AD: Create Ad Manager, isNpa: ") + BoolText(isNpa));
    isNpa_ = isNpa;
    const Config::SDKConfig& c = *m_SdkConfig;
    BannerManager_ = std::make_unique<VelSDK::Ad::BannerManager>(
        c.IsBannerLoadedShow(), c.BannerSize(), c.BannerAdPosition(), true, isNpa);
    BannerManager_2_ = std::make_unique<BannerManager2>(c.IsBannerLoadedShow_2(), c.BannerSize_2(),
                                                        c.BannerAdPosition_2(), true, isNpa);
    InterstitialManager_ = std::make_unique<VelSDK::Ad::InterstitialManager>(
        false, c.IsLoadInterstitial_AtClose(), isNpa);
    RewardManager_ =
        std::make_unique<VelSDK::Ad::RewardManager>(false, c.IsLoadReward_AtClose(), isNpa);
    bool removed = IsRemoveAds();
    // The reward manager is left out here, and also in SetRemoveAds and ResetRemoveAds, so
    // rewarded ads stay available to players who removed ads.
    if (removed) {
        BannerManager_->SetIsRemoveAds(true);
        BannerManager_2_->SetIsRemoveAds(true);
        InterstitialManager_->SetIsRemoveAds(true);
    }
    engine::Log::Info(std::string("AD: IsRemoveAds:") + BoolText(removed));
}

void AdMgr::RequestGDRPOrCreateAndLoads() {
    // The location was settled earlier, so neither query nor dialog is repeated. If the player
    // left without answering the dialog, IsNpaWanted keeps the requests non-personalised.
    if (IsSureEU()) {
        InitMobileAds();
        return;
    }
    if (ie_InitMobileAdsTimeOut) StopRoutine(ie_InitMobileAdsTimeOut);
    // Started before the question, because the answer may come inside RequestGDRP itself;
    // InitMobileAds must then find the timer in order to stop it.
    ie_InitMobileAdsTimeOut = StartRoutine(InitMobileAdsTimeOut());
    RequestGDRP();
}

engine::Routine AdMgr::InitMobileAdsTimeOut() {
    co_await engine::WaitRealSeconds(kEUAnswerSeconds);
    // The handle is cleared first, otherwise InitMobileAds would stop the very routine that is
    // calling it.
    ie_InitMobileAdsTimeOut = {};
    engine::Log::Info("AD: Init MobileAds Time Out");
    InitMobileAds();
}

void AdMgr::RequestGDRP() {
    engine::Log::Info("AD: Request GDRP");
    euQuestionOut_ = true;
    // The answer may arrive after this object is destroyed, so the callback holds a reference it
    // can test instead of `this`.
    engine::Ref<AdMgr> self = this;
    auto answer = [self](bool isGDPRApplicable) {
        if (AdMgr* mgr = self.get()) mgr->RequestGDRP(isGDPRApplicable);
    };
    if (const auto& query = Prompts().isGDPRApplicable2) {
        query(answer);
        return;
    }
    // Without a query nothing is known: the answer that asks for consent.
    engine::Log::Warning("AD: no EEA query is installed; counting the user as in the EEA");
    answer(true);
}

void AdMgr::RequestGDRP(bool isGDPRApplicable) {
    engine::Log::Info(std::string("AD: Is user possibly located in the EEA: ") +
                      BoolText(isGDPRApplicable));
    euQuestionOut_ = false;
    // Stored as soon as the answer is in, before any dialog, so later starts skip the query.
    if (!IsSureEU()) SetIsSureEU(true);
    if (isGDPRApplicable) {
        SetIsEU(true);
        engine::Ref<AdMgr> self = this;
        ShowGDPRConsentDialogAndWait([self](bool accept) {
            if (AdMgr* mgr = self.get()) mgr->GDRPAccpet(accept);
        });
    } else {
        // Outside the EEA the stored choice decides, as at every later start.
        if (isNpa_ != IsNpaWanted()) SetNpa(IsNpaWanted());
        InitMobileAds();
    }
    Analytics::Event({EventType::AD, std::string(ToString(VelSDK::AdState::Locate)) + "GDPR",
                      BoolText(isGDPRApplicable)});
}

void AdMgr::ShowGDPRConsentDialogAndWait(std::function<void(bool)> gdprAction) {
    const platform::Settings& s = platform::Settings::Instance();
    std::vector<std::string> urls = {
        s.GetString("adnet_privacy_policy_url", "https://sandbox-ads.example/policies/privacy"),
        s.GetString("engine_privacy_policy_url", "https://engine.example/legal/privacy-policy"),
        Config::SDKConfig::Instance().Url_Privacy().value_or("")};
    // Counted before the dialog is shown, since it may close at once, and a count rather than a
    // flag because ShowGDPRConsentDialog can open another one.
    ++consentDialogsUp_;
    engine::Ref<AdMgr> self = this;
    auto onClose = [self, gdprAction = std::move(gdprAction)](bool accept) {
        // Lowered before the action runs, so the action already sees this dialog as closed. The
        // choice is passed on even if the bootstrap is gone.
        if (AdMgr* mgr = self.get()) --mgr->consentDialogsUp_;
        if (gdprAction) gdprAction(accept);
        engine::Log::Error(BoolText(accept));
    };
    if (const auto& show = Prompts().showConsent) {
        show(urls, onClose);
        return;
    }
    engine::Log::Warning("AD: no consent dialog is installed; keeping the stored choice");
    onClose(IsEUAccpetPersonalizedAds());
}

void AdMgr::GDRPAccpet(bool isAccpetPersonalizedAds) {
    engine::Log::Info(std::string("AD: GDRP Accpet Personalized Ads :") +
                      BoolText(isAccpetPersonalizedAds));
    Analytics::Event(
        {EventType::AD, VelSDK::AdState::IsEUAccpetPAds, BoolText(isAccpetPersonalizedAds)});
    // Stored first, since the next line derives the flag from it: a refusal stores 0 and sets
    // non-personalised, which also replaces loaded personalised ads. If the time-out has already
    // started the client, InitMobileAds then changes nothing more.
    SetIsEUAccpetPersonalizedAds(isAccpetPersonalizedAds);
    SetNpa(!IsEUAccpetPersonalizedAds());
    InitMobileAds();
}

void AdMgr::InitMobileAds() {
    // Done ahead of the once-only test, so that a waiting timer is stopped even when the client
    // was started before.
    if (ie_InitMobileAdsTimeOut) {
        StopRoutine(ie_InitMobileAdsTimeOut);
        ie_InitMobileAdsTimeOut = {};
    }
    if (m_IsInitMobileAds) return;
    m_IsInitMobileAds = true;
    engine::Ref<AdMgr> self = this;
    // The completion comes on the client's thread; the rest of the start runs on the main thread.
    platform::adnet::MobileAds::Initialize([self](const platform::adnet::InitializationStatus&) {
        platform::adnet::MobileAds::ExecuteOnMainThread([self] {
            if (AdMgr* mgr = self.get()) mgr->HandleInitCompleteAction();
        });
    });
    ie_InitializeTimeOut = StartRoutine(InitializeTimeOut());
}

void AdMgr::HandleInitCompleteAction() {
    engine::Log::Info("AD: Initialize Complete");
    // Also sent when the client completes after InitializeTimeOut, so one start can record both a
    // time-out and a success.
    Analytics::Event({EventType::InitSDK, InitSDKEnum::InitADMgr, Result::Success});
    engine::Ref<AdMgr> self = this;
    platform::adnet::MobileAds::ExecuteOnMainThread([self] {
        if (AdMgr* mgr = self.get()) {
            // Must come before the load: AdManagerBase drops requests while a manager is not
            // initialised.
            mgr->SetAdInited();
            mgr->LoadMobileAds();
        }
    });
}

engine::Routine AdMgr::InitializeTimeOut() {
    co_await engine::WaitRealSeconds(kInitializeSeconds);
    // Cleared for the same reason as in InitMobileAdsTimeOut: LoadMobileAds would otherwise stop
    // the running routine.
    ie_InitializeTimeOut = {};
    engine::Log::Info("AD: Initialize Time Out");
    Analytics::Event({EventType::InitSDK, InitSDKEnum::InitADMgr, Result::TimeOut});
    LoadMobileAds();
}

void AdMgr::SetAdInited() {
    for (AdManagerBase* m : Managers())
        m->SetIsInited(true);
}

// Reached both from the client's completion and from the time-out; whichever comes first starts
// the load.
void AdMgr::LoadMobileAds() {
    if (ie_InitializeTimeOut) {
        StopRoutine(ie_InitializeTimeOut);
        ie_InitializeTimeOut = {};
    }
    if (m_IsExecuteLoadMobileAds) return;
    m_IsExecuteLoadMobileAds = true;
    // Init resets the flag above but not this one, so a repeated Init does not by itself start
    // another round of loads.
    if (m_IsLoadAds) return;
    m_IsLoadAds = true;
    LoadAds();
}

void AdMgr::LoadAds() {
    engine::Log::Info("AD: Load Ads");
    Analytics::Event({EventType::AD, VelSDK::AdState::LoadAds});
    StartRoutine(IELoadAds());
}

// Spreads the first requests out: banner about 1 second after the call, second banner at 1.5,
// interstitial at 2, reward at 4. The waits run even for a slot whose start-up load is switched
// off, so the others keep their times.
engine::Routine AdMgr::IELoadAds() {
    co_await engine::WaitRealSeconds(1);
    if (m_SdkConfig->IsLoadBanner_AtStartGame() && BannerManager_) BannerManager_->RequestAd();
    co_await engine::WaitRealSeconds(0.5);
    if (m_SdkConfig->IsLoadBanner_AtStartGame_2() && BannerManager_2_)
        BannerManager_2_->RequestAd();
    co_await engine::WaitRealSeconds(0.5);
    if (m_SdkConfig->IsLoadInterstitial_AtStartGame() && InterstitialManager_)
        InterstitialManager_->RequestAd();
    co_await engine::WaitRealSeconds(2);
    if (m_SdkConfig->IsLoadReward_AtStartGame() && RewardManager_) RewardManager_->RequestAd();
}

void AdMgr::SetRemoveAds() {
    m_IsRemoveAds = 1;
    engine::PlayerPrefs::SetInt(RemoveAdsStr, 1);
    // Saved at once, unlike the flags written through WriteFlag.
    engine::PlayerPrefs::Save();
    Analytics::Event({EventType::AD, "IsRemoveAds"});
    engine::Log::Info("AD: IsRemoveAds:True");
    if (BannerManager_) BannerManager_->SetIsRemoveAds(true);
    if (BannerManager_2_) BannerManager_2_->SetIsRemoveAds(true);
    if (InterstitialManager_) InterstitialManager_->SetIsRemoveAds(true);
}

void AdMgr::ResetConsent() {
    engine::Log::Info("AD: Reset Consent");
    for (const char* key : {SureEU, EU, EU_AcceptPersonalizedAds})
        engine::PlayerPrefs::DeleteKey(key);
    // Back to not read, otherwise the getters would go on returning the deleted values.
    m_SureEU = m_EU = m_EU_AccpetPersonalizedAds = -1;
    engine::PlayerPrefs::Save();
    // With the location unknown again this gives true, so loaded personalised ads are replaced. No
    // question is asked here; that happens the next time RequestGDRPOrCreateAndLoads runs.
    SetNpa(IsNpaWanted());
}

void AdMgr::ResetRemoveAds() {
    engine::PlayerPrefs::DeleteKey(RemoveAdsStr);
    // Reset before the log line below, whose IsRemoveAds call reads the store again and caches 0.
    m_IsRemoveAds = -1;
    engine::PlayerPrefs::Save();
    engine::Log::Info(std::string("AD: IsRemoveAds:") + BoolText(IsRemoveAds()));
    for (AdManagerBase* m : {static_cast<AdManagerBase*>(BannerManager_.get()),
                             static_cast<AdManagerBase*>(BannerManager_2_.get()),
                             static_cast<AdManagerBase*>(InterstitialManager_.get())})
        if (m) m->SetIsRemoveAds(false);
}

void AdMgr::SetNpa(bool isNpa) {
    engine::Log::Info(std::string("AD: Set Npa: ") + BoolText(isNpa));
    // Kept even when there are no managers, because RequestGDRP compares it with the wanted value.
    isNpa_ = isNpa;
    for (AdManagerBase* m : Managers())
        m->SetNpa(isNpa);
}

void AdMgr::ShowTermsService() {
    const Config::SDKConfig& config = Config::SDKConfig::Instance();
    engine::Ref<AdMgr> self = this;
    Action closed = [self] {
        if (AdMgr* mgr = self.get()) mgr->TermsOfServiceDialogClosed();
    };
    if (const auto& show = Prompts().showTerms) {
        show(config.ServiceLink().value_or(""), config.Url_Privacy().value_or(""), closed);
        return;
    }
    engine::Log::Warning("AD: no terms dialog is installed");
    // A missing dialog counts as closed, so the start goes on to the consent step.
    closed();
}

void AdMgr::TermsOfServiceDialogClosed() {
    engine::Ref<AdMgr> self = this;
    // The consent step is handed over instead of running inside the dialog's close callback, and
    // the reference is tested again because the object may be gone by then.
    Tools::MainThread::executeInUpdate([self] {
        if (AdMgr* mgr = self.get()) mgr->RequestGDRPOrCreateAndLoads();
    });
}

// The result of this and the following calls only says whether the manager exists, not whether an
// ad appeared; it is false until Init has built the managers.
bool AdMgr::ShowBanner(const std::string& adPos) {
    if (!BannerManager_) return false;
    BannerManager_->ShowBanner(adPos);
    return true;
}

bool AdMgr::HideBanner() {
    if (!BannerManager_) return false;
    BannerManager_->HideAd();
    return true;
}

bool AdMgr::ShowBanner_2(const std::string& adPos) {
    if (!BannerManager_2_) return false;
    BannerManager_2_->ShowBanner(adPos);
    return true;
}

bool AdMgr::HideBanner_2() {
    if (!BannerManager_2_) return false;
    BannerManager_2_->HideAd();
    return true;
}

bool AdMgr::ShowInterstitial(const std::string& adPos, const Action& showNextAction,
                             bool isNoFillShowSelfAd, float showInterstitialCDTime) {
    // On false `showNextAction` has not been called, so the caller has to continue by itself.
    if (!InterstitialManager_) return false;
    InterstitialManager_->ShowInterstitial(adPos, showNextAction, isNoFillShowSelfAd,
                                           showInterstitialCDTime);
    return true;
}

bool AdMgr::ShowReward(const Action& rewardAction, const std::string& adPos,
                       const Action& cancelAction, const std::string& timeOutTips) {
    // Here too neither action runs when the result is false.
    if (!RewardManager_) return false;
    RewardManager_->ShowReward(rewardAction, adPos, cancelAction, timeOutTips);
    return true;
}

void AdMgr::ShowGDPRConsentDialog(std::function<void(bool)> onChoice) {
    // The choice goes to `onChoice` alone. Unlike the dialog at start-up it does not pass through
    // GDRPAccpet, so storing and applying it is up to the caller.
    ShowGDPRConsentDialogAndWait(std::move(onChoice));
}

}  // namespace VelSDK::Ad

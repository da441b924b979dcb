// The ad bootstrap: creates the four slot managers, settles once per installation whether the
// user is in the EEA (and there asks for consent to personalised ads), initialises the ad network
// client with a 7-second wait for the EEA answer and a 30-second wait for the client, marks the
// managers ready and runs the staggered start-up loads (1, 0.5, 0.5 and 2 s apart). It keeps the
// remove-ads switch and the consent answers in the engine's preference store and switches every
// manager between personalised and non-personalised requests.
//
// It is the behaviour on which the ad system's waiting routines run, the units' request
// time-outs too; it lives on a persistent object "AdMgr" made on first use of Instance. It is the
// facade's IAdMgr. Main thread only.
//
//   VelSDK::Ad::AdMgr::Instance().Init(std::make_unique<SDKConfigImp>());
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "sdk/ad/BannerManager.h"
#include "sdk/ad/BannerManager2.h"
#include "sdk/ad/InterstitialManager.h"
#include "sdk/ad/RewardManager.h"
#include "sdk/config/SDKConfig.h"
#include "sdk/core/IAdMgr.h"

namespace VelSDK::Ad {

class AdMgr : public engine::Behaviour, public IAdMgr {
  public:
    static constexpr const char* RemoveAdsStr = "RemoveAds";
    static constexpr const char* EU = "EU";
    static constexpr const char* SureEU = "SureEU";
    static constexpr const char* EU_AcceptPersonalizedAds = "EU_AcceptPersonalizedAds";

    // Real seconds to wait for the EEA answer and for the client's initialisation.
    static constexpr double kEUAnswerSeconds = 7;
    static constexpr double kInitializeSeconds = 30;

    // The consent services the bootstrap uses: the EEA query (answers once, main thread), the
    // consent dialog (privacy links; answers true when personalised ads are allowed) and the
    // terms dialog (two links; its action runs when closed). By default the consent dialogs of
    // sdk/consent; tests replace them.
    struct ConsentPrompts {
        std::function<void(std::function<void(bool)>)> isGDPRApplicable2;
        std::function<void(const std::vector<std::string>&, std::function<void(bool)>)> showConsent;
        std::function<void(const std::string&, const std::string&, Action)> showTerms;
    };
    static void SetConsentPrompts(ConsentPrompts prompts);
    static ConsentPrompts DefaultConsentPrompts();

    // The stored bootstrap, else one in the loaded scenes, else a new persistent "AdMgr".
    static AdMgr& Instance();
    // The stored bootstrap without making one (null when none).
    static AdMgr* Existing();

    void Init(std::unique_ptr<Config::SDKConfig> sdkConfig) override;
    // Switches ads off for good (preference "RemoveAds" = 1, saved). Rewarded ads stay.
    void SetRemoveAds() override;
    void SetNpa(bool isNpa) override;
    void ShowGDPRConsentDialogAndWait(std::function<void(bool)> gdprAction);
    // Applies the user's consent answer and initialises the client (once).
    void GDRPAccpet(bool isAccpetPersonalizedAds);
    // The terms dialog; when closed, the EEA question and the initialisation run again.
    void ShowTermsService() override;

    // Developer resets (the ad inspector), logged like every step: ResetConsent forgets the EEA
    // answer and the consent choice as on a fresh install (the question is asked again at the
    // next start) and switches every manager to non-personalised requests until then;
    // ResetRemoveAds takes the remove-ads switch back (preference deleted, the three managers show
    // ads again).
    void ResetConsent();
    void ResetRemoveAds();

    bool IsRemoveAds() const override;
    bool IsSureEU() const;
    void SetIsSureEU(bool value);
    bool IsEU() const override;
    void SetIsEU(bool value);
    bool IsEUAccpetPersonalizedAds() const;
    void SetIsEUAccpetPersonalizedAds(bool value) override;
    // The EEA question is out or a consent dialog is open.
    bool IsAskingConsent() const override { return euQuestionOut_ || consentDialogsUp_ > 0; }

    // IAdMgr: the facade's forwarding calls (false when the slot has no manager).
    bool ShowBanner(const std::string& adPos) override;
    bool HideBanner() override;
    bool ShowBanner_2(const std::string& adPos) override;
    bool HideBanner_2() override;
    bool ShowInterstitial(const std::string& adPos, const Action& showNextAction,
                          bool isNoFillShowSelfAd, float showInterstitialCDTime) override;
    bool ShowReward(const Action& rewardAction, const std::string& adPos,
                    const Action& cancelAction, const std::string& timeOutTips) override;
    void ShowGDPRConsentDialog(std::function<void(bool)> onChoice) override;

    // The slot managers; null before Init.
    VelSDK::Ad::BannerManager* BannerManager() const { return BannerManager_.get(); }
    BannerManager2* BannerManager_2() const { return BannerManager_2_.get(); }
    VelSDK::Ad::InterstitialManager* InterstitialManager() const {
        return InterstitialManager_.get();
    }
    VelSDK::Ad::RewardManager* RewardManager() const { return RewardManager_.get(); }
    // The staggered start-up loads.
    engine::Routine IELoadAds();

    void OnDestroy() override;

  private:
    // Requests must be non-personalised: refused, or in the EEA (or not known to be outside it)
    // without an answer yet.
    bool IsNpaWanted() const;
    void CreateAdManager(bool isNpa);
    void RequestGDRPOrCreateAndLoads();
    void RequestGDRP();
    void RequestGDRP(bool isGDPRApplicable);
    void InitMobileAds();
    void HandleInitCompleteAction();
    void SetAdInited();
    void LoadMobileAds();
    void LoadAds();
    void TermsOfServiceDialogClosed();
    engine::Routine InitMobileAdsTimeOut();
    engine::Routine InitializeTimeOut();
    // Reads a cached 0/1 preference (loading it on first read).
    static bool ReadFlag(int& cache, const char* key, int absent);
    static void WriteFlag(int& cache, const char* key, bool value);
    std::vector<AdManagerBase*> Managers() const;

    static engine::Ref<AdMgr> m_AdMgr;

    mutable int m_IsRemoveAds = -1;
    std::unique_ptr<Config::SDKConfig> m_SdkConfig;
    bool m_IsExecuteLoadMobileAds = false;
    engine::RoutineHandle ie_InitializeTimeOut;
    engine::RoutineHandle ie_InitMobileAdsTimeOut;
    bool m_IsInitMobileAds = false;
    std::unique_ptr<VelSDK::Ad::BannerManager> BannerManager_;
    std::unique_ptr<BannerManager2> BannerManager_2_;
    std::unique_ptr<VelSDK::Ad::InterstitialManager> InterstitialManager_;
    std::unique_ptr<VelSDK::Ad::RewardManager> RewardManager_;
    bool m_IsLoadAds = false;
    mutable int m_EU = -1;
    mutable int m_SureEU = -1;
    mutable int m_EU_AccpetPersonalizedAds = -1;
    bool isNpa_ = false;  // the managers' request mode
    bool euQuestionOut_ = false;
    int consentDialogsUp_ = 0;
};

}  // namespace VelSDK::Ad

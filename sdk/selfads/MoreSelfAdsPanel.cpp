/*
 * Fills the more-games panel and answers its buttons. LookUpParts keeps references to the elements
 * and their images; ShowMoreSelfAd then picks and draws the two large games and starts a routine
 * that repicks the icon. BtnClick opens the store for the record held for the pressed button, so
 * those records must change together with the pictures drawn from them.
 */
#include "sdk/selfads/MoreSelfAdsPanel.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/audio/AudioListener.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"

namespace VelSDK::SelfAds {

namespace {

// The element at `path` and the image of its child "childImage"; logs `missing` without it.
void LookUpButton(engine::Transform* element, const char* childImage, const char* missing,
                  engine::Ref<engine::Transform>& elementOut,
                  engine::Ref<engine::Image>& imageOut) {
    // Both outputs are written even when the element is missing, so a failed look-up leaves null
    // and not an older reference. A missing child image is not logged.
    elementOut = element;
    engine::Transform* child = element ? element->Find(childImage) : nullptr;
    imageOut = child ? child->GetComponent<engine::Image>() : nullptr;
    if (!element) engine::Log::Error(missing);
}

}  // namespace

void MoreSelfAdsPanel::LookUpParts() {
    LookUpButton(Part(BtnSelfAd), "ImgIcon", "SelfAds: No BtnSelfAd In MoreSelfAdsPanel",
                 m_BtnSelfAd, m_BtnSelfAdImage);
    LookUpButton(Part(BtnGame1Path), "Img", "SelfAds: No BtnGame1 In MoreSelfAdsPanel", m_BtnGame1,
                 m_BtnGame1Image);
    LookUpButton(Part(BtnGame2Path), "Img", "SelfAds: No BtnGame2 In MoreSelfAdsPanel", m_BtnGame2,
                 m_BtnGame2Image);
    m_BtnExit = Part(BtnExitPath);
    AttachIconAni(m_BtnSelfAd.get());
}

void MoreSelfAdsPanel::ShowMoreSelfAd(ActionAdState actionAdState, GetOtherSelfAd getSelfAd,
                                      float refreshTime, bool isShowExitBrn) {
    m_ActionAdState = std::move(actionAdState);
    waitForSecondsRealtime = refreshTime;
    Show();
    // The first pick is handed to the second so that it can avoid the same game. Both must come
    // before getSelfAd is moved into the routine below.
    m_ImageSelfAd1 = getSelfAd ? getSelfAd(nullptr) : nullptr;
    m_ImageSelfAd2 = getSelfAd ? getSelfAd(m_ImageSelfAd1) : nullptr;
    ShowMoreSelfAd(m_ImageSelfAd1, m_ImageSelfAd2);
    StartRoutine(WaitTimeShowNextSelfAd(std::move(getSelfAd)));
    if (engine::Transform* exit = m_BtnExit.get()) exit->gameObject().SetActive(isShowExitBrn);
}

void MoreSelfAdsPanel::ShowMoreSelfAd(const SelfAdPtr& selfAd1, const SelfAdPtr& selfAd2) {
    ShowSprite(m_BtnGame1Image.get(),
               ImageOf(selfAd1, SelfAd::DefaultImage1, m_BtnGame1Image.get()));
    ShowSprite(m_BtnGame2Image.get(),
               ImageOf(selfAd2, SelfAd::DefaultImage2, m_BtnGame2Image.get()));
}

// The first icon is picked at once and the wait follows it. The period is copied at the start, so
// a later change of the member does not reach a running loop. The loop has no end of its own and
// runs until the routine is stopped from outside.
engine::Routine MoreSelfAdsPanel::WaitTimeShowNextSelfAd(GetOtherSelfAd getSelfAd) {
    float wait = waitForSecondsRealtime;
    while (true) {
        m_IconSelfAd2 = getSelfAd ? getSelfAd(nullptr) : nullptr;
        ShowSprite(m_BtnSelfAdImage.get(), IconOf(m_IconSelfAd2, m_BtnSelfAdImage.get()));
        co_await engine::WaitRealSeconds(wait);
    }
}

void MoreSelfAdsPanel::BtnClick(const std::string& btnName) {
    if (btnName == BtnSelfAd) {
        Report(Ad::AdState::OnAdClick);
        OpenStore(m_IconSelfAd2);
    } else if (btnName == BtnGame1) {
        Report(Ad::AdState::OnAdClick);
        OpenStore(m_ImageSelfAd1);
    } else if (btnName == BtnGame2) {
        Report(Ad::AdState::OnAdClick);
        OpenStore(m_ImageSelfAd2);
    } else if (btnName == BtnClose) {
        Hide();
    } else if (btnName == BtnExit) {
        if (engine::Camera* camera = engine::Camera::main())
            if (auto* listener = camera->GetComponent<engine::AudioListener>())
                listener->SetEnabled(false);
        StartRoutine(QuitDelay());
    }
}

// Waits in real time, so a time scale of 0 does not hold up the exit.
engine::Routine MoreSelfAdsPanel::QuitDelay() {
    co_await engine::WaitRealSeconds(kQuitDelay);
    engine::Engine::current().app().Quit();
}

}  // namespace VelSDK::SelfAds

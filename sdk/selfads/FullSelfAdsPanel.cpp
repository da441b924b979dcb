/*
 * Runs the full-screen self ad in a plain and a rewarded form, with two large pictures chosen once
 * per show, a small icon that a routine keeps changing, and a countdown that decides about closing
 * and the reward. Both entry points set the reward state first, then call Show, which resets the
 * countdown, and ShowPicks, which fills the pictures and starts the routine. Update drives the
 * countdown. Closing ends in Hide, which gives the game its time scale back and runs the reward if
 * the countdown has run out.
 */
#include "sdk/selfads/FullSelfAdsPanel.h"

#include <random>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace VelSDK::SelfAds {

namespace {

int DrawPercent() {
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 99)(generator);
}

// Logs a missing part and returns null; the users of these parts test for null, so a layout
// without one loses just that part's effect.
template <class T>
engine::Ref<T> Required(engine::Transform& panel, const char* path) {
    engine::Transform* part = panel.Find(path);
    T* found = part ? part->GetComponent<T>() : nullptr;
    if (!found) engine::Log::Error(std::string("SelfAds: No ") + path + " In FullSelfAdsPanel");
    return found;
}

void SetShown(engine::Component* c, bool shown) {
    if (c) c->gameObject().SetActive(shown);
}

}  // namespace

// Maps a draw from 0 to 99 to seconds: 0 to 14 gives 15 (15 % of draws), 15 to 29 gives 20 (15 %),
// and 30 to 99 gives 30 (70 %).
float FullSelfAdsPanel::RewardCountDown(int r) {
    if (r <= 14) return 15;
    if (r <= 29) return 20;
    return 30;
}

void FullSelfAdsPanel::LookUpParts() {
    for (auto [path, element, image] : {std::tuple{BtnSelfAd, &m_BtnSelfAd, &m_BtnSelfAdImage},
                                        std::tuple{BtnGame1Path, &m_BtnGame1, &m_BtnGame1Image},
                                        std::tuple{BtnGame2Path, &m_BtnGame2, &m_BtnGame2Image}}) {
        engine::Transform* part = Part(path);
        *element = part;
        // The comparison works because the element was assigned just above: only the first row
        // matches m_BtnSelfAd and looks for "ImgIcon", the two game buttons look for "Img".
        engine::Transform* child =
            part ? part->Find(part == m_BtnSelfAd.get() ? "ImgIcon" : "Img") : nullptr;
        *image = child ? child->GetComponent<engine::Image>() : nullptr;
        if (!part) engine::Log::Error(std::string("SelfAds: No ") + path + " In FullSelfAdsPanel");
    }
    AttachIconAni(m_BtnSelfAd.get());

    m_ImgConfirmWindow = Part("ImgConfirmWindow");
    if (!m_ImgConfirmWindow) engine::Log::Error("SelfAds: No ImgConfirmWindow In FullSelfAdsPanel");
    m_ImgCountDownBg = Required<engine::Image>(transform(), "ImgCountDown");
    m_ImgCountDown =
        Required<engine::Image>(transform(), "ImgCountDown/ImgCountDownBg/ImgCountDown");
    m_CloseDisable = Required<engine::Image>(transform(), "CloseDisable");
    m_TxtCountDown = Required<engine::Text>(transform(), "ImgCountDown/TxtCountDown");
    m_BtnResume = Required<engine::Button>(transform(), kBtnResumePath);
    m_BtnClose = Required<engine::Button>(transform(), kBtnLeavePath);
    m_BtnClose2 = Required<engine::Button>(transform(), BtnClosePath);

    // The listeners hold a Ref instead of a raw this and test it on each click, since the panel
    // may be gone by then.
    engine::Ref<FullSelfAdsPanel> self = this;
    if (engine::Button* resume = m_BtnResume.get())
        resume->onClick.AddListener([self] {
            if (FullSelfAdsPanel* p = self.get())
                if (engine::Transform* w = p->m_ImgConfirmWindow.get())
                    w->gameObject().SetActive(false);
        });
    // Leaving from the confirm window closes directly; going through CloseOrConfirm would only ask
    // again.
    if (engine::Button* leave = m_BtnClose.get())
        leave->onClick.AddListener([self] {
            if (FullSelfAdsPanel* p = self.get()) p->Close();
        });
    if (engine::Button* close = m_BtnClose2.get())
        close->onClick.AddListener([self] {
            if (FullSelfAdsPanel* p = self.get()) p->CloseOrConfirm();
        });
}

void FullSelfAdsPanel::Show(bool isReward) {
    SelfAdsPanel::Show();
    SetShown(m_CloseDisable.get(), true);
    SetShown(m_ImgCountDownBg.get(), true);
    if (engine::Transform* w = m_ImgConfirmWindow.get()) w->gameObject().SetActive(false);
    // Both values start equal and only m_countDown falls, so their difference is the time counted
    // so far, which the close block is measured against.
    m_MaxCountDown = m_countDown = isReward ? RewardCountDown(DrawPercent()) : kCountDown;
    // Remembered so that the frame of the show neither counts down nor lets a back key press from
    // that same frame act on the panel.
    shownInFrame_ = engine::Time::frameCount();
    PaintCountDown();
}

void FullSelfAdsPanel::ShowFullSelfAd(ActionAdState actionAdState, GetOtherSelfAd getSelfAd,
                                      float refreshTime) {
    m_ActionAdState = std::move(actionAdState);
    waitForSecondsRealtime = refreshTime;
    // Drops a reward left from an earlier rewarded show; Hide would otherwise run it once this
    // plain countdown reaches zero.
    m_Reward = nullptr;
    rewardShown_ = false;
    Show(false);
    ShowPicks(std::move(getSelfAd));
}

void FullSelfAdsPanel::ShowRewardSelfAd(ActionAdState actionAdState, Action reward,
                                        GetOtherSelfAd getSelfAd, float refreshTime) {
    // A rewarded show restarted while it is up keeps the time scale the game had before it.
    if (!rewardShown_ || !gameObject().activeSelf()) preTimeScale = engine::Time::timeScale();
    // The game stands still until Hide, which is why the countdown uses unscaled time and the icon
    // routine waits in real seconds.
    engine::Time::SetTimeScale(0);
    rewardShown_ = true;
    m_Reward = std::move(reward);
    m_ActionAdState = std::move(actionAdState);
    waitForSecondsRealtime = refreshTime;
    Show(true);
    ShowPicks(std::move(getSelfAd));
}

void FullSelfAdsPanel::ShowPicks(GetOtherSelfAd getSelfAd) {
    // The supplier receives the first pick when asked for the second, so it can choose a different
    // game.
    m_ImageSelfAd1 = getSelfAd ? getSelfAd(nullptr) : nullptr;
    m_ImageSelfAd2 = getSelfAd ? getSelfAd(m_ImageSelfAd1) : nullptr;
    ShowFullSelfAd(m_ImageSelfAd1, m_ImageSelfAd2);
    StartRoutine(WaitTimeShowNextSelfAd(std::move(getSelfAd)));
    Report(Ad::AdState::OnAdDidRecordImpression);
}

void FullSelfAdsPanel::ShowFullSelfAd(const SelfAdPtr& selfAd1, const SelfAdPtr& selfAd2) {
    ShowSprite(m_BtnGame1Image.get(),
               ImageOf(selfAd1, SelfAd::DefaultImage1, m_BtnGame1Image.get()));
    ShowSprite(m_BtnGame2Image.get(),
               ImageOf(selfAd2, SelfAd::DefaultImage2, m_BtnGame2Image.get()));
}

// Changes only the small icon; the two large pictures stay as ShowPicks set them until the next
// show.
engine::Routine FullSelfAdsPanel::WaitTimeShowNextSelfAd(GetOtherSelfAd getSelfAd) {
    float wait = waitForSecondsRealtime;
    while (true) {
        m_IconSelfAd2 = getSelfAd ? getSelfAd(nullptr) : nullptr;
        ShowSprite(m_BtnSelfAdImage.get(), IconOf(m_IconSelfAd2, m_BtnSelfAdImage.get()));
        co_await engine::WaitRealSeconds(wait);
    }
}

bool FullSelfAdsPanel::ConfirmWindowShown() const {
    engine::Transform* w = m_ImgConfirmWindow.get();
    return w && w->gameObject().activeSelf();
}

void FullSelfAdsPanel::Update() {
    SelfAdsPanel::Update();
    if (gameObject().activeInHierarchy() && engine::Time::frameCount() != shownInFrame_)
        CountDown();
}

void FullSelfAdsPanel::BackKey() {
    if (engine::Time::frameCount() == shownInFrame_ ||
        m_MaxCountDown - m_countDown < kCloseBlockedFor)
        return;  // the close button is still blocked
    // With the question open, the back key acts like the resume button: it dismisses the window
    // and the ad goes on.
    if (ConfirmWindowShown()) {
        m_ImgConfirmWindow->gameObject().SetActive(false);
        return;
    }
    CloseOrConfirm();
}

void FullSelfAdsPanel::CountDown() {
    // The countdown stands still while the question is open, so waiting there does not earn the
    // reward.
    if (ConfirmWindowShown()) return;
    m_countDown -= engine::Time::unscaledDeltaTime();
    PaintCountDown();
}

void FullSelfAdsPanel::PaintCountDown() {
    if (engine::Image* fill = m_ImgCountDown.get())
        fill->SetFillAmount(m_MaxCountDown > 0 ? m_countDown / m_MaxCountDown : 0);
    // The cast drops the fraction: 14.9 shows 14, and 0.4 already shows 0 although a rewarded show
    // still asks before closing. Below zero the count keeps falling, but the text sits under the
    // background hidden at the end of this method.
    if (engine::Text* text = m_TxtCountDown.get())
        text->SetText(std::to_string(static_cast<int>(m_countDown)));
    SetShown(m_CloseDisable.get(), m_MaxCountDown - m_countDown < kCloseBlockedFor);
    if (m_countDown <= 0) SetShown(m_ImgCountDownBg.get(), false);
}

void FullSelfAdsPanel::Hide() {
    // The time scale comes back before the reward runs, so the action finds the game at its former
    // speed.
    if (rewardShown_) {
        engine::Time::SetTimeScale(preTimeScale);
        rewardShown_ = false;
    }
    if (m_countDown <= 0) {
        if (m_Reward) m_Reward();
        Report(Ad::AdState::OnAdReward);
    }
    SelfAdsPanel::Hide();
}

void FullSelfAdsPanel::Close() {
    // Hide comes first, so OnAdReward, when due, is reported before OnAdClosed.
    Hide();
    Report(Ad::AdState::OnAdClosed);
}

void FullSelfAdsPanel::CloseOrConfirm() {
    // Only a rewarded show with time left asks first: with 6 of 15 seconds remaining the window
    // opens, at 0 the panel closes and Hide runs the reward. A plain show closes without asking at
    // any count.
    if (rewardShown_ && m_countDown > 0) {
        if (engine::Transform* w = m_ImgConfirmWindow.get()) w->gameObject().SetActive(true);
        return;
    }
    Close();
}

void FullSelfAdsPanel::BtnClick(const std::string& btnName) {
    if (btnName == BtnSelfAd) {
        Report(Ad::AdState::OnAdClick);
        // The routine replaces this pick on each refresh, so the store page belongs to the icon
        // picked last, while the two large buttons keep their picks for the whole show.
        OpenStore(m_IconSelfAd2);
    } else if (btnName == BtnGame1) {
        Report(Ad::AdState::OnAdClick);
        OpenStore(m_ImageSelfAd1);
    } else if (btnName == BtnGame2) {
        Report(Ad::AdState::OnAdClick);
        OpenStore(m_ImageSelfAd2);
    }
}

}  // namespace VelSDK::SelfAds

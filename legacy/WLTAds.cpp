#include "legacy/WLTAds.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GUI.h"
#include "legacy/FileManager.h"
#include "legacy/GameR.h"
#include "legacy/HostCall.h"
#include "platform/os/Activity.h"
#include "platform/os/Intent.h"
#include "platform/os/Uri.h"

engine::Ref<WLTAds> WLTAds::wltAds;
AdsWL WLTAds::adsWL;
float WLTAds::xScale = 0;
float WLTAds::yScale = 0;

namespace {

constexpr float kReferenceWidth = 800;
// Probes per side when looking for the game's buttons under a promotion button.
constexpr int kProbes = 6;
// The pictures are the buttons' faces: no grey box shows through their transparent corners.
constexpr auto kLook = engine::ButtonLook::None;

std::shared_ptr<engine::Texture> ScaledCopy(const std::shared_ptr<engine::Texture>& source,
                                            float width, float height) {
    int w = std::max(1, static_cast<int>(width));
    int h = std::max(1, static_cast<int>(height));
    auto copy = source ? std::make_shared<engine::Texture>(*source)
                       : std::make_shared<engine::Texture>(1, 1, engine::Color32{90, 90, 90, 255});
    copy->Resize(w, h);
    return copy;
}

const engine::Vec2& PositionFor(GameStateWLT state, const GameWLManager& m) {
    switch (state) {
        case GameStateWLT::MENU:
            return m.menuShowPos;
        case GameStateWLT::EXIT:
            return m.exitShowPos;
        case GameStateWLT::PAUSE:
        case GameStateWLT::GAMEPLAY:
        case GameStateWLT::GAMEOVER:
            return m.playShowPos;
        default:
            return m.storeShowPos;
    }
}

bool VisibleIn(GameStateWLT state, const GameWL& wl) {
    switch (state) {
        case GameStateWLT::MENU:
            return wl.bMenuShow;
        case GameStateWLT::EXIT:
            return wl.bExitShow;
        case GameStateWLT::PAUSE:
        case GameStateWLT::GAMEPLAY:
        case GameStateWLT::GAMEOVER:
            return wl.bPlayShow;
        default:
            return wl.bStoreShow;
    }
}

// Whether a button of the game's canvases lies under any probe point of `r`.
bool OverGameButton(const engine::Rect& r) {
    engine::EventSystem* events = engine::EventSystem::current();
    if (!events) return false;
    for (int i = 0; i < kProbes; ++i) {
        for (int j = 0; j < kProbes; ++j) {
            engine::Vec2 p{r.x + (static_cast<float>(i) + 0.5F) * r.width / kProbes,
                           r.y + (static_cast<float>(j) + 0.5F) * r.height / kProbes};
            engine::GameObject* hit = events->Raycast(p);
            if (hit && hit->GetComponentInParent<engine::Button>()) return true;
        }
    }
    return false;
}

}  // namespace

void WLTAds::Start() {
    Rescale();
    wltAds = this;
    try {
        std::vector<std::uint8_t> bytes =
            FileManager::ReadFile(FileManager::PathForFile(AdsWL::kCacheFile));
        AdsWL::ParseWeaponsXml(std::string(bytes.begin(), bytes.end()));
        AdsWL::gameWLManager.loadTextures();
    } catch (const std::exception& e) {
        engine::Log::Info(std::string("WLTAds: no cached catalogue: ") + e.what());
    }
    StartRoutine(AdsWL::getAds());
}

void WLTAds::Rescale() {
    int width = engine::Screen::width();
    scaledForWidth_ = width;
    xScale = static_cast<float>(width) / kReferenceWidth;
    yScale = xScale;
    gameImgTmp = ScaledCopy(gameImg, 60 * xScale, 60 * yScale);
    gameCloseTmp = ScaledCopy(gameClose, 45 * xScale, 46 * yScale);
}

void WLTAds::OnGUI() {
    // A resized window: the geometry follows the new width.
    if (engine::Screen::width() != scaledForWidth_) {
        Rescale();
        AdsWL::bUpdateImageToBtn = true;
    }
    if (AdsWL::bUpdateImageToBtn) {
        AdsWL::gameWLManager.loadTextures();
        AdsWL::bUpdateImageToBtn = false;
    }
    const GameStateWLT state = GameR::gameState;
    const engine::Vec2& pos = PositionFor(state, AdsWL::gameWLManager);
    startx = pos.x * xScale;
    starty = pos.y * yScale;
    space = 5 * xScale;
    fullOpenAtPassStart_ = bShowFullAds;
    // Entries may be replaced by a catalogue read during a click: walk by index.
    for (std::size_t i = 0; i < AdsWL::gameWLManager.gameWLS.size(); ++i) {
        GameWL& wl = AdsWL::gameWLManager.gameWLS[i];
        if (wl.adtype == 0) {
            if (VisibleIn(state, wl)) ShowAdsBtn(wl);
        } else if (wl.adtype == 1) {
            if (state == GameStateWLT::GAMEPLAY || !wl.texture) continue;
            float now = engine::Time::unscaledTime();
            if (bSwitchPage && (preShowTime == 0 || now - preShowTime > wl.showinterval) &&
                wl.hasShowCount < wl.showcount) {
                bShowFullAds = true;
                bSwitchPage = false;
                preShowTime = now;
                ++wl.hasShowCount;
            }
            if (bShowFullAds) ShowAdsFullads(wl);
        }
    }
    // An open full-screen promotion is modal: the game below it gets no press.
    if (bShowFullAds)
        engine::GUI::BlockInput({0, 0, static_cast<float>(engine::Screen::width()),
                                 static_cast<float>(engine::Screen::height())});
}

std::optional<engine::Rect> WLTAds::FitButton(engine::Rect r) const {
    const auto width = static_cast<float>(engine::Screen::width());
    const auto height = static_cast<float>(engine::Screen::height());
    if (r.width > width || r.height > height) return std::nullopt;
    r.x = std::clamp(r.x, 0.0F, width - r.width);
    r.y = std::clamp(r.y, 0.0F, height - r.height);
    if (OverGameButton(r)) return std::nullopt;
    return r;
}

void WLTAds::ShowAdsBtn(GameWL& gamewl) {
    const engine::Texture& picture = gamewl.texture ? *gamewl.texture : *gameImgTmp;
    const auto w = static_cast<float>(picture.width());
    const auto h = static_cast<float>(picture.height());
    std::optional<engine::Rect> place = FitButton({startx, starty, w, h});
    startx += w + space;
    if (!place) return;
    // Under an open full-screen promotion the row is only drawn; the promotion takes the press.
    if (!fullOpenAtPassStart_ && engine::GUI::Button(*place, "", kLook)) Open(gamewl);
    engine::GUI::DrawTexture(*place, picture);
}

void WLTAds::ShowAdsFullads(GameWL& gamewl) {
    const engine::Texture& picture = gamewl.texture ? *gamewl.texture : *gameImgTmp;
    const auto W = static_cast<float>(picture.width());
    const auto H = static_cast<float>(picture.height());
    const auto w = static_cast<float>(gameCloseTmp->width());
    const auto h = static_cast<float>(gameCloseTmp->height());
    const engine::Rect rect{(static_cast<float>(engine::Screen::width()) - W) * 0.5F,
                            (static_cast<float>(engine::Screen::height()) - H) * 0.5F, W, H};
    const engine::Rect close{rect.x + W - w, rect.y, w, h};
    if (engine::GUI::Button(close, "", kLook)) {
        preShowTime = engine::Time::unscaledTime();
        bShowFullAds = false;
        bSwitchPage = true;
    } else if (engine::GUI::Button(rect, "", kLook)) {
        Open(gamewl);
    }
    engine::GUI::DrawTexture(rect, picture);
    engine::GUI::DrawTexture(close, *gameCloseTmp);
}

void WLTAds::Open(const GameWL& gamewl) {
    if (gamewl.package.starts_with("http")) {
        try {
            platform::Intent intent(platform::Intent::ACTION_VIEW,
                                    platform::Uri::Parse(gamewl.package));
            platform::Activity::currentActivity().StartActivity(intent);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("WLTAds: can't open the promotion's address: ") +
                               e.what());
        }
        return;
    }
    HostCall::OpenGooglePlay(gamewl.package);
}

void WLTAds::DownloadImg() {
    for (const GameWL& wl : AdsWL::gameWLManager.gameWLS)
        DownloadImg(wl);
}

void WLTAds::DownloadImg(const GameWL& gamewl) {
    StartRoutine(FileManager::DownloadFile(gamewl.img, FileManager::PathForFile(gamewl.filename)));
}

void WLTAds::Describe() {
    engine::Describe<WLTAds>("WLTAds")
        .Field("gameImg", &WLTAds::gameImg)
        .Field("gameClose", &WLTAds::gameClose);
}

void WLTAds::ResetForTests() {
    wltAds = nullptr;
    xScale = 0;
    yScale = 0;
    AdsWL::ResetForTests();
}

#include "legacy/WLTAds.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "legacy/FileManager.h"
#include "legacy/GameR.h"
#include "legacy/HostCall.h"
#include "platform/os/Activity.h"
#include "platform/os/Intent.h"
#include "platform/os/Uri.h"

engine::Ref<WLTAds> WLTAds::wltAds;
std::optional<WLTAds::ButtonArea> WLTAds::buttonArea_;
AdsWL WLTAds::adsWL;
// Both scales stay zero until Rescale runs, and pictures loaded before that would be scaled to
// nothing.
float WLTAds::xScale = 0;
float WLTAds::yScale = 0;

namespace {

constexpr float kReferenceWidth = 800;
// Share of the screen above which a game graphic counts as a background, not as something a
// promotion button must keep clear of.
constexpr float kLargestObstacle = 0.3F;
// Share of a promotion button that may lie over a game graphic other than a button.
constexpr float kSmallOverlap = 0.1F;
// Times a button moves down past what it would cover before it gives up.
constexpr int kMaxMoves = 8;
// The pictures are the buttons' faces: no grey box shows through their transparent corners.
constexpr auto kLook = engine::ButtonLook::None;

std::shared_ptr<engine::Texture> ScaledCopy(const std::shared_ptr<engine::Texture>& source,
                                            float width, float height) {
    // At least one pixel each way, so a very narrow window never asks for an empty texture.
    int w = std::max(1, static_cast<int>(width));
    int h = std::max(1, static_cast<int>(height));
    // Resizing a copy leaves the source at full resolution, so repeated window changes do not add
    // up losses. A missing source gives a plain grey box.
    auto copy = source ? std::make_shared<engine::Texture>(*source)
                       : std::make_shared<engine::Texture>(1, 1, engine::Color32{90, 90, 90, 255});
    copy->Resize(w, h);
    return copy;
}

// The four groups of game states the catalogue gives a position and a flag for.
enum class Slot { Menu, Exit, Play, Store };

Slot SlotOf(GameStateWLT state) {
    switch (state) {
        case GameStateWLT::MENU:
            return Slot::Menu;
        case GameStateWLT::EXIT:
            return Slot::Exit;
        case GameStateWLT::PAUSE:
        case GameStateWLT::GAMEPLAY:
        case GameStateWLT::GAMEOVER:
            return Slot::Play;
        // NONE and unknown values fall into the store group.
        default:
            return Slot::Store;
    }
}

const engine::Vec2& PositionFor(GameStateWLT state, const GameWLManager& m) {
    // The order must match Slot, whose value is the index: GAMEPLAY gives Slot::Play, which is 2
    // and so playShowPos. The flags in VisibleIn follow the same order.
    const engine::Vec2* positions[] = {&m.menuShowPos, &m.exitShowPos, &m.playShowPos,
                                       &m.storeShowPos};
    return *positions[static_cast<int>(SlotOf(state))];
}

bool VisibleIn(GameStateWLT state, const GameWL& wl) {
    const bool flags[] = {wl.bMenuShow, wl.bExitShow, wl.bPlayShow, wl.bStoreShow};
    return flags[static_cast<int>(SlotOf(state))];
}

// Screen rectangles of what the game's canvases show: buttons, labels, icons. Graphics covering
// much of the screen (backgrounds, panels, the touch area) and invisible ones are not counted.
std::vector<WLTAds::Obstacle> GameGraphics() {
    std::vector<WLTAds::Obstacle> out;
    engine::Engine* e = engine::Engine::currentOrNull();
    if (!e) return out;
    const float screenArea =
        static_cast<float>(engine::Screen::width()) * static_cast<float>(engine::Screen::height());
    for (engine::Canvas* canvas : e->FindObjectsOfType<engine::Canvas>()) {
        // Nested canvases are skipped because their graphics are already found among the children
        // of the root canvas.
        if (!canvas->isActiveAndEnabled() || !canvas->isRootCanvas() || !canvas->rectTransform())
            continue;
        const engine::Mat4 toScreen = canvas->CanvasToScreen();
        for (engine::Graphic* g : canvas->gameObject().GetComponentsInChildren<engine::Graphic>()) {
            const engine::RectTransform* rt = g->rectTransform();
            if (!rt || !g->isActiveAndEnabled() || g->color().a <= 0) continue;
            const engine::Mat4 m = toScreen * g->transform().localToWorldMatrix();
            const engine::Rect local = rt->rect();
            // The bounds start inside out, so the first corner sets all four. All corners are
            // transformed because the matrix may rotate or mirror the rectangle.
            float x0 = 1e30F, y0 = 1e30F, x1 = -1e30F, y1 = -1e30F;
            for (float lx : {local.xMin(), local.xMax()}) {
                for (float ly : {local.yMin(), local.yMax()}) {
                    float sx = m.m[0][0] * lx + m.m[0][1] * ly + m.m[0][3];
                    float sy = m.m[1][0] * lx + m.m[1][1] * ly + m.m[1][3];
                    x0 = std::min(x0, sx);
                    x1 = std::max(x1, sx);
                    y0 = std::min(y0, sy);
                    y1 = std::max(y1, sy);
                }
            }
            engine::Rect r = engine::Rect::MinMax(x0, y0, x1, y1);
            // On a 1000x2000 screen the limit is 600,000 square pixels: a 1000x700 panel is left
            // out, a 1000x500 one counts.
            if (r.width * r.height > kLargestObstacle * screenArea) continue;
            // Looking up through the parents makes a label or icon inside a button count as a
            // button.
            out.push_back({r, g->gameObject().GetComponentInParent<engine::Button>() != nullptr});
        }
    }
    return out;
}

// Whether a promotion button at `r` would cover `o`: any part of a game button, or a real part
// of another graphic (the transparent margin of a picture's rectangle does not count).
bool Covers(const engine::Rect& r, const WLTAds::Obstacle& o) {
    float w = std::min(r.xMax(), o.rect.xMax()) - std::max(r.xMin(), o.rect.xMin());
    float h = std::min(r.yMax(), o.rect.yMax()) - std::max(r.yMin(), o.rect.yMin());
    // Rectangles that merely touch along an edge do not overlap.
    if (w <= 0 || h <= 0) return false;
    // For a 100x100 promotion button the limit is 1,000 square pixels: 20x40 over a label is
    // accepted, 20x60 is not. Over a game button the first sliver counts.
    return o.button || w * h > kSmallOverlap * r.width * r.height;
}

}  // namespace

void WLTAds::Start() {
    // Must come before loadTextures, which needs the scales, and before the first pass, which
    // needs the placeholder and close pictures.
    Rescale();
    wltAds = this;
    input_ = engine::InputSystem::current();
    if (input_) input_->AddInterceptor(backKey_);
    // A missing or unreadable cache, as on a first run, is merely logged, and the request below
    // still goes out.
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

bool WLTAds::BackKey::InterceptKey(engine::Key key, bool down) {
    // With no promotion open the key is left to the game.
    if (key != engine::Key::Escape || !owner_.bShowFullAds) return false;
    if (down) owner_.CloseFullAds();
    return true;
}

void WLTAds::CloseFullAds() {
    preShowTime = engine::Time::unscaledTime();
    bShowFullAds = false;
    bSwitchPage = true;
    SyncModal();
}

void WLTAds::SyncModal() {
    if (!input_) return;
    if (bShowFullAds)
        input_->HoldModal(this, engine::Layer::Promotion);
    else
        input_->ReleaseModal(this);
}

void WLTAds::OnDestroy() {
    if (input_) {
        input_->RemoveInterceptor(backKey_);
        input_->ReleaseModal(this);
    }
    input_ = nullptr;
    pictures_.Clear();
    if (wltAds.get() != this) return;
    for (GameWL& wl : AdsWL::gameWLManager.gameWLS) {
        wl.texture = nullptr;
        wl.picture = {};
    }
}

void WLTAds::Rescale() {
    int width = engine::Screen::width();
    scaledForWidth_ = width;
    // Both scales come from the width, which keeps pictures in proportion. A 1200-wide screen
    // gives 1.5: the placeholder becomes 90x90 and the close picture 67x69.
    xScale = static_cast<float>(width) / kReferenceWidth;
    yScale = xScale;
    gameImgTmp = ScaledCopy(gameImg, 60 * xScale, 60 * yScale);
    gameCloseTmp = ScaledCopy(gameClose, 45 * xScale, 46 * yScale);
}

void WLTAds::OnGUI() {
    // A resized window: the geometry follows the new width.
    if (engine::Screen::width() != scaledForWidth_) Rescale();
    // A full-screen picture fits the screen: its height counts too.
    if (engine::Screen::width() != picturesForWidth_ ||
        engine::Screen::height() != picturesForHeight_) {
        if (picturesForWidth_ != 0) pictures_.Rescaled(AdsWL::gameWLManager);
        picturesForWidth_ = engine::Screen::width();
        picturesForHeight_ = engine::Screen::height();
    }
    if (AdsWL::bUpdateImageToBtn) {
        AdsWL::gameWLManager.loadTextures();
        AdsWL::bUpdateImageToBtn = false;
    }
    const GameStateWLT state = GameR::gameState;
    // The pictures this pass draws, and this frame's share of decoding them: a small one is
    // drawn in the pass it was first asked for.
    for (GameWL& wl : AdsWL::gameWLManager.gameWLS) {
        const bool drawn = wl.adtype == 0   ? VisibleIn(state, wl)
                           : wl.adtype == 1 ? state != GameStateWLT::GAMEPLAY &&
                                                  (bShowFullAds || wl.hasShowCount < wl.showcount)
                                            : false;
        if (drawn) PromoPictures::Want(wl);
    }
    pictures_.Step(AdsWL::gameWLManager);
    const engine::Vec2& pos = PositionFor(state, AdsWL::gameWLManager);
    startx = pos.x * xScale;
    starty = pos.y * yScale;
    space = 5 * xScale;
    areaAt_ = 0;
    if (buttonArea_ && !buttonArea_->areas.empty()) {
        startx = buttonArea_->areas[0].x + space;
        starty = buttonArea_->areas[0].y + space;
    }
    fullOpenAtPassStart_ = bShowFullAds;
    obstaclesFound_ = false;
    buttonsDrawn_.clear();
    // Another modal panel or dialog is up: the promotion neither opens over it nor puts its
    // buttons on it.
    const bool otherModal = input_ && input_->modalLayer() && !bShowFullAds;
    FindHiddenFullAds(state);
    // Entries may be replaced by a catalogue read during a click: walk by index.
    for (std::size_t i = 0; i < AdsWL::gameWLManager.gameWLS.size(); ++i) {
        GameWL& wl = AdsWL::gameWLManager.gameWLS[i];
        if (otherModal) continue;
        drawFull_ = i >= fullHidden_.size() || !fullHidden_[i];
        if (wl.adtype == 0) {
            if (VisibleIn(state, wl)) ShowAdsBtn(wl);
        } else if (wl.adtype == 1) {
            if (state == GameStateWLT::GAMEPLAY || !wl.texture) continue;
            float now = engine::Time::unscaledTime();
            if (bSwitchPage &&
                (preShowTime == 0 || now - preShowTime > static_cast<float>(wl.showinterval)) &&
                wl.hasShowCount < wl.showcount) {
                bShowFullAds = true;
                bSwitchPage = false;
                preShowTime = now;
                ++wl.hasShowCount;
                SyncModal();
            }
            if (bShowFullAds) ShowAdsFullads(wl);
        }
    }
    // An open full-screen promotion is modal: the game below it gets no press.
    if (bShowFullAds)
        engine::GUI::BlockInput({0, 0, static_cast<float>(engine::Screen::width()),
                                 static_cast<float>(engine::Screen::height())});
}

void WLTAds::FindHiddenFullAds(GameStateWLT state) {
    const std::vector<GameWL>& entries = AdsWL::gameWLManager.gameWLS;
    fullHidden_.assign(entries.size(), false);
    if (state == GameStateWLT::GAMEPLAY) return;
    // All are centred on the screen: a later one covers an earlier one when it is no smaller.
    int coverWidth = -1, coverHeight = -1;  // the largest later opaque picture, by width
    std::vector<std::pair<int, int>> covers;
    for (std::size_t i = entries.size(); i-- > 0;) {
        const GameWL& wl = entries[i];
        if (wl.adtype != 1 || !wl.texture) continue;
        int w = 0, h = 0;
        if (!PromoPictures::DrawnSize(wl, w, h)) continue;
        fullHidden_[i] = std::any_of(covers.begin(), covers.end(),
                                     [&](const auto& c) { return c.first >= w && c.second >= h; });
        if (wl.picture.opaque && (w > coverWidth || h > coverHeight)) {
            covers.emplace_back(w, h);
            coverWidth = std::max(coverWidth, w);
            coverHeight = std::max(coverHeight, h);
        }
    }
}

const engine::Texture& WLTAds::PictureOf(const GameWL& gamewl, float& width, float& height) const {
    int w = 0, h = 0;
    if (gamewl.texture && PromoPictures::DrawnSize(gamewl, w, h)) {
        width = static_cast<float>(w);
        height = static_cast<float>(h);
        return *gamewl.texture;
    }
    const engine::Texture& picture = gamewl.texture ? *gamewl.texture : *gameImgTmp;
    width = static_cast<float>(picture.width());
    height = static_cast<float>(picture.height());
    return picture;
}

std::optional<engine::Rect> WLTAds::FitButton(engine::Rect r) {
    return FitButton(r, {0, 0, static_cast<float>(engine::Screen::width()),
                         static_cast<float>(engine::Screen::height())});
}

std::optional<engine::Rect> WLTAds::FitButton(engine::Rect r, engine::Rect bounds) {
    const auto width = static_cast<float>(engine::Screen::width());
    const auto height = static_cast<float>(engine::Screen::height());
    bounds = engine::Rect::MinMax(std::max(0.0F, bounds.xMin()), std::max(0.0F, bounds.yMin()),
                                  std::min(width, bounds.xMax()), std::min(height, bounds.yMax()));
    if (r.width > bounds.width || r.height > bounds.height) return std::nullopt;
    r.x = std::clamp(r.x, bounds.x, bounds.xMax() - r.width);
    r.y = std::clamp(r.y, bounds.y, bounds.yMax() - r.height);
    // Looked up once a pass, and only when a button is drawn.
    if (!obstaclesFound_) {
        obstacles_ = GameGraphics();
        if (buttonArea_)
            for (const engine::Rect& k : buttonArea_->keepClear)
                obstacles_.push_back({k, false});
        obstaclesFound_ = true;
    }
    for (int move = 0; move < kMaxMoves; ++move) {
        auto hit = std::find_if(obstacles_.begin(), obstacles_.end(),
                                [&](const Obstacle& o) { return Covers(r, o); });
        if (hit == obstacles_.end()) return r;
        r.y = std::ceil(hit->rect.yMax()) + 1;
        if (r.yMax() > bounds.yMax()) return std::nullopt;
    }
    return std::nullopt;
}

void WLTAds::ShowAdsBtn(GameWL& gamewl) {
    int drawnWidth = 0, drawnHeight = 0;
    if (gamewl.picture.state == GameWLPicture::State::TooLarge &&
        PromoPictures::DrawnSize(gamewl, drawnWidth, drawnHeight)) {
        // Larger than the screen: there is no place for it.
        startx += static_cast<float>(drawnWidth) + space;
        return;
    }
    float w = 0, h = 0;
    const engine::Texture& picture = PictureOf(gamewl, w, h);
    std::optional<engine::Rect> place;
    if (buttonArea_) {
        // Down the column, and on to the next one when it is full.
        const std::vector<engine::Rect>& areas = buttonArea_->areas;
        while (!place && areaAt_ < areas.size()) {
            const engine::Rect& area = areas[areaAt_];
            if (startx + w > area.xMax()) {
                if (++areaAt_ < areas.size()) {
                    startx = areas[areaAt_].x + space;
                    starty = areas[areaAt_].y + space;
                }
                continue;
            }
            if (starty + h <= area.yMax()) place = FitButton({startx, starty, w, h}, area);
            if (!place) {
                startx += w + space;
                starty = area.y + space;
            }
        }
        if (place) starty = place->yMax() + space;
    } else {
        place = FitButton({startx, starty, w, h});
        startx += w + space;
    }
    if (!place) return;
    buttonsDrawn_.push_back(*place);
    // Under an open full-screen promotion the row is only drawn; the promotion takes the press.
    if (!fullOpenAtPassStart_ && engine::GUI::Button(*place, "", kLook)) Open(gamewl);
    engine::GUI::DrawTexture(*place, picture);
}

void WLTAds::ShowAdsFullads(GameWL& gamewl) {
    float pictureW = 0, pictureH = 0;
    const engine::Texture& picture = PictureOf(gamewl, pictureW, pictureH);
    const auto w = static_cast<float>(gameCloseTmp->width());
    const auto h = static_cast<float>(gameCloseTmp->height());
    const engine::Rect rect{(static_cast<float>(engine::Screen::width()) - pictureW) * 0.5F,
                            (static_cast<float>(engine::Screen::height()) - pictureH) * 0.5F,
                            pictureW, pictureH};
    const engine::Rect close{rect.x + pictureW - w, rect.y, w, h};
    lastClose_ = close;
    if (engine::GUI::Button(close, "", kLook)) {
        CloseFullAds();
    } else if (engine::GUI::Button(rect, "", kLook)) {
        Open(gamewl);
    }
    if (!drawFull_) return;
    engine::GUI::DrawTexture(rect, picture);
    engine::GUI::DrawTexture(close, *gameCloseTmp);
}

void WLTAds::Open(const GameWL& gamewl) {
    if (gamewl.package.starts_with("http")) {
        try {
            platform::Intent intent(platform::Intent::ACTION_VIEW,
                                    platform::Uri::Parse(gamewl.package));
            platform::Activity::Instance().StartActivity(intent);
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
    StartRoutine(
        FileManager::DownloadFile(gamewl.img, FileManager::PathForPicture(gamewl.filename)));
}

void WLTAds::Describe() {
    // The quoted names are what scene files refer to, so renaming a member must leave them
    // unchanged.
    engine::Describe<WLTAds>("WLTAds")
        .Field("gameImg", &WLTAds::gameImg)
        .Field("gameClose", &WLTAds::gameClose);
}

void WLTAds::ResetForTests() {
    wltAds = nullptr;
    buttonArea_.reset();
    xScale = 0;
    yScale = 0;
    AdsWL::ResetForTests();
}

// The cross-promotion display: loads the cached catalogue at start, starts the catalogue request,
// downloads the pictures, and draws with the immediate-mode GUI a row of promotion buttons for
// the current game state (GameR::gameState) and, now and then, a full-screen promotion with a
// close button. Geometry is designed for an 800-pixel-wide screen and scaled by the width.
// Pictures are decoded when first drawn, a bounded share per frame, at their drawn size
// (PromoPictures); until then a button shows the placeholder.
//
// Promotion buttons never cover what the game's canvases show (buttons, labels, icons): a button
// that would leave the screen is moved inside it, one that would lie over a game graphic moves
// down below it, and one with no free place left is not drawn. While a full-screen promotion is
// open it is a modal layer: it takes every press, and the back key (Esc) closes it without
// reaching the game. While another modal panel or dialog is up, nothing is drawn and the
// full-screen promotion does not open. Everything is drawn on the Promotion layer (Layer.h).
//
// While the game has set button areas (its play screen does: the strip behind the archer and the
// ground below him, away from where the player aims), the buttons are stacked in columns inside
// the first area from its top left, then the next, instead of the catalogue's row; they keep
// clear of the rectangles the game names as well, and a button with no place left is not drawn.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/render/Input.h"
#include "engine/render/Rect.h"
#include "engine/render/Texture.h"
#include "legacy/AdsWL.h"
#include "legacy/GameStateWLT.h"
#include "legacy/GameWL.h"
#include "legacy/PromoPictures.h"

class WLTAds : public engine::Behaviour {
  public:
    static engine::Ref<WLTAds> wltAds;
    static AdsWL adsWL;
    static float xScale, yScale;  // screen width / 800

    std::shared_ptr<engine::Texture> gameImg;    // placeholder of a button without its picture
    std::shared_ptr<engine::Texture> gameClose;  // close button of the full-screen promotion
    std::shared_ptr<engine::Texture> gameImgTmp, gameCloseTmp;  // scaled copies

    float startx = 20, starty = 10, space = 10;
    bool bSwitchPage = true;
    float preShowTime = 0;  // seconds since start of the last opening or closing; 0: never
    bool bShowFullAds = false;

    void Start() override;
    void OnGUI() override;
    // The pictures are released with the display, not at the end of the process, when the
    // engine that draws them is gone.
    void OnDestroy() override;

    void DownloadImg();
    void DownloadImg(const GameWL& gamewl);
    void ShowAdsBtn(GameWL& gamewl);
    void ShowAdsFullads(GameWL& gamewl);
    // Opens the promoted game: a web address in the browser, else its store page.
    static void Open(const GameWL& gamewl);
    // The close button of the open full-screen promotion, as last drawn; none while closed.
    std::optional<engine::Rect> closeRect() const {
        return bShowFullAds ? lastClose_ : std::nullopt;
    }

    // Something of the game a promotion button keeps clear of, in screen pixels.
    struct Obstacle {
        engine::Rect rect;
        bool button = false;
    };

    // Where the game wants the promotion buttons, in screen pixels, and what of the world they
    // keep clear of besides the canvases; none: the catalogue's positions. Set every frame by
    // whoever owns the area, cleared when it goes.
    struct ButtonArea {
        std::vector<engine::Rect> areas;  // filled in order
        std::vector<engine::Rect> keepClear;
    };
    static void SetButtonArea(std::optional<ButtonArea> area) { buttonArea_ = std::move(area); }
    static const std::optional<ButtonArea>& buttonArea() { return buttonArea_; }

    // The promotion buttons drawn in the last pass, screen pixels (tests and tools).
    const std::vector<engine::Rect>& buttonsDrawn() const { return buttonsDrawn_; }

    // The promotion pictures: decoded when drawn, a bounded share per frame.
    PromoPictures& pictures() { return pictures_; }

    static void Describe();
    // Tests: the static state back to its start.
    static void ResetForTests();

  private:
    // Takes the back key while a full-screen promotion is open: it closes the promotion.
    class BackKey : public engine::InputInterceptor {
      public:
        explicit BackKey(WLTAds& owner) : owner_(owner) {}
        engine::Layer inputLayer() const override { return engine::Layer::Promotion; }
        bool InterceptPointer(const engine::PointerInput&) override { return false; }
        bool InterceptKey(engine::Key key, bool down) override;

      private:
        WLTAds& owner_;
    };

    void CloseFullAds();
    // The open full-screen promotion is a modal layer.
    void SyncModal();
    void Rescale();
    // Where a button of this rectangle may be drawn: inside the screen and over no game graphic;
    // none when there is no such place.
    std::optional<engine::Rect> FitButton(engine::Rect rect);
    // The same inside `bounds` (screen pixels).
    std::optional<engine::Rect> FitButton(engine::Rect rect, engine::Rect bounds);
    void FindHiddenFullAds(GameStateWLT state);
    // The picture `gamewl` is drawn with and its size: its own, or the placeholder.
    const engine::Texture& PictureOf(const GameWL& gamewl, float& width, float& height) const;
    int scaledForWidth_ = 0;
    int picturesForWidth_ = 0, picturesForHeight_ = 0;
    // Full-screen pictures of this pass wholly under a later opaque one: not drawn, since
    // nothing of them would show (their buttons stay).
    std::vector<bool> fullHidden_;
    bool drawFull_ = true;
    PromoPictures pictures_;
    bool fullOpenAtPassStart_ = false;
    std::optional<engine::Rect> lastClose_;
    static std::optional<ButtonArea> buttonArea_;
    std::vector<engine::Rect> buttonsDrawn_;
    std::size_t areaAt_ = 0;           // the button area being filled in this pass
    std::vector<Obstacle> obstacles_;  // the game's graphics in this pass
    bool obstaclesFound_ = false;
    BackKey backKey_{*this};
    engine::InputSystem* input_ = nullptr;  // where backKey_ is installed (owned by the engine)
};

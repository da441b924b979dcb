/*
 * Places the menu's button row and play button to suit the screen's shape: a single row when it is
 * at least as wide as high, stacked rows otherwise, with the hero's bounds taken into account.
 * LateUpdate calls Layout only when the screen size differs from the stored one. Layout measures
 * the hero in pixels through the main camera, divides by the canvas scale, and sets positions in
 * canvas units.
 */
#include "screens/MenuLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/Application.h"
#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace {

// A round button's size and how far its caption reaches below its centre, canvas units.
constexpr float kButton = 75;
// The 37.5 is half of kButton, so the two have to change together.
constexpr float kCaptionBelow = 37.5F + 6 + 24;

}  // namespace

engine::Rect MenuLayout::HeroScreenRect() const {
    return hero ? ScreenBoundsOf(*hero) : engine::Rect{};
}

engine::Rect MenuLayout::ScreenBoundsOf(const engine::Transform& root) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return {};
    float x0 = 1e30F, y0 = 1e30F, x1 = -1e30F, y1 = -1e30F;
    for (engine::SpriteRenderer* r :
         root.gameObject().GetComponentsInChildren<engine::SpriteRenderer>(false)) {
        if (!r->sprite() || !r->isActiveAndEnabled()) continue;
        const engine::Vec2 size = r->sprite()->size(), pivot = r->sprite()->pivot();
        const engine::Mat4& m = r->transform().localToWorldMatrix();
        for (engine::Vec2 c : {engine::Vec2{0, 0}, {0, 1}, {1, 1}, {1, 0}}) {
            // Corners run from 0 to 1 and are measured from the pivot: size 2 by 3 with pivot
            // (0.5, 0) puts corner (1, 1) at (1, 3). Projecting all four keeps the bounds right
            // for a rotated sprite.
            const engine::Vec3 local{(c.x - pivot.x) * size.x, (c.y - pivot.y) * size.y, 0};
            const engine::Vec3 s = cam->WorldToScreenPoint(m.MultiplyPoint(local));
            x0 = std::min(x0, s.x), y0 = std::min(y0, s.y);
            x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
        }
    }
    // The bounds start inside out, so they are still reversed when no visible sprite was found.
    if (x1 < x0) return {};
    return engine::Rect::MinMax(x0, y0, x1, y1);
}

void MenuLayout::Layout() {
    auto* rowRect = row ? dynamic_cast<engine::RectTransform*>(row.get()) : nullptr;
    auto* playRect = play ? dynamic_cast<engine::RectTransform*>(play.get()) : nullptr;
    engine::Canvas* canvas = gameObject().GetComponentInParent<engine::Canvas>();
    if (!rowRect || !canvas) return;
    const float scale = std::max(canvas->rootCanvas().scaleFactor(), 1e-3F);
    const float width = static_cast<float>(width_) / scale;
    const float height = static_cast<float>(height_) / scale;
    // The hero in canvas units: x from the centre, y up from the bottom.
    const engine::Rect px = HeroScreenRect();
    const bool hasHero = px.width > 0;
    const float heroRight = (px.xMax() - static_cast<float>(width_) / 2) / scale;
    // Screen y grows downward here, so the smallest y is the hero's top: 300 of 1000 pixels at
    // scale 2 is 350 units above the bottom.
    const float heroTop = (static_cast<float>(height_) - px.y) / scale;

    const int n = row->childCount();
    auto place = [this](int i, engine::Vec2 at) {
        if (auto* b = dynamic_cast<engine::RectTransform*>(row->GetChild(i)))
            b->SetAnchoredPosition(at);
    };
    if (width >= height) {
        float spacing = kSpacing;
        float span = static_cast<float>(n - 1) * spacing + kButton;
        float left = -span / 2;
        if (hasHero && left < heroRight + kClearance) {
            left = heroRight + kClearance;
            // Closer together rather than off the screen.
            const float room = width / 2 - kClearance - left;
            if (span > room && n > 1) {
                // Five buttons in 500 units of room get (500 - 75) / 4 = 106.25 between centres.
                // The floor of 95 keeps a gap of 20 between neighbours, and n > 1 above avoids
                // dividing by zero.
                spacing = std::max(kButton + 20, (room - kButton) / static_cast<float>(n - 1));
                span = static_cast<float>(n - 1) * spacing + kButton;
            }
        }
        rowRect->SetAnchoredPosition({left + span / 2, kRowY});
        for (int i = 0; i < n; ++i)
            place(i, {(static_cast<float>(i) - static_cast<float>(n - 1) / 2) * spacing, 0});
        if (playRect) playRect->SetAnchoredPosition({0, kPlayY});
        return;
    }
    // Portrait: rows of four (the last one shorter), centred, above the hero's head.
    const int columns = kPortraitColumns;
    // Rounds up: with four columns, 8 buttons make 2 rows and 9 make 3.
    const int rows = (n + columns - 1) / columns;
    const float spacing = std::min(
        kSpacing + 20, (width - 2 * kClearance - kButton) / static_cast<float>(columns - 1));
    float bottom = kRowY;
    // The captions hang below the lowest row, so their reach is added to the clearance above the
    // hero.
    if (hasHero) bottom = std::max(bottom, heroTop + kClearance + kCaptionBelow);
    const float top = bottom + static_cast<float>(rows - 1) * kPortraitRowGap;
    rowRect->SetAnchoredPosition({0, (top + bottom) / 2});
    for (int i = 0; i < n; ++i) {
        const int r = i / columns, c = i % columns;
        // A short last row is centred by its own count: with 6 buttons it holds 2, half a spacing
        // left and right of the middle.
        const int inRow = std::min(columns, n - r * columns);
        place(i, {(static_cast<float>(c) - static_cast<float>(inRow - 1) / 2) * spacing,
                  top - static_cast<float>(r) * kPortraitRowGap - (top + bottom) / 2});
    }
    if (playRect) {
        const float playHalf = playRect->sizeDelta().y / 2;
        // Above the top row's buttons, in canvas units from the centre.
        const float y = top + kButton / 2 + kClearance + playHalf - height / 2;
        // The play button rises with the rows but does not go below its landscape height.
        playRect->SetAnchoredPosition({0, std::max(y, kPlayY)});
    }
}

void MenuLayout::LateUpdate() {
    const int w = engine::Screen::width(), h = engine::Screen::height();
    if (w == width_ && h == height_) return;
    // Stored before the call because Layout reads both. A change of the hero or the row alone does
    // not trigger a new layout.
    width_ = w;
    height_ = h;
    Layout();
}

void MenuLayout::Describe() {
    engine::Describe<MenuLayout>("MenuLayout")
        .Field("row", &MenuLayout::row)
        .Field("play", &MenuLayout::play)
        .Field("hero", &MenuLayout::hero);
}

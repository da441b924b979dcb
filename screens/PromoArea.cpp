/*
 * Projects the bow and the ground through the main camera each late frame, turns them into two
 * button strips and a rectangle to keep clear, and hands these to WLTAds. Disabling or destroying
 * the component withdraws them.
 */
#include "screens/PromoArea.h"

#include "engine/Fields.h"
#include "engine/render/Camera.h"
#include "screens/MenuLayout.h"

std::optional<WLTAds::ButtonArea> PromoArea::Area() const {
    engine::Camera* cam = engine::Camera::main();
    if (!cam || !archer || !bow || !ground) return std::nullopt;
    const float right = cam->WorldToScreenPoint(bow->position()).x;
    const float bottom = cam->WorldToScreenPoint(ground->position()).y;
    if (right <= 0 || bottom <= 0) return std::nullopt;
    // With the bow at x 400 and the ground at y 600 on a 1280 by 720 screen, the strips are 400 by
    // 600 and, below it, 1280 by 120.
    WLTAds::ButtonArea a;
    // Behind the archer, then the ground below the field: a press in neither aims.
    a.areas = {{0, 0, right, bottom},
               {0, bottom, static_cast<float>(cam->pixelWidth()),
                static_cast<float>(cam->pixelHeight()) - bottom}};
    const engine::Rect body = MenuLayout::ScreenBoundsOf(*archer);
    if (body.width > 0) a.keepClear.push_back(body);
    return a;
}

void PromoArea::LateUpdate() {
    WLTAds::SetButtonArea(Area());
}

void PromoArea::OnDisable() {
    WLTAds::SetButtonArea(std::nullopt);
}

void PromoArea::OnDestroy() {
    WLTAds::SetButtonArea(std::nullopt);
}

void PromoArea::Describe() {
    engine::Describe<PromoArea>("PromoArea")
        .Field("archer", &PromoArea::archer)
        .Field("bow", &PromoArea::bow)
        .Field("ground", &PromoArea::ground);
}

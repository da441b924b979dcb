/*
 * Plays a short opening animation and then switches its own object off. Start records the designed
 * layout, Begin launches the fade and the two drops as routines, and the end of the fade sets
 * arrowMove, which lets Update fly the arrow. Update also watches the consent question: while it
 * is open the animation is rewound to the recorded layout, and Begin runs again afterwards.
 */
#include "screens/Ani.h"

#include "engine/Application.h"
#include "engine/Fields.h"
#include "engine/Time.h"
#include "game/GameMgr.h"
#include "sdk/core/SDKMgr.h"

void Ani::Start() {
    if (GameMgr* mgr = GameMgr::Instance(); mgr && mgr->backMuen) {
        gameObject().SetActive(false);
        return;
    }
    // These values must be taken before Begin or Rewind changes the objects, since Rewind restores
    // from them.
    distance = engine::Vec3::Distance(arrow->position(), apple->position());
    logoToColor = logo->color();
    appleToPos = apple->localPosition();
    startDistance_ = distance;
    arrowFrom_ = arrow->localPosition();
    logoActive_ = logo->gameObject().activeSelf();
    appleActive_ = apple->gameObject().activeSelf();
    appActive_ = app->gameObject().activeSelf();
    if (VelSDK::SDKMgr::IsAskingConsent())
        Rewind();
    else
        Begin();
}

void Ani::Begin() {
    started_ = true;
    StartRoutine(TransColor(logo, engine::Color(0, 0, 0, 0), logoToColor, 0.5F, 0));
    // Both drops start half a screen above the apple's place: on a 720-pixel-high screen, 360
    // units higher. `app` uses the apple's end points too.
    int h = engine::Screen::height() / 2;
    engine::Vec3 from{appleToPos.x, appleToPos.y + static_cast<float>(h), 0};
    StartRoutine(TransPos(apple, from, appleToPos, 0.2F, 0.5F));
    StartRoutine(TransPos(app, from, appleToPos, 0.2F, 0.5F));
}

// Stops the routines and the pending ShowMenu first; otherwise they would go on moving the pieces,
// or hide the intro, while the question is open.
void Ani::Rewind() {
    StopAllRoutines();
    CancelInvoke("ShowMenu");
    started_ = false;
    arrowMove = false;
    distance = startDistance_;
    arrow->SetLocalPosition(arrowFrom_);
    logo->SetColor(engine::Color(0, 0, 0, 0));
    logo->gameObject().SetActive(logoActive_);
    apple->SetLocalPosition(appleToPos);
    apple->gameObject().SetActive(appleActive_);
    app->SetLocalPosition(appleToPos);
    app->gameObject().SetActive(appActive_);
}

void Ani::Update() {
    if (VelSDK::SDKMgr::IsAskingConsent()) {
        if (started_) Rewind();
        return;
    }
    if (!started_) {
        Begin();
        return;
    }
    if (!arrowMove) return;
    arrow->Translate({kArrowSpeed * engine::Time::deltaTime(), 0, 0}, engine::Space::Self);
    float d = engine::Vec3::Distance(arrow->position(), apple->position());
    // The distance shrinks while the arrow approaches, so the first growth means it has passed:
    // 30, 14, then 18 ends the flight. Clearing arrowMove keeps ShowMenu from being scheduled
    // twice.
    if (d > distance) {
        arrowMove = false;
        Invoke("ShowMenu", kCloseDelay);
    }
    distance = d;
}

// Waits, then blends over `t` seconds; the object is switched on only after the first colour is
// set, so it does not flash in its old one.
engine::Routine Ani::TransColor(engine::Ref<engine::Image> img, engine::Color from,
                                engine::Color to, float t, float waitTime) {
    co_await engine::WaitSeconds(waitTime);
    float timer = 0;
    do {
        co_await engine::NextFrame();
        timer += engine::Time::deltaTime();
        // The image may be gone after the wait, so it is tested again each frame.
        if (!img) co_return;
        img->SetColor(engine::Color::Lerp(from, to, timer / t));
        if (!img->gameObject().activeSelf()) img->gameObject().SetActive(true);
    } while (timer < t);
    arrowMove = true;
}

// Moves like TransColor blends, but does not release the arrow when it ends.
engine::Routine Ani::TransPos(engine::Ref<engine::RectTransform> rct, engine::Vec3 from,
                              engine::Vec3 to, float t, float waitTime) {
    co_await engine::WaitSeconds(waitTime);
    float timer = 0;
    do {
        co_await engine::NextFrame();
        timer += engine::Time::deltaTime();
        if (!rct) co_return;
        rct->SetLocalPosition(engine::Vec3::Lerp(from, to, timer / t));
        if (!rct->gameObject().activeSelf()) rct->gameObject().SetActive(true);
    } while (timer < t);
}

void Ani::ShowMenu() {
    gameObject().SetActive(false);
}

void Ani::Describe() {
    engine::Describe<Ani>("Ani")
        .Field("logo", &Ani::logo)
        .Field("apple", &Ani::apple)
        .Field("app", &Ani::app)
        .Field("arrow", &Ani::arrow)
        .Method("ShowMenu", &Ani::ShowMenu);
}

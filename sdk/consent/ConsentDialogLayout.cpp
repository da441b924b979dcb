/*
 * Opens a consent dialog in the layout that suits the screen, scales its panel to fit, and holds
 * input while the dialog is up. The opening function picks the template by orientation;
 * ScreenSizeChanged lets a caller notice when the fit has to be computed again. DialogBackKey
 * pairs Take with Release around the dialog's life.
 */
#include "sdk/consent/ConsentDialogLayout.h"

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace VelSDK {

engine::GameObject* OpenConsentDialogLayout(std::string_view landscapeTemplate,
                                            std::string_view portraitTemplate) {
    engine::Engine& engine = engine::Engine::current();
    const bool portrait = IsPortraitScreen();
    const std::string_view name = portrait ? portraitTemplate : landscapeTemplate;
    auto layout = engine.resources().Load<engine::Template>(name);
    if (!layout) {
        engine::Log::Error("AD: the dialog layout \"" + std::string(name) + "\" is missing");
        return nullptr;
    }
    engine::GameObject& dialog = engine.Instantiate(*layout);
    engine.DontDestroyOnLoad(dialog);
    return &dialog;
}

bool IsPortraitScreen() {
    const engine::Application& app = engine::Engine::current().app();
    // A square screen counts as landscape.
    return app.screenWidth() < app.screenHeight();
}

// The caller's width and height are the remembered size and are updated here, so one change is
// reported once.
bool ScreenSizeChanged(int& width, int& height) {
    const engine::Application& app = engine::Engine::current().app();
    if (app.screenWidth() == width && app.screenHeight() == height) return false;
    width = app.screenWidth();
    height = app.screenHeight();
    return true;
}

void FitDialogPanel(engine::GameObject& dialog) {
    // Canvas units kept free around the panel.
    constexpr float kMargin = 12;
    engine::Transform* part = dialog.transform().Find("Panel");
    auto* panel = part ? dynamic_cast<engine::RectTransform*>(&part->transform()) : nullptr;
    auto* canvas = dialog.GetComponent<engine::Canvas>();
    if (!panel || !canvas) return;
    const engine::Application& app = engine::Engine::current().app();
    const float scale = canvas->scaleFactor();
    const engine::Vec2 size = panel->sizeDelta();
    // These values are divisors below; a zero or negative one leaves the panel's scale as it was.
    if (scale <= 0 || size.x <= 0 || size.y <= 0) return;
    const float roomW = static_cast<float>(app.screenWidth()) / scale - 2 * kMargin;
    const float roomH = static_cast<float>(app.screenHeight()) / scale - 2 * kMargin;
    // A 1080x1920 screen at scale 3 leaves 336x616 units, so a 400x500 panel gets min(0.84, 1.232)
    // = 0.84. The upper limit keeps a small panel from being enlarged; the lower one keeps the
    // scale positive when the margins exceed the screen.
    const float fit = std::clamp(std::min(roomW / size.x, roomH / size.y), 0.1F, 1.0F);
    panel->SetLocalScale({fit, fit, 1});
}

void DialogBackKey::Take() {
    // A repeated Take does not register twice; without an input system input_ stays null, so a
    // later call can try again.
    if (input_) return;
    input_ = engine::InputSystem::current();
    if (!input_) return;
    input_->AddInterceptor(*this);
    // A dialog that asks the player something is modal: it takes every press below it.
    input_->HoldModal(this, engine::Layer::Dialog);
}

void DialogBackKey::Release() {
    // The input system may be gone already when the engine shuts down.
    if (input_ && input_ == engine::InputSystem::current()) {
        input_->RemoveInterceptor(*this);
        input_->ReleaseModal(this);
    }
    // Clearing the pointer makes a second Release do nothing and lets Take register anew.
    input_ = nullptr;
}

}  // namespace VelSDK

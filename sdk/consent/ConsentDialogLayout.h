// Opening a consent dialog: the portrait layout template on screens narrower than they are high,
// the landscape one otherwise (a square screen is landscape), instantiated in the world and kept
// across scene loads until its close button destroys it; while it is open the back key is
// its own. Main thread only.
#pragma once

#include <string_view>

#include "engine/render/Input.h"

namespace engine {
class GameObject;
}

namespace VelSDK {

// The new dialog's root, or null (logged) when the template is missing.
engine::GameObject* OpenConsentDialogLayout(std::string_view landscapeTemplate,
                                            std::string_view portraitTemplate);

// The screen is narrower than it is high: the portrait template's shape.
bool IsPortraitScreen();

// The screen's size is no longer `width` x `height`, which then take the new size (a dialog's
// check each frame whether to lay itself out again).
bool ScreenSizeChanged(int& width, int& height);

// Scales the dialog's "Panel" down (never up) so that it stays inside the screen with a margin,
// at shapes beyond what its template was drawn for (9:20, 21:9). Nothing without a "Panel".
void FitDialogPanel(engine::GameObject& dialog);

// Held by an open dialog (Take in OnEnable, Release in OnDisable): the dialog is a modal layer
// (nothing below it takes a press, banners are hidden), and the back key (Esc) does nothing
// while it is up, so it neither quits the game nor reaches the screen below, and the dialog
// closes only with its close button, as a choice the player made.
class DialogBackKey final : public engine::InputInterceptor {
  public:
    DialogBackKey() = default;
    ~DialogBackKey() override { Release(); }
    DialogBackKey(const DialogBackKey&) = delete;
    DialogBackKey& operator=(const DialogBackKey&) = delete;

    void Take();
    void Release();

    engine::Layer inputLayer() const override { return engine::Layer::Dialog; }
    bool InterceptPointer(const engine::PointerInput&) override { return false; }
    bool InterceptKey(engine::Key key, bool) override { return key == engine::Key::Escape; }

  private:
    engine::InputSystem* input_ = nullptr;
};

}  // namespace VelSDK

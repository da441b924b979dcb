#include "sdk/consent/ConsentDialogLayout.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Template.h"

namespace VelSDK {

engine::GameObject* OpenConsentDialogLayout(std::string_view landscapeTemplate,
                                            std::string_view portraitTemplate) {
    engine::Engine& engine = engine::Engine::current();
    const bool portrait = engine.app().screenWidth() < engine.app().screenHeight();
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

void DialogBackKey::Take() {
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
    input_ = nullptr;
}

}  // namespace VelSDK

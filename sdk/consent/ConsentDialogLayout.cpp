/*
 * Chooses a consent layout by screen shape, instantiates it and hands its root to the caller.
 */
#include "sdk/consent/ConsentDialogLayout.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Template.h"

namespace VelSDK {

engine::GameObject* OpenConsentDialogLayout(std::string_view landscapeTemplate,
                                            std::string_view portraitTemplate) {
    engine::Engine& engine = engine::Engine::current();
    // Judged once, at opening: 1080x1920 takes the portrait template, 1920x1080 the landscape one.
    // A later rotation does not swap the layout.
    const bool portrait = engine.app().screenWidth() < engine.app().screenHeight();
    const std::string_view name = portrait ? portraitTemplate : landscapeTemplate;
    auto layout = engine.resources().Load<engine::Template>(name);
    // Nothing has been instantiated yet, so there is nothing to clean up.
    if (!layout) {
        engine::Log::Error("AD: the dialog layout \"" + std::string(name) + "\" is missing");
        return nullptr;
    }
    engine::GameObject& dialog = engine.Instantiate(*layout);
    engine.DontDestroyOnLoad(dialog);
    return &dialog;
}

}  // namespace VelSDK

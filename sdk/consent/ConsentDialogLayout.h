// Opening a consent dialog: the portrait layout template on screens narrower than they are high,
// the landscape one otherwise (a square screen is landscape), instantiated in the world and kept
// across scene loads until its close button destroys it. Main thread only.
#pragma once

#include <string_view>

namespace engine {
class GameObject;
}

namespace VelSDK {

// The new dialog's root, or null (logged) when the template is missing.
engine::GameObject* OpenConsentDialogLayout(std::string_view landscapeTemplate,
                                            std::string_view portraitTemplate);

}  // namespace VelSDK

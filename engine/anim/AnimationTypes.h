// Registration of the animation module's types: the component description for scene files
// ("Animator" with its "controller" resource path) and the AnimatorController loader.
#pragma once

namespace engine {

class Resources;

// Idempotent for the descriptions; the loader is registered with `resources` each call.
void RegisterAnimationTypes(Resources& resources);

}  // namespace engine

#include "engine/anim/Animation.h"

#include "engine/anim/AnimationTypes.h"
#include "engine/anim/Animator.h"

namespace engine {

Animation::Animation(Engine& engine) : engine_(engine) {
    RegisterAnimationTypes(engine.resources());
}

void Animation::AfterUpdate() {
    auto dt = static_cast<float>(engine_.time().deltaTime);
    // Evaluation only moves transforms, so the list cannot change while it runs.
    for (Animator* a : Animator::enabledAnimators())
        a->Evaluate(dt);
}

}  // namespace engine

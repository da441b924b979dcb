#include "engine/anim/AnimationTypes.h"

#include <fstream>
#include <sstream>

#include "engine/Fields.h"
#include "engine/Resources.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"

namespace engine {

void RegisterAnimationTypes(Resources& resources) {
    Describe<Animator>("Animator")
        .Property("controller", &Animator::controller, &Animator::SetController);

    resources.RegisterLoader<AnimatorController>(
        {".json"},
        [](const std::filesystem::path& file, std::string_view path, std::string& error) {
            std::ifstream in(file, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            if (!in || in.bad()) {
                error = "can't read " + file.string();
                return std::shared_ptr<AnimatorController>();
            }
            return AnimatorController::Parse(text.str(), std::string(path), error);
        });
}

}  // namespace engine

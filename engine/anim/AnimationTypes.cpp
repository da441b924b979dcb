/*
 * Describes Animator to scene files with its controller property, and teaches Resources to turn
 * .json files into animator controllers. The loader reads the text under a size limit and hands it
 * to Parse, with failures reported through the error string.
 */
#include "engine/anim/AnimationTypes.h"

#include "engine/Fields.h"
#include "engine/Json.h"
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
            std::string why;
            auto text = ReadRegularFile(file, JsonLimits{}.maxBytes, why);
            if (!text) {
                error = "can't read " + file.string() + ": " + why;
                // A typed empty pointer, because both returns must deduce to the same type.
                return std::shared_ptr<AnimatorController>();
            }
            return AnimatorController::Parse(*text, std::string(path), error);
        });
}

}  // namespace engine

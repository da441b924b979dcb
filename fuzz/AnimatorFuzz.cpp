// Animator controllers.
#include <string>

#include "engine/anim/AnimatorController.h"

// Passes the raw bytes as text to the controller parser; the result and error are dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    (void)engine::AnimatorController::Parse(
        std::string_view(reinterpret_cast<const char*>(data), size), "Fuzz", error);
    return 0;
}

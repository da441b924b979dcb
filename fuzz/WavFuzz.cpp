// Sound bytes (WAV).
#include <string>

#include "engine/audio/AudioClip.h"

// Decodes straight from memory under a fixed clip name, dropping clip and error.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    (void)engine::AudioClip::FromWav("fuzz", data, size, error);
    return 0;
}

// The cross-promotion server's JSON reply.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "legacy/AdsWL.h"

// Starts the engine once, then resets the static reply state before each input so runs stay
// independent.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::EnsureEngine();
    AdsWL::ResetForTests();
    (void)AdsWL::getRMD(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}

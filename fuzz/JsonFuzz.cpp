// The one JSON reader: whatever it accepts can be written back out and read again.
#include <cstdlib>
#include <string>

#include "engine/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto parsed = engine::ParseJson(text, "fuzz", error);
    if (!parsed) return 0;
    std::string out = parsed->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string again;
    if (!engine::ParseJson(out, "fuzz", again)) std::abort();  // our own output must read back
    return 0;
}

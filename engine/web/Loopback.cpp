/*
 * Reads the loopback switch from the environment on each call, and judges hosts by their text
 * alone, without a name lookup.
 */
#include "engine/web/Loopback.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine {

bool LoopbackOnly() {
    const char* env = std::getenv("ARROW_LOOPBACK_ONLY");
    // Unset, empty and "0" all mean off.
    return env && *env && std::string_view(env) != "0";
}

bool IsLoopbackHost(std::string_view host) {
    if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
    if (host == "localhost" || host == "::1") return true;
    unsigned a = 0, b = 0, c = 0, d = 0;
    char tail = 0;
    std::string h(host);
    return std::sscanf(h.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) == 4 && a == 127 &&
           b < 256 && c < 256 && d < 256;
}

}  // namespace engine

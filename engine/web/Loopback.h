#pragma once
// ARROW_LOOPBACK_ONLY=1 (set for every test run, and by the page's "?loopback=1") keeps web
// requests on this machine: both web workers refuse any host that is not a loopback one.
#include <string_view>

namespace engine {

bool LoopbackOnly();
// localhost, ::1 (bracketed or not) and 127.0.0.0/8.
bool IsLoopbackHost(std::string_view host);

}  // namespace engine

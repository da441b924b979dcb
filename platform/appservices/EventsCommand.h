// `arrow --events [N]`: prints the newest analytics events of a data folder's store.
#pragma once

#include <filesystem>
#include <iosfwd>

namespace platform {

// Prints the newest `count` events of "<dataDir>/analytics.db", oldest first, one a line:
// local time, session id, name, parameters, and whether uploaded. Returns the exit code: 0, also
// when no event has been stored yet; 1 when the store cannot be read (said on `err`).
int PrintRecentEvents(const std::filesystem::path& dataDir, int count, std::ostream& out,
                      std::ostream& err);

}  // namespace platform

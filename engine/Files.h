// Whole-file reading and the names of temporary files, shared by every reader and writer of
// documents in the data and assets folders.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// Reads a whole file, but only a regular one: a FIFO or a device would block or never end, so it
// is refused without being waited on. At most `maxBytes`; a larger file is refused. On failure
// returns nothing and sets `error` to the reason (without the file name); `missing` (when given)
// tells a file that does not exist from one that cannot be read.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& file, size_t maxBytes,
                                           std::string& error, bool* missing = nullptr);

// A name beside `file` for writing its new content before it is renamed over it:
// "<file>.<pid>-<n>.tmp", unique across processes and calls, so two writers never share one.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& file);

}  // namespace engine

// What the fuzz targets share: a scratch folder for readers that take a file, and an engine for
// readers that build objects (scenes, templates) or look up the data folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace fuzzsupport {

// A folder of this process, removed when it ends (in /dev/shm when there is one, so that the
// many writes of a run do not reach a disk).
const std::filesystem::path& ScratchDir();

// Writes `size` bytes to `file` below ScratchDir(), replacing it; returns its path.
std::filesystem::path WriteScratch(std::string_view file, const uint8_t* data, size_t size);

// Removes everything below ScratchDir() except the engine's folders.
void ClearScratch();

// Starts (once) a headless engine on the project's own assets with a data folder below
// ScratchDir(), every type of the game and the SDK described, and the log silenced.
void EnsureEngine();

}  // namespace fuzzsupport

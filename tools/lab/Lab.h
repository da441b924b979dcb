// `arrow --lab`: the balance and ad-pacing lab. Runs simulated players, each a headless autoplay
// run of this same program with a person's hand (--skill) in its own process and data folder
// (the engine keeps one instance per process), as many at a time as the machine has cores, with a
// progress bar on the terminal. Each player is a new install outside the EEA (the question
// already answered, so no network is asked); the sandbox ad network's ARROW_ADNET_* settings
// pass through. Then it reads every player's own analytics store and bot report into
// <out>/report.json and <out>/report.html (LabReport, LabPage).
//
//   <out>/players/p001/  the first player's data folder: analytics.db, bot.json, output.txt
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lab {

// What the lab runs, from arrow's command line (--lab and the options that go with it).
struct LabOptions {
    std::filesystem::path assetsDir;  // passed on to every player; empty: the player finds them
    std::filesystem::path out;        // the report's folder
    int players = 10;
    int jobs = 0;  // players at a time; 0: the machine's cores
    int levels = 30;
    std::optional<unsigned> seed;
    float skill = 0.5F;
    double patience = 8;
    double minutes = 0;  // 0: no limit
    bool renderEveryFrame = false;
};

// Runs the lab; the exit code: 0 when every player ran and the report was written.
int RunLab(const LabOptions& options);

// The seeds of player `index` (from 1) of a lab seeded with `seed`: the game's and the bot's,
// and the sandbox ad network's (mixed with `adnetSeed` when the operator set one).
uint32_t LabPlayerSeed(uint32_t seed, int index);
uint64_t LabAdnetSeed(uint32_t seed, int index, const std::string& adnetSeed);

// The folder of player `index` below the lab's output folder.
std::filesystem::path LabPlayerDir(const std::filesystem::path& out, int index);

}  // namespace lab

// `arrow --lab`: the balance and ad-pacing lab. Runs simulated players, each a headless autoplay
// run of this same program with a person's hand (--skill), on a fresh data folder and game state
// of its own. The players are split into tasks of contiguous ranges; a task is one process of
// this program (`--lab-task`) that plays its players one after another and writes one summary
// line per player into its own file under <out>/summaries/. The tasks run on this machine, as
// many at a time as it has cores (`--scheduler local`), or as one Slurm job array (`--scheduler
// slurm`: <out> must be a folder every node sees, and the program and its assets must be at the
// same paths there). The submitting command shows the progress, then streams the summaries into
// <out>/report.json and <out>/report.html (LabReport, LabPage). A task that fails or is
// pre-empted is named in the report, and `--resume <out>` plays only the players still missing.
//
// Each player is a new install outside the EEA (the question already answered, so no network is
// asked) whose requests stay on its machine; the sandbox ad network's ARROW_ADNET_* settings at
// submission are those of every player, resumed ones included.
//
//   <out>/lab.json                the lab: settings, tasks and how each ended
//   <out>/summaries/r00-t00003.jsonl  task 3's players, one JSON line each
//   <out>/logs/                   each task's output
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lab {

// What the lab runs, from arrow's command line (--lab and the options that go with it).
struct LabOptions {
    std::filesystem::path assetsDir;  // passed on to every player; empty: the player finds them
    std::filesystem::path out;        // the report's folder
    int players = 10;
    int jobs = 0;  // local: tasks at a time; 0: the machine's cores
    int levels = 30;
    std::optional<unsigned> seed;
    float skill = 0.5F;
    double patience = 8;
    double minutes = 0;  // 0: no limit
    bool renderEveryFrame = false;
    std::string scheduler = "local";  // or "slurm"
    std::string partition;            // slurm: empty for the cluster's default
    int tasks = 0;                    // 0: chosen from the players and the scheduler
    bool resume = false;              // play the missing players of the lab in `out`
};

// Runs the lab (or resumes it); the exit code: 0 when every player ran and the report was
// written.
int RunLab(const LabOptions& options);

// One player as a task plays it: in this process, on `dataDir` (fresh, prepared as a new install
// outside the EEA), with `seed` for the game and the bot; the sandbox's seed and settings are in
// the environment. Writes the bot's report to <dataDir>/bot.json; returns the run's exit code.
struct PlayerRun {
    std::filesystem::path dataDir;
    std::filesystem::path assetsDir;
    uint32_t seed = 1;
    int levels = 30;
    float skill = 0.5F;
    double patience = 8;
    double minutes = 0;
    bool renderEveryFrame = false;
};
using PlayPlayer = std::function<int(const PlayerRun& run)>;

// `arrow --lab-task <out>`: plays task `task` (none: $SLURM_ARRAY_TASK_ID) of round `round` of
// the lab in `out` through `play`, one player after another, and appends each one's summary to
// the task's file. A task run again (requeued after pre-emption) goes on after the last complete
// line. Exit code 0 when every player of the range has its summary.
int RunLabTask(const std::filesystem::path& out, int round, std::optional<int> task,
               const PlayPlayer& play);

// The seeds of player `index` (from 1) of a lab seeded with `seed`: the game's and the bot's,
// and the sandbox ad network's (mixed with `adnetSeed` when the operator set one).
uint32_t LabPlayerSeed(uint32_t seed, int index);
uint64_t LabAdnetSeed(uint32_t seed, int index, const std::string& adnetSeed);

}  // namespace lab

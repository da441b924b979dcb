// The command line of `arrow` and where its folders are.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace app {

struct Options {
    bool headless = false;
    std::optional<long> frames;     // headless: stop after this many frames
    std::optional<double> seconds;  // headless: stop after this much game time
    std::filesystem::path assetsDir;
    std::filesystem::path dataDir;
    int width = 1280;
    int height = 720;
    bool sizeGiven = false;  // --size: wins over the size the window was left at
    bool fullscreen = false;
    std::filesystem::path screenshot;  // a PNG of the last frame, when set
    std::optional<int> events;         // print the last N analytics events and exit
    bool autoplay = false;             // headless: the bot plays
    int levels = 30;                   // levels the bot plays (--autoplay)
    std::optional<unsigned> seed;      // the game's and the bot's random numbers
    std::filesystem::path report;      // where the bot's JSON report goes (default: stdout)
    std::string shot;                  // with --screenshot: menu, aim, win, miss or defeat
    int shotLevel = 1;                 // the level at which --shot is taken
    bool inspector = false;            // open the ad inspector at start
    std::string inspectorPage;         // its page (overview, banner, ... selfads)
    bool renderEveryFrame = false;     // headless: draw every frame, not only screenshots
    std::optional<float> skill;        // --autoplay, --lab: a person's hand, 0 beginner .. 1 exact
    double patience = 8;               // mean misses at one level before a person gives up
    double minutes = 0;                // game time a player plays at most; 0: no limit
    bool lab = false;                  // run simulated players and write a report (--out)
    int players = 10;                  // --lab: how many
    int jobs = 0;                      // --lab: players at a time; 0: the machine's cores
    std::filesystem::path out;         // --lab: the report's folder
    std::string scheduler = "local";   // --lab: "local" (this machine) or "slurm" (a job array)
    std::string partition;             // --lab with slurm: the partition; empty: the default
    int tasks = 0;                     // --lab: tasks the players are split into; 0: chosen
    std::filesystem::path resume;      // --resume: a lab's folder whose missing players to play
    std::filesystem::path labTask;     // --lab-task: play one task of the lab in this folder
    int labRound = 0;                  // --lab-task: the round (0, then one per --resume)
    std::optional<int> labTaskIndex;   // --lab-task: the task; none: $SLURM_ARRAY_TASK_ID
    bool dev = false;                  // start in the developer scene
    double settle = 0;   // headless: after the frames, real seconds to wait for web requests
    std::string selfAd;  // a self ad to open over the menu (demos, screenshots)
    // What the terminal shows of the log: -1 errors only (-q), 0 warnings and errors, 1 all (-v).
    int verbosity = 0;
};

// Parses argv. Returns an exit code when the program should stop at once (--help: 0, any mistake
// on the command line: kExitUsage), after printing what to print.
std::optional<int> ParseOptions(int argc, char** argv, Options& out);

// The assets folder, made absolute: --assets, $ARROW_ASSETS_DIR, else found from the program's
// own folder: ../share/arrow (installed), ./assets or ../assets (the build tree).
std::filesystem::path FindAssetsDir(const std::filesystem::path& explicitDir, const char* argv0);
// The data folder named by --data-dir or $ARROW_DATA_DIR; empty when neither names one.
std::filesystem::path ExplicitDataDir(const std::filesystem::path& explicitDir);
// The data folder: --data-dir, $ARROW_DATA_DIR, $XDG_DATA_HOME/<package>, $HOME/.local/share/
// <package>; relative XDG_DATA_HOME and HOME are ignored. Empty, with the reason in `error`, when
// none of them gives a folder.
std::filesystem::path FindDataDir(const std::filesystem::path& explicitDir,
                                  const std::string& package, std::string& error);

}  // namespace app

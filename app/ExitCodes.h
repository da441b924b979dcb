// The exit codes of `arrow`, one for each kind of outcome; `arrow --help` and the README list
// them, and scripts (the lab, CI, bench/run) tell the outcomes apart by them.
#pragma once

namespace app {

inline constexpr int kExitOk = 0;
// The run ended but did not do what it was asked: the bot did not win every level (with --skill:
// it stopped answering), did not reach the --shot state, a screenshot or the report could not be
// written, the event store could not be read, a lab player failed.
inline constexpr int kExitFailed = 1;
// The command line is wrong: an unknown option, a bad value, options that do not go together, a
// development tool this build leaves out.
inline constexpr int kExitUsage = 2;
// Another instance of arrow holds the data folder.
inline constexpr int kExitDataFolderInUse = 3;
// The game's assets are not where it looks (no Resources folder, or no first scene in it).
inline constexpr int kExitNoAssets = 4;
// No data folder: neither HOME nor XDG_DATA_HOME is an absolute path, and none was named.
inline constexpr int kExitNoDataFolder = 5;

// The list as `arrow --help` gives it: one line a code, the code and its meaning split by a tab
// (the help wraps the meaning to the terminal).
inline constexpr const char* kExitCodesHelp =
    "Exit codes:\n"
    "  0\tdone (the bot won every level; every screenshot and report was written)\n"
    "  1\tthe run failed: the bot did not win every level (with --skill: it got stuck) or did "
    "not reach the --shot state, a screenshot or the report could not be written, --events "
    "could not read the store, a lab player failed, the data folder could not be locked for "
    "another reason than another instance\n"
    "  2\ta usage error: an unknown option, a bad value, options that do not go together, a "
    "development tool this build leaves out (the bot, the lab, the ad inspector)\n"
    "  3\tthe data folder is in use by another instance of arrow\n"
    "  4\tthe assets folder is missing (no Resources folder or first scene; see --assets)\n"
    "  5\tno data folder: HOME is unset and XDG_DATA_HOME is no absolute path (see --data-dir)";

}  // namespace app

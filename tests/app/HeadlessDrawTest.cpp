// [App][Headless] a headless run draws only the frames a screenshot needs and plays the same game
// as one that draws every frame.
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Runs arrow headless with `args` on a fresh data folder below `dir`; returns its exit code.
int RunArrow(const testsupport::TempDir& dir, const std::string& name, const std::string& args) {
    // The name picks both the data folder and the .out file, so two runs in one TempDir share
    // neither saved state nor output.
    const fs::path data = dir.path() / name;
    // The built-in paths are quoted here, but `args` goes in bare so that it can hold several
    // options; callers put quotes around the paths inside it.
    const std::string command = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") +
                                ARROW_EXECUTABLE + "' --headless --assets '" +
                                ARROW_SOURCE_ASSETS_DIR + "' --data-dir '" + data.string() + "' " +
                                args + " >'" + (dir.path() / (name + ".out")).string() + "' 2>&1";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code, so it has to be unpacked. A status
    // that is no normal exit becomes -1, which also fails the callers' comparison with 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that can't be opened reads as an empty string, so callers must check the content before
// they trust a comparison.
std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The report without its "seconds": the game time of a run also counts the frames spent waiting
// for answers of the web worker (the EEA query before the consent dialog), and how many frames
// those take depends on the machine's load, not on drawing.
std::string WithoutSeconds(std::string report) {
    return std::regex_replace(report, std::regex("\n *\"seconds\": [0-9.]+,"), "");
}

TEST(HeadlessRun, TheBotsReportIsTheSameWhetherEveryFrameIsDrawnOrNone) {
    testsupport::TempDir dir;
    const fs::path quiet = dir.path() / "quiet.json", drawn = dir.path() / "drawn.json";
    ASSERT_EQ(
        RunArrow(dir, "quiet", "--autoplay --levels 2 --seed 3 --report '" + quiet.string() + "'"),
        0)
        << Read(dir.path() / "quiet.out");
    ASSERT_EQ(RunArrow(dir, "drawn",
                       "--autoplay --levels 2 --seed 3 --render-every-frame --report '" +
                           drawn.string() + "'"),
              0)
        << Read(dir.path() / "drawn.out");
    const std::string report = Read(quiet);
    EXPECT_NE(report.find("\"levelReached\": 2"), std::string::npos) << report;
    EXPECT_NE(report.find("\"seconds\": "), std::string::npos) << report;
    EXPECT_EQ(WithoutSeconds(report), WithoutSeconds(Read(drawn)));
}

TEST(HeadlessRun, AScreenshotIsStillDrawnWhenOtherFramesAreNot) {
    testsupport::TempDir dir;
    const fs::path shot = dir.path() / "menu.png";
    ASSERT_EQ(RunArrow(dir, "shot", "--frames 30 --screenshot '" + shot.string() + "'"), 0)
        << Read(dir.path() / "shot.out");
    // file_size throws when the file does not exist, so a run that wrote no picture fails here
    // too.
    EXPECT_GT(fs::file_size(shot), 10000U);
}

}  // namespace

// [App][Options] where the program's folders are.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Options.h"

namespace {

namespace fs = std::filesystem;

TEST(Options, ARelativeAssetsFolderIsMadeAbsoluteFromTheWorkingFolder) {
    fs::path here = fs::current_path();
    // The expected paths start from the current folder, so the test holds wherever it is started.
    EXPECT_EQ(app::FindAssetsDir("fresh/assets", nullptr), here / "fresh/assets");
    // Paths compare by their text, so this passes only if "." and "fresh/.." have been removed
    // from the result.
    EXPECT_EQ(app::FindAssetsDir("./fresh/../assets", nullptr), here / "assets");
    EXPECT_EQ(app::FindAssetsDir("/opt/arrow/assets", nullptr), "/opt/arrow/assets");
    setenv("ARROW_ASSETS_DIR", "from/env", 1);
    // An empty name hands the choice to the environment variable, which is resolved against the
    // working folder in the same way.
    EXPECT_EQ(app::FindAssetsDir("", nullptr), here / "from/env");
    // Unset again so that the next line tests the choice without the variable, and later tests in
    // this process don't see it.
    unsetenv("ARROW_ASSETS_DIR");
    EXPECT_TRUE(app::FindAssetsDir("", nullptr).is_absolute());
}

// Parses `args` (after the program's name); returns the exit code ParseOptions asks for.
std::optional<int> Parse(std::vector<std::string> args, app::Options& options) {
    args.insert(args.begin(), "arrow");
    // The pointers lead into the strings of `args`, so nothing may be added to `args` once this
    // list is being filled.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    return app::ParseOptions(static_cast<int>(argv.size()), argv.data(), options);
}

TEST(Options, AnEmptyDataFolderNameIsRefused) {
    app::Options options;
    testing::internal::CaptureStderr();
    // The empty string is an argument of its own here, which differs from leaving the value out. A
    // result of nullopt would fail too.
    EXPECT_EQ(Parse({"--headless", "--data-dir", "", "--frames", "1"}, options), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("--data-dir: the folder name is empty"),
              std::string::npos);
}

TEST(Options, TheLabNeedsAnOutputFolderAndSaneNumbers) {
    const std::vector<std::vector<std::string>> refused = {
        {"--lab", "--players", "3"},                          // no --out
        {"--lab", "--out", "x", "--skill", "1.5"},            // skill is 0 to 1
        {"--lab", "--out", "x", "--players", "0"},            // at least one player
        {"--lab", "--out", "x", "--patience", "0.5"},         // at least one miss
        {"--lab", "--out", "x", "--headless", "--autoplay"},  // the lab runs its own players
    };
    for (const auto& args : refused) {
        // Fresh options for each case, so that values parsed from one refused line can't affect
        // the next.
        app::Options options;
        testing::internal::CaptureStderr();
        auto code = Parse(args, options);
        // Any code but 0 will do; nullopt, which means the program should go on, fails.
        EXPECT_TRUE(code && *code != 0) << testing::PrintToString(args);
        // The text is dropped, but the call is needed: gtest allows only one stderr capture at a
        // time, and the next round starts another.
        testing::internal::GetCapturedStderr();
    }
    app::Options options;
    ASSERT_EQ(Parse({"--lab", "--out", "x", "--players", "4", "--minutes", "2.5"}, options),
              std::nullopt);
    EXPECT_TRUE(options.lab);
    EXPECT_EQ(options.players, 4);
    EXPECT_EQ(options.skill, 0.5F) << "a middling player unless told";
    // 2.5 and 0.5 are exact in binary, so plain equality works without a tolerance.
    EXPECT_EQ(options.minutes, 2.5);
}

}  // namespace

// [App][Options] where the program's folders are.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Options.h"

namespace {

namespace fs = std::filesystem;

TEST(Options, ARelativeAssetsFolderIsMadeAbsoluteFromTheWorkingFolder) {
    fs::path here = fs::current_path();
    EXPECT_EQ(app::FindAssetsDir("fresh/assets", nullptr), here / "fresh/assets");
    EXPECT_EQ(app::FindAssetsDir("./fresh/../assets", nullptr), here / "assets");
    EXPECT_EQ(app::FindAssetsDir("/opt/arrow/assets", nullptr), "/opt/arrow/assets");
    setenv("ARROW_ASSETS_DIR", "from/env", 1);
    EXPECT_EQ(app::FindAssetsDir("", nullptr), here / "from/env");
    unsetenv("ARROW_ASSETS_DIR");
    EXPECT_TRUE(app::FindAssetsDir("", nullptr).is_absolute());
}

TEST(Options, AnEmptyDataFolderNameIsRefused) {
    std::vector<std::string> args = {"arrow", "--headless", "--data-dir", "", "--frames", "1"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    app::Options options;
    testing::internal::CaptureStderr();
    EXPECT_EQ(app::ParseOptions(static_cast<int>(argv.size()), argv.data(), options), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("--data-dir: the folder name is empty"),
              std::string::npos);
}

}  // namespace

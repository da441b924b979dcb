// [App][Options] where the program's folders are.
#include <cstdlib>
#include <filesystem>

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

}  // namespace

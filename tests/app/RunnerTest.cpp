// [App][Runner] one instance a data folder.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/Runner.h"
#include "engine/FolderLock.h"
#include "tests/support/TempDir.h"

namespace {

std::set<std::string> Listing(const std::filesystem::path& folder) {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        out.insert(e.path().filename().string() + ":" +
                   std::to_string(e.is_regular_file() ? e.file_size() : 0));
    return out;
}

// A second instance on one data folder would make the stored record go backwards: it names
// the folder and leaves at once, before it writes anything there.
TEST(RunnerTest, ASecondInstanceOnADataFolderTouchesNothingAndExits) {
    testsupport::TempDir dir;
    auto data = dir.path() / "data";
    std::string error;
    auto held = engine::FolderLock::Acquire(data, error);
    ASSERT_TRUE(held) << error;
    dir.Write("data/fileprefs.json", R"({"format": 1, "values": {"STR_LEVELMAX": {"int": 14}}})");
    auto before = Listing(data);

    app::Options options;
    options.headless = true;
    options.frames = 1;
    options.dataDir = data;
    testing::internal::CaptureStderr();
    EXPECT_EQ(app::Run(options, "arrow"), app::kExitDataFolderInUse);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("the data folder " + data.string() + " is in use"), std::string::npos)
        << err;
    EXPECT_EQ(Listing(data), before);
}

}  // namespace

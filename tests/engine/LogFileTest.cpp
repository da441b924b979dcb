// [Engine][Log] the log file in the data folder.
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/Log.h"
#include "tests/support/TempDir.h"

namespace {

// Opening a FIFO for writing waits for a reader: the start would hang without a word.
TEST(LogFileTest, ALogFileThatIsNotARegularFileIsSkippedWithAMessage) {
    testsupport::TempDir dir;
    auto fifo = dir.path() / "arrow.log";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    engine::Log::Configure(false, fifo);
    engine::Log::Info("still running");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("log: can't write " + fifo.string() + ": not a regular file"),
              std::string::npos)
        << err;

    auto file = dir.path() / "real.log";
    engine::Log::Configure(false, file);
    engine::Log::Info("written");
    engine::Log::Configure(false, {});
    EXPECT_NE(dir.Read("real.log").find("written"), std::string::npos);
}

}  // namespace

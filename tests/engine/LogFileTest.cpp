// [Engine][Log] the log file in the data folder.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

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

// The engine names no game: the log file, the product and its version are the starting program's.
TEST(LogFileTest, TheEngineTakesItsLogFileAndItsNamesFromTheProgramThatStartsIt) {
    {
        testsupport::TestWorld w([](engine::EngineConfig& c) {
            c.logToFile = true;
            c.logFileName = "game.log";
            c.productName = "Quiver";
            c.identifier = "org.example.quiver";
            c.version = "2.5";
        });
        engine::Log::Info("named");
        EXPECT_EQ(w->app().productName(), "Quiver");
        EXPECT_EQ(w->app().identifier(), "org.example.quiver");
        EXPECT_EQ(w->app().version(), "2.5");
        EXPECT_TRUE(std::filesystem::exists(w.dataDir() / "game.log"));
        EXPECT_FALSE(std::filesystem::exists(w.dataDir() / "arrow.log"));
    }
    testsupport::TestWorld unnamed([](engine::EngineConfig& c) {
        engine::EngineConfig fresh;
        fresh.assetsDir = c.assetsDir;
        fresh.dataDir = c.dataDir;
        fresh.logToStderr = false;
        c = fresh;
    });
    engine::Log::Info("nowhere");
    EXPECT_EQ(unnamed->app().productName(), "");
    for (const auto& entry : std::filesystem::directory_iterator(unnamed.dataDir()))
        EXPECT_NE(entry.path().extension(), ".log") << entry.path();
    engine::Log::Configure(false, {});
}

}  // namespace

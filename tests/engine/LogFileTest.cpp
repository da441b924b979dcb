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

// A link in the log's place (planted, or left by a careless operator) would have the game append
// to whatever it names, outside the data folder, and create that file when it does not exist.
TEST(LogFileTest, ALinkInPlaceOfTheLogIsReplacedNeverWrittenThrough) {
    testsupport::TempDir dir;
    dir.Write("outside/precious.txt", "precious");
    std::filesystem::create_directory(dir.path() / "data");
    const auto log = dir.path() / "data" / "arrow.log";
    const auto gone = dir.path() / "outside" / "created.txt";
    for (const auto& target : {dir.path() / "outside" / "precious.txt", gone}) {
        SCOPED_TRACE(target);
        std::filesystem::create_symlink(target, log);
        engine::Log::Configure(false, log);
        engine::Log::Info("a line of the game");
        engine::Log::Configure(false, {});
        EXPECT_FALSE(std::filesystem::is_symlink(log));
        std::string text = dir.Read("data/arrow.log");
        EXPECT_NE(text.find("W Log: " + log.string() + " is a symbolic link to " + target.string() +
                            "; not written through: replaced by a file of its own"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("a line of the game"), std::string::npos) << text;
        std::filesystem::remove(log);
    }
    EXPECT_EQ(dir.Read("outside/precious.txt"), "precious");
    EXPECT_FALSE(std::filesystem::exists(gone));
}

// The older logs are moved by name: a link among them is moved, never written through.
TEST(LogFileTest, TheLogRotatesIntoThreeOlderFilesThroughNoLink) {
    testsupport::TempDir dir;
    dir.Write("outside/precious.txt", "precious");
    std::filesystem::create_directory(dir.path() / "data");
    const auto log = dir.path() / "data" / "arrow.log";
    std::filesystem::create_symlink(dir.path() / "outside" / "precious.txt",
                                    dir.path() / "data" / "arrow.log.1");
    engine::Log::Configure(false, log);
    const std::string line(1000, 'x');
    for (int i = 0; i < 5 * 1100; ++i)
        engine::Log::Info(std::to_string(i) + " " + line);
    engine::Log::Configure(false, {});
    EXPECT_EQ(dir.Read("outside/precious.txt"), "precious");
    for (const char* older : {"arrow.log.1", "arrow.log.2", "arrow.log.3"}) {
        auto file = dir.path() / "data" / older;
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)))
            << older;
        EXPECT_LE(std::filesystem::file_size(file), 1U << 20) << older;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data" / "arrow.log.4"));
    EXPECT_NE(dir.Read("data/arrow.log").find("5499 x"), std::string::npos);
}

// A write per line cost more than the line: info lines wait, warnings and errors go out at once
// with everything before them, and nothing waits past a flush or the timer.
TEST(LogFileTest, InfoLinesWaitForAWarningAFlushOrTheTimer) {
    testsupport::TempDir dir;
    const auto log = dir.path() / "arrow.log";
    engine::Log::Configure(false, log);
    engine::Log::Flush();
    const auto read = [&] { return dir.Read("arrow.log"); };
    engine::Log::Info("first info");
    EXPECT_EQ(read().find("first info"), std::string::npos) << "written one line at a time";
    engine::Log::Warning("a warning");
    EXPECT_NE(read().find("first info"), std::string::npos);
    EXPECT_NE(read().find("a warning"), std::string::npos);

    engine::Log::Info("second info");
    engine::Log::FlushIfDue(3600);
    EXPECT_EQ(read().find("second info"), std::string::npos) << "flushed before it was due";
    engine::Log::FlushIfDue(0);
    EXPECT_NE(read().find("second info"), std::string::npos);

    engine::Log::Info("third info");
    engine::Log::Error("an error");
    EXPECT_NE(read().find("third info"), std::string::npos);
    engine::Log::Info("last info");
    engine::Log::Configure(false, {});
    EXPECT_NE(read().find("last info"), std::string::npos) << "lost when the log closed";
}

}  // namespace

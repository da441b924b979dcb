// Every stored thing survives a kill -9 at any point of its writes: a child process writes the
// values 0, 1, 2, ... and is killed inside a write; the file then loads with the value last
// committed or the one that was being written, never a mix, and the next child carries on from
// there until a thousand values are written. Where the write is the engine's atomic writer, the
// child stops at a known point of it (its test hook) and is killed there, so the test does not
// depend on timing; the event store (SQLite) and a second run of the file writers are killed at a
// random moment.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/render/Texture.h"
#include "game/GameMgr.h"
#include "game/Records.h"
#include "legacy/FileManager.h"
#include "platform/appservices/AnalyticsStore.h"
#include "sdk/tools/FileMgr.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int64_t kWrites = 1000;

// Runs write(first), write(first + 1), ... up to write(kWrites - 1) in a child process that
// reports each value once written, and kills it with SIGKILL at a random point inside a write
// after a random number of them (or just after that write). Returns the last value reported (first
// - 1 when none was).
int64_t WriteUntilKilled(int64_t first, std::mt19937& random,
                         const std::function<void(int64_t)>& write) {
    const int64_t before = std::uniform_int_distribution<int64_t>(1, 60)(random);
    int reports[2], go[2];
    if (::pipe(reports) != 0 || ::pipe(go) != 0) ADD_FAILURE() << "pipe failed";
    pid_t child = ::fork();
    if (child == 0) {
        ::close(reports[0]);
        ::close(go[1]);
        engine::Log::SetEnabled(false);
        auto start = std::chrono::steady_clock::now();
        for (int64_t i = first; i < kWrites; ++i) {
            if (i == first + before) {
                // Tells how long a write takes (as a negative number), then waits to be killed
                // inside the next one.
                int64_t took = -std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    (std::chrono::steady_clock::now() - start) / before)
                                    .count();
                char c = 0;
                if (::write(reports[1], &took, sizeof took) != sizeof took ||
                    ::read(go[0], &c, 1) != 1)
                    ::_exit(3);
            }
            write(i);
            if (::write(reports[1], &i, sizeof i) != sizeof i) ::_exit(3);
            // The kill was late: it finds the writer idle, not a hundred writes on.
            if (i == first + before)
                for (;;)
                    ::pause();
        }
        ::_exit(0);
    }
    ::close(reports[1]);
    ::close(go[0]);
    int64_t reported = first - 1;
    for (int64_t value = 0; ::read(reports[0], &value, sizeof value) == sizeof value;) {
        if (value >= 0) {
            reported = value;
            continue;
        }
        // The wait only picks where the kill lands; nothing depends on how long anything takes.
        // A spin, since a sleep this short lasts as long as the scheduler likes.
        auto until = std::chrono::steady_clock::now() +
                     std::chrono::nanoseconds(
                         std::uniform_int_distribution<int64_t>(0, -value * 3 / 2)(random));
        if (::write(go[1], "g", 1) != 1) ADD_FAILURE() << "the writer is gone";
        while (std::chrono::steady_clock::now() < until) {
        }
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(reports[0]);
    ::close(go[1]);
    return reported;
}

// Kills writers until every value is written. `load` reads the stored value back (or fails the
// test on a mix); it must be the last one reported or the one after it (written, not yet
// reported), and never below what was loaded before. Returns the number of kills.
int KillUntilWritten(const std::function<void(int64_t)>& write,
                     const std::function<int64_t()>& load) {
    std::mt19937 random(std::random_device{}());
    int64_t stored = -1;
    int kills = 0;
    while (stored < kWrites - 1) {
        int64_t reported = WriteUntilKilled(stored + 1, random, write);
        int64_t loaded = load();
        if (::testing::Test::HasFailure()) return kills;
        EXPECT_TRUE(loaded == reported || loaded == reported + 1)
            << "loaded " << loaded << " after " << reported << " was written";
        EXPECT_GE(loaded, stored) << "went back";
        if (::testing::Test::HasFailure()) return kills;
        stored = loaded;
        ++kills;
    }
    return kills;
}

// What the child reports when it stopped at the chosen point.
constexpr int64_t kStopped = INT64_MIN;

// The stop the child makes (a fork of this process: plain statics reach its hook).
struct Stop {
    bool armed = false;
    engine::WriteStage stage{};
    int report = -1;
};
Stop stop;

// Runs write(first), write(first + 1), ... in a child process that reports each value once
// written; inside write(at) the child stops at `stage` of the atomic write and is killed there.
// Returns the last value reported; `stopped` tells whether the child reached that point (a write
// that does not go through the atomic writer never does).
int64_t WriteUntilStopped(int64_t first, int64_t at, engine::WriteStage stage,
                          const std::function<void(int64_t)>& write, bool& stopped) {
    int reports[2];
    if (::pipe(reports) != 0) ADD_FAILURE() << "pipe failed";
    pid_t child = ::fork();
    if (child == 0) {
        ::close(reports[0]);
        engine::Log::SetEnabled(false);
        stop.stage = stage;
        stop.report = reports[1];
        engine::atomicWriteHook = [](engine::WriteStage reached) {
            if (!stop.armed || reached != stop.stage) return;
            if (::write(stop.report, &kStopped, sizeof kStopped) != sizeof kStopped) ::_exit(3);
            for (;;)
                ::pause();
        };
        for (int64_t i = first; i < kWrites; ++i) {
            stop.armed = i == at;
            write(i);
            if (::write(reports[1], &i, sizeof i) != sizeof i) ::_exit(3);
            if (i == at) ::_exit(4);  // written without passing the stop
        }
        ::_exit(0);
    }
    ::close(reports[1]);
    int64_t reported = first - 1;
    stopped = false;
    for (int64_t value = 0; ::read(reports[0], &value, sizeof value) == sizeof value;) {
        if (value != kStopped) {
            reported = value;
            continue;
        }
        stopped = true;
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(reports[0]);
    return reported;
}

const char* StageName(engine::WriteStage stage) {
    switch (stage) {
        case engine::WriteStage::TemporaryCreated:
            return "temporary file created";
        case engine::WriteStage::HalfWritten:
            return "half written";
        case engine::WriteStage::Written:
            return "written, before the rename";
        case engine::WriteStage::Renamed:
            return "renamed, before the folder is flushed";
    }
    return "?";
}

// Kills writers, each at a stage of the atomic write (every stage in turn) after a random number
// of writes, until every value is written. `load` reads the stored value back (or fails the test
// on a mix): before the rename it is the last value reported, after it the one being written.
// The temporary file a kill leaves is the game's own and is removed as stale. Returns the number
// of kills.
int StopUntilWritten(const std::filesystem::path& folder, const std::function<void(int64_t)>& write,
                     const std::function<int64_t()>& load) {
    std::mt19937 random(std::random_device{}());
    int64_t stored = -1;
    int kills = 0;
    while (stored < kWrites - 1) {
        const int64_t at =
            std::min(kWrites - 1, stored + std::uniform_int_distribution<int64_t>(1, 60)(random));
        const engine::WriteStage stage = engine::kWriteStages[kills % 4];
        SCOPED_TRACE(StageName(stage));
        bool stopped = false;
        int64_t reported = WriteUntilStopped(stored + 1, at, stage, write, stopped);
        EXPECT_TRUE(stopped) << "the write of " << at << " never reached this point: written in "
                             << "place, not through the atomic writer?";
        EXPECT_EQ(reported, at - 1);
        int64_t loaded = load();
        if (::testing::Test::HasFailure()) return kills;
        EXPECT_EQ(loaded, stage == engine::WriteStage::Renamed ? at : at - 1);
        EXPECT_EQ(engine::RemoveStaleTemporaryFiles(folder).size(),
                  stage == engine::WriteStage::Renamed ? 0U : 1U);
        if (::testing::Test::HasFailure()) return kills;
        stored = loaded;
        ++kills;
    }
    return kills;
}

// Content that tells its value in every part, long enough to take several writes of the disk.
std::string Filled(int64_t value, size_t bytes) {
    std::string unit = "<v>" + std::to_string(value) + "</v>\n";
    std::string out;
    while (out.size() < bytes)
        out += unit;
    return out;
}

// A kill ends the process, not the machine: what was written stays in the page cache, so a
// folder in memory shows what a disk would, without waiting for the disk five thousand times.
std::filesystem::path MemoryFolder() {
    std::error_code ec;
    return std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : "";
}

class CrashConsistencyTest : public ::testing::Test {
  protected:
    testsupport::TempDir dir_{MemoryFolder()};
};

TEST_F(CrashConsistencyTest, PreferenceStoresKeepAWholeStoreAndTheLevelNeverGoesBack) {
    // The engine's store, saved on demand: a save holds many keys, all of one value.
    auto file = dir_.path() / "playerprefs.json";
    int kills = StopUntilWritten(
        dir_.path(),
        [&file](int64_t i) {
            static engine::PrefStore store(file, false);
            for (int k = 0; k < 20; ++k)
                store.SetInt("k" + std::to_string(k), static_cast<int>(i));
            store.SetString("text", Filled(i, 8192));
            store.SetInt(GameMgr::STR_LEVELMAX, static_cast<int>(i) + 1);
            EXPECT_TRUE(store.Save());
        },
        [&file]() -> int64_t {
            engine::PrefStore store(file, false);
            if (!store.HasKey("k0")) return -1;
            int v = store.GetInt("k0");
            for (int k = 1; k < 20; ++k)
                EXPECT_EQ(store.GetInt("k" + std::to_string(k)), v);
            EXPECT_EQ(store.GetString("text"), Filled(v, 8192));
            EXPECT_EQ(store.GetInt(GameMgr::STR_LEVELMAX), v + 1);
            return v;
        });
    EXPECT_GT(kills, 10);

    // The game's write-through store: every change is a save of its own.
    auto filePrefs = dir_.path() / "fileprefs.json";
    kills = StopUntilWritten(
        dir_.path(),
        [&filePrefs](int64_t i) {
            static engine::PrefStore store(filePrefs, true);
            store.SetInt(GameMgr::STR_LEVELMAX, static_cast<int>(i) + 1);
        },
        [&filePrefs]() -> int64_t {
            return engine::PrefStore(filePrefs, true).GetInt(GameMgr::STR_LEVELMAX, 0) - 1;
        });
    EXPECT_GT(kills, 10);
    std::error_code ec;
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".corrupt", ec));
    EXPECT_FALSE(std::filesystem::exists(filePrefs.string() + ".corrupt", ec));
}

TEST_F(CrashConsistencyTest, TheRecordsOfAResultAreKeptWholeOrNotAtAll) {
    // Each result changes several records and may unlock achievements: one write of the store.
    auto filePrefs = dir_.path() / "fileprefs.json";
    int kills = StopUntilWritten(
        dir_.path(),
        [&filePrefs](int64_t i) {
            static engine::PrefStore store(filePrefs, true);
            static Records records = [] {
                Records r;
                r.Load(store, 1);
                return r;
            }();
            records.OnResult(store, {.kind = ShotKind::Win, .stars = 3}, static_cast<int>(i % 30));
        },
        [&filePrefs]() -> int64_t {
            engine::PrefStore store(filePrefs, true);
            Records r;
            r.Load(store, 1);
            EXPECT_EQ(r.shots(), r.wins());
            EXPECT_EQ(r.perfectWins(), r.wins());
            EXPECT_EQ(r.Has(Achievement::FirstWin), r.wins() >= 1);
            EXPECT_EQ(r.Has(Achievement::Apples50), r.wins() >= 50);
            EXPECT_EQ(r.Has(Achievement::Arrows100), r.shots() >= 100);
            return r.wins() - 1;
        });
    EXPECT_GT(kills, 10);
    std::error_code ec;
    EXPECT_FALSE(std::filesystem::exists(filePrefs.string() + ".corrupt", ec));
}

TEST_F(CrashConsistencyTest, AnalyticsStoreKeepsEveryCommittedEventInOrder) {
    auto file = dir_.path() / "analytics.db";
    int kills = KillUntilWritten(
        [&file](int64_t i) {
            static std::string error;
            static std::unique_ptr<platform::AnalyticsStore> store =
                platform::AnalyticsStore::Open(file, error);
            platform::AnalyticsRecord record;
            record.time = 1.7e9 + static_cast<double>(i);
            record.name = "event";
            record.parameters = "{\"i\":" + std::to_string(i) + "}";
            EXPECT_TRUE(store && store->Append({&record, 1}, 0));
        },
        [&file]() -> int64_t {
            // Opened as the game opens it at start (a kill may have come before the table was).
            std::string error;
            auto store = platform::AnalyticsStore::Open(file, error);
            if (!store) {
                ADD_FAILURE() << error;
                return -1;
            }
            int64_t count = store->Count();
            std::vector<platform::StoredEvent> events = store->Recent(static_cast<size_t>(count));
            for (size_t n = 0; n < events.size(); ++n)
                EXPECT_EQ(events[n].parameters, "{\"i\":" + std::to_string(n) + "}");
            return count - 1;
        });
    EXPECT_GT(kills, 10);
}

// The writers of the data folder's files: the SDK's (the saved self-ads catalogue) and the
// legacy layer's (the cross-promotion catalogue "WL.wat" and its downloaded pictures).
using SaveFn = std::function<void(std::span<const uint8_t>, const std::string&)>;

SaveFn SdkSave() {
    return [](std::span<const uint8_t> bytes, const std::string& path) {
        VelSDK::Tools::FileMgr().SaveFile(bytes, path);
    };
}

SaveFn LegacySave() {
    return [](std::span<const uint8_t> bytes, const std::string& path) {
        FileManager::SaveNativeFile(bytes, path);
    };
}

std::optional<std::vector<uint8_t>> ReadBack(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    return VelSDK::Tools::FileMgr().ReadFile(path);
}

TEST_F(CrashConsistencyTest, CataloguesAreOldOrNewNeverAMix) {
    // Text several pages long.
    const std::pair<const char*, SaveFn> files[] = {{"RemoteSelfAdsXMLData", SdkSave()},
                                                    {"WL.wat", LegacySave()}};
    for (const auto& file : files) {
        const char* name = file.first;  // not a structured binding: lambdas capture it
        const SaveFn& save = file.second;
        std::string path = (dir_.path() / name).string();
        int kills = KillUntilWritten(
            [&](int64_t i) {
                std::string text = Filled(i, 16384);
                save({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, path);
            },
            [&]() -> int64_t {
                auto bytes = ReadBack(path);
                if (!bytes) return -1;
                std::string text(bytes->begin(), bytes->end());
                int64_t v = std::stoll(text.substr(3));
                EXPECT_EQ(text, Filled(v, 16384)) << name;
                return v;
            });
        EXPECT_GT(kills, 10) << name;
    }
}

// The same writers stopped at every point of their writes in turn: a writer that wrote in place
// would be caught every time, not only when a random kill happened to land inside its write.
TEST_F(CrashConsistencyTest, CataloguesAndPicturesAreOldOrNewWhereverTheirWriteStops) {
    const std::pair<const char*, SaveFn> files[] = {{"RemoteSelfAdsXMLData", SdkSave()},
                                                    {"WL.wat", LegacySave()},
                                                    {"selfads_icon.png", SdkSave()},
                                                    {"wl_picture.png", LegacySave()}};
    for (const auto& file : files) {
        const char* name = file.first;  // not a structured binding: lambdas capture it
        const SaveFn& save = file.second;
        SCOPED_TRACE(name);
        std::string path = (dir_.path() / name).string();
        int kills = StopUntilWritten(
            dir_.path(),
            [&](int64_t i) {
                std::string text = Filled(i, 16384);
                save({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, path);
            },
            [&]() -> int64_t {
                auto bytes = ReadBack(path);
                if (!bytes) return -1;
                std::string text(bytes->begin(), bytes->end());
                int64_t v = std::stoll(text.substr(3));
                EXPECT_EQ(text, Filled(v, 16384));
                return v;
            });
        EXPECT_GT(kills, 10);
    }
}

TEST_F(CrashConsistencyTest, DownloadedPicturesDecodeAsTheOldOrTheNewPicture) {
    auto colour = [](int64_t i) {
        return engine::Color32{static_cast<uint8_t>(i & 0xFF), static_cast<uint8_t>(i >> 8), 7,
                               255};
    };
    const std::pair<const char*, SaveFn> files[] = {{"selfads_icon.png", SdkSave()},
                                                    {"wl_picture.png", LegacySave()}};
    for (const auto& file : files) {
        const char* name = file.first;  // not a structured binding: lambdas capture it
        const SaveFn& save = file.second;
        std::string path = (dir_.path() / name).string();
        int kills = KillUntilWritten(
            [&](int64_t i) {
                engine::Texture picture(64, 64);
                picture.Fill(colour(i));
                save(picture.EncodeToPNG(), path);
            },
            [&]() -> int64_t {
                auto bytes = ReadBack(path);
                if (!bytes) return -1;
                std::string error;
                auto picture = engine::Texture::FromBytes(*bytes, &error);
                if (!picture) {
                    ADD_FAILURE() << name << " does not decode: " << error;
                    return -1;
                }
                engine::Color32 c = picture->GetPixel(0, 0);
                EXPECT_EQ(picture->GetPixel(63, 63), c) << name;
                return c.r + (int64_t{c.g} << 8);
            });
        EXPECT_GT(kills, 10) << name;
    }
}

}  // namespace

// The analytics client's local store: one SQLite database ("analytics.db" in the data folder)
// with a row per event: time, session id, name, parameters as JSON, and whether it was
// uploaded. Written in WAL mode with synchronous=NORMAL, so a commit never waits for the disk
// and a crash keeps every committed event. The WAL is folded into the database when the store
// opens and closes (a checkpoint waits for the disk, so none runs per frame). One writer (the
// game); readers may open it at the same time (arrow --events).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// One event as it goes into the store.
struct AnalyticsRecord {
    double time = 0;        // wall-clock seconds since 1970
    int64_t sessionId = 0;  // seconds since 1970 at the start of the session
    std::string name;
    std::string parameters = "{}";  // JSON object: parameter name -> value
};

// One event as read back.
struct StoredEvent : AnalyticsRecord {
    int64_t id = 0;  // increasing in the order stored
    bool sent = false;
};

class AnalyticsStore {
  public:
    // The store's file in the data folder.
    static constexpr const char* kFileName = "analytics.db";

    // Opens (creating unless `readOnly`) the database; null with `error` set on failure. For
    // writing, the database and its side files are never opened through a symlink: a link in
    // their place is removed (logged) and the store made anew.
    static std::unique_ptr<AnalyticsStore> Open(const std::filesystem::path& file,
                                                std::string& error, bool readOnly = false);
    ~AnalyticsStore();
    AnalyticsStore(const AnalyticsStore&) = delete;
    AnalyticsStore& operator=(const AnalyticsStore&) = delete;

    // Appends the events and, when `maxEvents` > 0, deletes the oldest beyond that many, all in
    // one transaction. False (and lastError) when nothing was written.
    bool Append(std::span<const AnalyticsRecord> events, int64_t maxEvents);
    // The newest `count` events, oldest of them first.
    std::vector<StoredEvent> Recent(size_t count) const;
    // Up to `count` events not yet uploaded, oldest first.
    std::vector<StoredEvent> Unsent(size_t count) const;
    bool MarkSent(std::span<const int64_t> ids);
    int64_t Count() const;

    // Write transactions committed through this connection.
    uint64_t commits() const { return commits_; }
    const std::string& lastError() const { return lastError_; }
    const std::filesystem::path& file() const { return file_; }
    // Caps the database at `pages` pages: past them writes fail as on a full disk (for tests).
    void SetMaxPageCount(int64_t pages);

  private:
    struct Key {
        explicit Key() = default;
    };

  public:
    struct DatabaseCloser {
        void operator()(sqlite3* db) const;
    };
    using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
    // Use Open.
    AnalyticsStore(Key, Database db, std::filesystem::path file);

  private:
    struct StatementDeleter {
        void operator()(sqlite3_stmt* s) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

    bool Exec(const char* sql);
    Statement Prepare(const char* sql) const;
    std::vector<StoredEvent> Query(const char* sql, size_t count) const;
    bool Fail(const char* what);
    // Ends an open transaction, keeping lastError as the error that made it fail.
    void RollBack();
    // Numbers the events from 1 again when their ids near the end of the range.
    bool Renumber();
    static int OnCommit(void* self);
    static int OnWalCommit(void* self, sqlite3* db, const char* name, int pages);
    void Checkpoint();

    static constexpr int kWalCheckpointPages = 4096;  // about 16 MiB of WAL
    static constexpr int64_t kRenumberAbove = int64_t{1} << 62;

    // Statements are finalised before the connection closes (members go in reverse order).
    Database db_;
    std::filesystem::path file_;
    Statement insert_;
    Statement prune_;
    Statement markSent_;
    uint64_t commits_ = 0;
    mutable std::string lastError_;
};

}  // namespace platform

/*
 * Keeps analytics events in one SQLite table, written and read through prepared statements and
 * short transactions. Opening for writing sets up the WAL, the table and three long-lived
 * statements, renumbers the ids if they have grown too large, and only then installs the commit
 * hooks. Append and MarkSent each put their whole batch in one transaction and roll it back on an
 * error, while the reads go through a statement made for the call. Failures come back as false,
 * null or an empty result, with the reason usually left in lastError_.
 */
#include "platform/appservices/AnalyticsStore.h"

#include <sqlite3.h>

#include "engine/Files.h"
#include "engine/Log.h"

namespace platform {

namespace {
const engine::OwnedFileName kOwnedFile{AnalyticsStore::kFileName};
}  // namespace

void AnalyticsStore::StatementDeleter::operator()(sqlite3_stmt* s) const {
    sqlite3_finalize(s);
}

// sqlite3_close refuses with SQLITE_BUSY and leaves the connection open while a statement on it
// still exists, so every Statement has to be destroyed first.
void AnalyticsStore::DatabaseCloser::operator()(sqlite3* db) const {
    sqlite3_close(db);
}

std::unique_ptr<AnalyticsStore> AnalyticsStore::Open(const std::filesystem::path& file,
                                                     std::string& error, bool readOnly) {
    sqlite3* raw = nullptr;
    int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!readOnly) {
        // SQLite's own no-follow flag covers the database only: its journal and WAL files are
        // opened by name beside it.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            std::filesystem::path side = file;
            side += suffix;
            engine::RemoveSymlinkInPlaceOf(side, "Analytics");
        }
        flags |= SQLITE_OPEN_NOFOLLOW;
    }
    int rc = sqlite3_open_v2(file.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    // Taken over before the result is checked: SQLite usually hands back a handle even when
    // opening fails, and that handle holds the error text and still has to be closed.
    Database db(raw);
    if (rc != SQLITE_OK) {
        error =
            "can't open " + file.string() + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
        return nullptr;
    }
    // A reader waits briefly for the writer's commit instead of failing at once.
    sqlite3_busy_timeout(db.get(), 100);
    // From here the store owns the connection, so the early returns below close it through the
    // destructor.
    auto store = std::make_unique<AnalyticsStore>(Key(), std::move(db), file);
    if (!readOnly) {
        // Commits only append to the WAL; the checkpoint, which waits for the disk, runs when
        // the store opens and closes (and past kWalCheckpointPages), not in a frame.
        bool ok = store->Exec("PRAGMA journal_mode=WAL") &&
                  store->Exec("PRAGMA synchronous=NORMAL") &&
                  store->Exec("PRAGMA wal_autocheckpoint=0") &&
                  store->Exec(
                      "CREATE TABLE IF NOT EXISTS events("
                      " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                      " time REAL NOT NULL,"
                      " session_id INTEGER NOT NULL,"
                      " name TEXT NOT NULL,"
                      " parameters TEXT NOT NULL DEFAULT '{}',"
                      " sent INTEGER NOT NULL DEFAULT 0)");
        if (ok) {
            store->insert_ = store->Prepare(
                "INSERT INTO events(time, session_id, name, parameters) VALUES(?, ?, ?, ?)");
            // Ids only grow and only the oldest are deleted, so the newest n are id > max - n.
            store->prune_ =
                store->Prepare("DELETE FROM events WHERE id <= (SELECT MAX(id) FROM events) - ?");
            store->markSent_ = store->Prepare("UPDATE events SET sent = 1 WHERE id = ?");
            // A read-only store skips this block and keeps these statements null, which is how
            // Append, MarkSent and the destructor recognise it.
            ok = store->insert_ && store->prune_ && store->markSent_;
        }
        if (!ok || !store->Renumber()) {
            error = "can't set up " + file.string() + ": " + store->lastError_;
            return nullptr;
        }
        sqlite3_commit_hook(store->db_.get(), &AnalyticsStore::OnCommit, store.get());
        sqlite3_wal_hook(store->db_.get(), &AnalyticsStore::OnWalCommit, store.get());
        store->Checkpoint();
    }
    return store;
}

AnalyticsStore::AnalyticsStore(Key, Database db, std::filesystem::path file)
    : db_(std::move(db)), file_(std::move(file)) {}

AnalyticsStore::~AnalyticsStore() {
    if (!db_) return;
    sqlite3_commit_hook(db_.get(), nullptr, nullptr);
    sqlite3_wal_hook(db_.get(), nullptr, nullptr);
    if (insert_) Checkpoint();
}

void AnalyticsStore::Checkpoint() {
    // PASSIVE copies what it can without waiting for readers or writers. Pages it can't copy yet
    // stay in the WAL for a later checkpoint, so the result is not needed.
    sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

// SQLite calls this after a commit, with the lock released and `pages` as the WAL's total length.
// At 4095 pages nothing happens; the commit that brings it to 4096 also pays for the checkpoint.
int AnalyticsStore::OnWalCommit(void* self, sqlite3*, const char*, int pages) {
    // A safety net for a long session: the WAL is not left to grow without bound.
    if (pages >= kWalCheckpointPages) static_cast<AnalyticsStore*>(self)->Checkpoint();
    return SQLITE_OK;
}

int AnalyticsStore::OnCommit(void* self) {
    ++static_cast<AnalyticsStore*>(self)->commits_;
    // Zero lets the commit go on; any other value would turn it into a rollback.
    return 0;
}

// Reads the connection's latest error, so call it before another SQLite call replaces that error.
bool AnalyticsStore::Fail(const char* what) {
    lastError_ = std::string(what) + ": " + sqlite3_errmsg(db_.get());
    return false;
}

void AnalyticsStore::RollBack() {
    // SQLite ends the transaction itself on some errors (a full disk among them); a ROLLBACK
    // then would only replace the real error with "no transaction is active".
    if (sqlite3_get_autocommit(db_.get())) return;
    std::string error = lastError_;
    Exec("ROLLBACK");
    lastError_ = std::move(error);
}

void AnalyticsStore::SetMaxPageCount(int64_t pages) {
    std::string sql = "PRAGMA max_page_count=" + std::to_string(pages);
    Exec(sql.c_str());
}

// On an empty table MAX(id) is NULL, which reads as 0, so nothing is done. Otherwise the rows pass
// through a temporary table in one transaction: ids 2^62+1 and 2^62+5 become 1 and 2. The
// sqlite_sequence row has to go too, or AUTOINCREMENT would carry on from the old top id.
bool AnalyticsStore::Renumber() {
    Statement top = Prepare("SELECT MAX(id), COUNT(*) FROM events");
    if (!top || sqlite3_step(top.get()) != SQLITE_ROW) return false;
    const int64_t maxId = sqlite3_column_int64(top.get(), 0);
    const int64_t count = sqlite3_column_int64(top.get(), 1);
    // Ends the read before the transaction rewrites the same table.
    top.reset();
    if (maxId <= kRenumberAbove) return true;
    // Ids only grow: near the end of their range every insert would fail for ever. The stored
    // events keep their order under new ids from 1.
    bool ok = Exec("BEGIN IMMEDIATE") &&
              Exec(
                  "CREATE TEMP TABLE renumbered AS SELECT time, session_id, name, parameters, "
                  "sent FROM events ORDER BY id") &&
              Exec("DELETE FROM events") &&
              Exec("DELETE FROM sqlite_sequence WHERE name = 'events'") &&
              Exec(
                  "INSERT INTO events(time, session_id, name, parameters, sent) SELECT time, "
                  "session_id, name, parameters, sent FROM renumbered ORDER BY rowid") &&
              Exec("DROP TABLE temp.renumbered") && Exec("COMMIT");
    if (!ok) {
        RollBack();
        return false;
    }
    engine::Log::Warning("Analytics: event ids reached " + std::to_string(maxId) + "; the " +
                         std::to_string(count) + " stored events were numbered again from 1");
    return true;
}

bool AnalyticsStore::Exec(const char* sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        lastError_ = std::string(sql) + ": " + (message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        return false;
    }
    return true;
}

AnalyticsStore::Statement AnalyticsStore::Prepare(const char* sql) const {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql, -1, &s, nullptr) != SQLITE_OK) {
        lastError_ = std::string(sql) + ": " + sqlite3_errmsg(db_.get());
        return nullptr;
    }
    return Statement(s);
}

bool AnalyticsStore::Append(std::span<const AnalyticsRecord> events, int64_t maxEvents) {
    if (!insert_) {
        lastError_ = "the store is read-only";
        return false;
    }
    if (events.empty()) return true;
    // IMMEDIATE takes the write lock at once, so a competing writer shows up here and not halfway
    // through the batch.
    if (!Exec("BEGIN IMMEDIATE")) return false;
    for (const AnalyticsRecord& e : events) {
        sqlite3_stmt* s = insert_.get();
        // A statement that has been stepped accepts no new bindings until it is reset.
        sqlite3_reset(s);
        sqlite3_bind_double(s, 1, e.time);
        sqlite3_bind_int64(s, 2, e.sessionId);
        // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text. That holds
        // because `events` outlives the step and each later insert binds all four values again.
        sqlite3_bind_text(s, 3, e.name.data(), static_cast<int>(e.name.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 4, e.parameters.data(), static_cast<int>(e.parameters.size()),
                          SQLITE_STATIC);
        if (sqlite3_step(s) != SQLITE_DONE) {
            Fail("insert");
            sqlite3_reset(s);
            RollBack();
            return false;
        }
    }
    sqlite3_reset(insert_.get());
    // With ids up to 10003 and maxEvents 10000, ids 1 to 3 are deleted, whether sent or not. Zero
    // or less keeps everything.
    if (maxEvents > 0) {
        sqlite3_stmt* s = prune_.get();
        sqlite3_reset(s);
        sqlite3_bind_int64(s, 1, maxEvents);
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) {
            Fail("prune");
            RollBack();
            return false;
        }
    }
    if (!Exec("COMMIT")) {
        // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail.
        RollBack();
        return false;
    }
    return true;
}

// `sql` must have one placeholder, the row limit, and select id, time, session_id, name,
// parameters and sent in that order. If a step fails, the rows read so far are returned.
std::vector<StoredEvent> AnalyticsStore::Query(const char* sql, size_t count) const {
    std::vector<StoredEvent> out;
    Statement s = Prepare(sql);
    if (!s) return out;
    sqlite3_bind_int64(s.get(), 1, static_cast<sqlite3_int64>(count));
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
        StoredEvent e;
        e.id = sqlite3_column_int64(s.get(), 0);
        e.time = sqlite3_column_double(s.get(), 1);
        e.sessionId = sqlite3_column_int64(s.get(), 2);
        auto text = [&](int col) {
            // SQLite's text pointer is valid only until the next step, so the text is copied.
            const unsigned char* t = sqlite3_column_text(s.get(), col);
            return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
        };
        e.name = text(3);
        e.parameters = text(4);
        e.sent = sqlite3_column_int(s.get(), 5) != 0;
        out.push_back(std::move(e));
    }
    return out;
}

// The inner query picks the newest rows and the outer one restores their order: from ids 1 to 5
// with count 2 it picks 5, 4 and returns 4, 5.
std::vector<StoredEvent> AnalyticsStore::Recent(size_t count) const {
    return Query(
        "SELECT * FROM (SELECT id, time, session_id, name, parameters, sent FROM events "
        "ORDER BY id DESC LIMIT ?) ORDER BY id",
        count);
}

// Reading doesn't claim the rows: the same events come back until MarkSent commits.
std::vector<StoredEvent> AnalyticsStore::Unsent(size_t count) const {
    return Query(
        "SELECT id, time, session_id, name, parameters, sent FROM events WHERE sent = 0 "
        "ORDER BY id LIMIT ?",
        count);
}

// All ids are marked or none. An id already pruned matches no row, which is not an error.
bool AnalyticsStore::MarkSent(std::span<const int64_t> ids) {
    if (!markSent_) {
        lastError_ = "the store is read-only";
        return false;
    }
    if (ids.empty()) return true;
    if (!Exec("BEGIN IMMEDIATE")) return false;
    for (int64_t id : ids) {
        sqlite3_stmt* s = markSent_.get();
        sqlite3_reset(s);
        sqlite3_bind_int64(s, 1, id);
        if (sqlite3_step(s) != SQLITE_DONE) {
            Fail("mark sent");
            sqlite3_reset(s);
            RollBack();
            return false;
        }
    }
    sqlite3_reset(markSent_.get());
    if (Exec("COMMIT")) return true;
    RollBack();
    return false;
}

// Zero means either an empty table or a failed query.
int64_t AnalyticsStore::Count() const {
    Statement s = Prepare("SELECT COUNT(*) FROM events");
    if (!s || sqlite3_step(s.get()) != SQLITE_ROW) return 0;
    return sqlite3_column_int64(s.get(), 0);
}

}  // namespace platform

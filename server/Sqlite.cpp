/*
 * Runs SQL on a SQLite file behind the Database and Connection interfaces. The database object
 * holds only the path and the dialect; each connect() opens a separate handle with its own
 * settings and statement cache. A query passes through run(), which fetches or compiles the
 * statement, binds the values, steps through the rows and returns them as optional text. Failures
 * while running leave as exceptions, with lock conflicts kept apart from other errors.
 */
#include <sqlite3.h>

#include <filesystem>
#include <map>

#include "server/Sql.h"

namespace server {

namespace {

// BEGIN IMMEDIATE takes the write lock at the start: a transaction that read first and wrote later
// could be refused midway because another connection had written in between.
const Dialect kDialect{
    R"(CREATE TABLE IF NOT EXISTS players (id TEXT PRIMARY KEY, name TEXT NOT NULL, token_hash TEXT NOT NULL UNIQUE,
                                          created INTEGER NOT NULL);
       CREATE TABLE IF NOT EXISTS records (id TEXT PRIMARY KEY, player TEXT NOT NULL, board TEXT NOT NULL,
                                          score INTEGER NOT NULL, at INTEGER NOT NULL);
       CREATE TABLE IF NOT EXISTS entries (board TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL,
                                          neg INTEGER NOT NULL, reached INTEGER NOT NULL, PRIMARY KEY (board, player));
       CREATE INDEX IF NOT EXISTS entries_order ON entries (board, neg, reached, player);
       CREATE TABLE IF NOT EXISTS score_counts (board TEXT NOT NULL, score INTEGER NOT NULL, n INTEGER NOT NULL,
                                          PRIMARY KEY (board, score));
       CREATE TABLE IF NOT EXISTS achievements (player TEXT NOT NULL, id TEXT NOT NULL, percent REAL NOT NULL,
                                          PRIMARY KEY (player, id)))",
    "BEGIN IMMEDIATE", "", "max", true};

class SqliteConnection : public Connection {
public:
    explicit SqliteConnection(const std::string& file) {
        // NOMUTEX leaves out SQLite's own locking of the handle, so two threads must not use one
        // connection at the same time.
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // A failed open usually still yields a handle, which holds the message and must be
            // closed; the text is copied before that.
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw Broken("cannot open " + file + ": " + why);
        }
        sqlite3_busy_timeout(db_, 5000);
        // WAL: readers never wait for the writer. synchronous=FULL: a commit reaches the disk before the
        // answer, so a score answered 200 outlives a power cut, not only a killed process.
        run("PRAGMA journal_mode=WAL", {});
        run("PRAGMA synchronous=FULL", {});
        // Reads map the file rather than copy it page by page into each connection's own cache.
        run("PRAGMA mmap_size=1073741824", {});
    }
    ~SqliteConnection() override {
        // sqlite3_close refuses a handle that still has unfinalized statements, so these go first.
        for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
        sqlite3_close(db_);
    }

    Result run(const std::string& sql, const std::vector<Value>& params) override {
        sqlite3_stmt* s = prepared(sql);
        // Runs on return and on throw alike: a cached statement left mid-step would hold its read
        // lock and reject new bindings.
        struct Reset {
            sqlite3_stmt* s;
            ~Reset() {
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
        } reset{s};
        for (size_t i = 0; i < params.size(); ++i) {
            // SQLite numbers parameters from 1, so params[0] binds to the first.
            const int at = int(i) + 1;
            if (const auto* n = std::get_if<int64_t>(&params[i])) {
                sqlite3_bind_int64(s, at, *n);
            } else if (const auto* d = std::get_if<double>(&params[i])) {
                sqlite3_bind_double(s, at, *d);
            } else {
                const std::string& text = std::get<std::string>(params[i]);
                sqlite3_bind_text(s, at, text.data(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        Result result;
        for (;;) {
            const int rc = sqlite3_step(s);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) fail(rc);
            Row row;
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                // Numbers come back as text too: a score of 42 is read as "42". The byte count is
                // asked for after this conversion, so it measures the text; SQL NULL gives a null
                // pointer.
                const unsigned char* text = sqlite3_column_text(s, c);
                if (text)
                    row.emplace_back(std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(s, c))));
                else
                    row.emplace_back(std::nullopt);
            }
            result.rows.push_back(std::move(row));
        }
        // A SELECT does not reset this count, so it means something only after an INSERT, UPDATE
        // or DELETE.
        result.changed = sqlite3_changes(db_);
        return result;
    }

private:
    // Statements are cached by their exact text until the connection closes. Only the first
    // statement in a text is compiled.
    sqlite3_stmt* prepared(const std::string& sql) {
        if (auto it = statements_.find(sql); it != statements_.end()) return it->second;
        sqlite3_stmt* s = nullptr;
        if (const int rc = sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &s, nullptr); rc != SQLITE_OK)
            fail(rc);
        statements_[sql] = s;
        return s;
    }

    [[noreturn]] void fail(int rc) {
        const std::string why = sqlite3_errmsg(db_);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) throw Retry(why);
        throw std::runtime_error("sqlite: " + why);
    }

    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*> statements_;
};

class SqliteDatabase : public Database {
public:
    explicit SqliteDatabase(std::string file) : file_(std::move(file)) {}
    std::unique_ptr<Connection> connect() override { return std::make_unique<SqliteConnection>(file_); }
    const Dialect& dialect() const override { return kDialect; }

private:
    std::string file_;
};

}  // namespace

std::unique_ptr<Database> sqliteDatabase(const std::string& file) {
    return std::make_unique<SqliteDatabase>(file);
}

}  // namespace server

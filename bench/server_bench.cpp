// The games service under load on loopback, on SQLite and on PostgreSQL, each against its own database
// measured in the same run.
// Usage: octo_server_bench SERVER POSTGRES_SCRIPT DIR [SECONDS]   (OCTO_BENCH_KEEP=1 keeps DIR's SQLite file)
//
// "stored": records submitted over HTTP by 8 clients at once (each a classic game of the automatic
// player with an id of its own), every one replayed and stored in its transaction, per second; against
// "raw": single-row INSERTs, each its own commit, from 8 connections to the same database with the
// same durability (target: stored at least half of raw). "boards": a board of 1 000 000 entries
// read by 200 clients at once, each asking for the top 100 or the 5 around a random player in turn,
// the next as soon as the last is answered; p50 and p99 of each (target p99 <= 20 ms). Each phase runs SECONDS (default 4). PostgreSQL runs in
// a cluster of the bench's own in DIR.
#include <httplib.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>
#include <vector>

#include "tests/server/Games.h"

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
// Both sides of the stored-to-raw ratio use this count, so they put the same number of concurrent
// writers on the database.
constexpr int kWriters = 8;
constexpr int kReaders = 200;
// The number of rows filled in and the upper end of the random player numbers the readers ask for,
// so each player asked for is one that was filled in.
constexpr int kEntries = 1000000;
// May be fractional. It is set from the command line before any thread starts and only read after
// that.
double seconds = 4;

// The server, as a child on a free port.
struct Server {
    pid_t pid = -1;
    // Stays 0 when the pipe or the fork fails or the first line holds no address; main takes 0 as
    // "did not start".
    int port = 0;
    Server(const std::string& binary, const std::string& db) {
        int out[2];
        if (::pipe(out) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], 1);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);  // one line a request: not wanted here
            ::close(out[0]);
            ::execl(binary.c_str(), binary.c_str(), "--port", "0", "--db", db.c_str(), "--rate", "1000000",
                    "--threads", "256", nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        // Waits for the server's first line. With the parent's write end closed, a child that
        // exits early gives end of file, which leaves the line empty instead of blocking here for
        // good.
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        const std::string at = "127.0.0.1:";
        if (const size_t p = line.find(at); p != std::string::npos) port = std::atoi(line.c_str() + p + at.size());
    }
    ~Server() {
        // The guard matters: kill with -1 would signal every process this user may signal. Waiting
        // afterwards means the server has ended before the database under it is stopped or
        // removed.
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// Runs `work(thread)` on `threads` threads for `seconds`; the calls made.
long during(int threads, const std::function<void(int, const std::atomic<bool>&, long&)>& work) {
    std::atomic<bool> stop{false};
    // One counter a thread, sized before the threads start so that the references stay valid. They
    // need no lock, as they are summed only after the joins.
    std::vector<long> counts(size_t(threads), 0);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back([&, t] { work(t, stop, counts[size_t(t)]); });
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // The flag interrupts nothing: each thread finishes the call it is in, so a phase runs
    // somewhat longer than `seconds`. The rates are therefore divided by measured time.
    stop = true;
    for (auto& t : pool) t.join();
    long total = 0;
    for (long c : counts) total += c;
    return total;
}

// The game is played once and shared by both databases. Players are registered one for each writer
// before the clock starts, so only submissions are timed.
double storedPerSecond(int port) {
    static const rules::Record game = servertest::playedRecord(3, 60);
    std::vector<std::string> tokens;
    httplib::Client admin("127.0.0.1", port);
    for (int i = 0; i < kWriters; ++i) {
        auto r = admin.Post("/v1/players", Json{{"name", "W" + std::to_string(i)}}.dump(), "application/json");
        tokens.push_back(Json::parse(r->body)["token"]);
    }
    std::atomic<long> failed{0};
    const auto from = Clock::now();
    const long n = during(kWriters, [&](int t, const std::atomic<bool>& stop, long& count) {
        httplib::Client http("127.0.0.1", port);
        // Turns off Nagle's algorithm, so that a small packet is not held back for an
        // acknowledgement and counted as server time.
        http.set_tcp_nodelay(true);
        const httplib::Headers auth = {{"Authorization", "Bearer " + tokens[size_t(t)]}};
        while (!stop) {
            rules::Record r = game;
            r.id = rules::newId();
            auto a = http.Post("/v1/scores", auth, r.text(), "text/plain");
            if (a && a->status == 200)
                ++count;
            else
                ++failed;
        }
    });
    // Covers the calls still in flight at the stop, which are counted too: 8200 answers in 4.1 s
    // give 2000 a second.
    const double elapsed = std::chrono::duration<double>(Clock::now() - from).count();
    if (failed) std::printf("  (%ld submissions failed)\n", failed.load());
    return double(n) / elapsed;
}

// One database connection of the bench's own for the raw inserts and the board's fill.
struct Sql {
    // Connections are deleted through unique_ptr<Sql>, so the destructor has to be virtual for
    // them to be closed.
    virtual ~Sql() = default;
    virtual void exec(const std::string& sql) = 0;
    virtual void insert(const std::string& id, long n) = 0;  // one row, its own commit
};

struct SqliteSql : Sql {
    sqlite3* db = nullptr;
    // Prepared by the first insert, since bench_raw does not exist yet when the connection that
    // creates it opens.
    sqlite3_stmt* s = nullptr;
    explicit SqliteSql(const std::string& file) {
        sqlite3_open(file.c_str(), &db);
        // SQLite lets one writer in at a time; the others wait up to 5000 ms for the lock before
        // they get SQLITE_BUSY.
        sqlite3_busy_timeout(db, 5000);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=FULL");
    }
    ~SqliteSql() override {
        // The statement goes first, because sqlite3_close refuses to close a connection that still
        // has one. Finalizing null does nothing.
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
    void exec(const std::string& sql) override {
        char* why = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &why) != SQLITE_OK) {
            std::fprintf(stderr, "sqlite: %s\n", why ? why : "?");
            sqlite3_free(why);
        }
    }
    void insert(const std::string& id, long n) override {
        if (!s) sqlite3_prepare_v2(db, "INSERT INTO bench_raw (id, n) VALUES (?, ?)", -1, &s, nullptr);
        sqlite3_bind_text(s, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(s, 2, n);
        // No transaction is open, so each step commits its own row. A wait that outlasts the busy
        // timeout is tried again.
        while (sqlite3_step(s) == SQLITE_BUSY) {
        }
        // A statement has to be reset before new values can be bound to it.
        sqlite3_reset(s);
    }
};

struct PostgresSql : Sql {
    PGconn* c;
    explicit PostgresSql(const std::string& url) : c(PQconnectdb(url.c_str())) {}
    ~PostgresSql() override { PQfinish(c); }
    void exec(const std::string& sql) override {
        PGresult* r = PQexec(c, sql.c_str());
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
            std::fprintf(stderr, "PostgreSQL: %s\n", PQerrorMessage(c));
        PQclear(r);
    }
    void insert(const std::string& id, long n) override {
        // A named local, because the array below only points at its characters, which must last
        // until the call returns.
        const std::string number = std::to_string(n);
        const char* values[] = {id.c_str(), number.c_str()};
        PQclear(PQexecParams(c, "INSERT INTO bench_raw (id, n) VALUES ($1, $2)", 2, nullptr, values, nullptr,
                             nullptr, 0));
    }
};

double rawPerSecond(const std::function<std::unique_ptr<Sql>()>& connect) {
    // This connection is a temporary: it is closed again before the writers start. The table must
    // not exist yet, so this runs once for each database.
    connect()->exec("CREATE TABLE bench_raw (id TEXT PRIMARY KEY, n BIGINT NOT NULL)");
    const auto from = Clock::now();
    const long n = during(kWriters, [&](int t, const std::atomic<bool>& stop, long& count) {
        // Called from all writers at once, so `connect` must return a new connection each time.
        // The thread number keeps the keys apart: the fifth row of thread 3 is "3-4".
        std::unique_ptr<Sql> sql = connect();
        while (!stop) sql->insert(std::to_string(t) + "-" + std::to_string(count), count), ++count;
    });
    return double(n) / std::chrono::duration<double>(Clock::now() - from).count();
}

struct Latency {
    double p50 = 0, p99 = 0;
};
// Sorts the caller's vector in place. Of 200 samples it takes those at index 100 and 198; no
// samples give zeros.
Latency percentiles(std::vector<double>& ms) {
    if (ms.empty()) return {};
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)]};
}

void boards(int port, const char* label) {
    std::mutex mutex;
    std::vector<double> top, around;
    long failed = 0;
    during(kReaders, [&](int t, const std::atomic<bool>& stop, long& count) {
        httplib::Client http("127.0.0.1", port);
        http.set_read_timeout(10);
        http.set_tcp_nodelay(true);
        // Seeded with the thread number, so each client asks for its own sequence of players,
        // repeated from run to run.
        std::mt19937 random{uint32_t(t)};
        // Kept by each thread and merged under the lock after its loop, so that no client waits
        // for another between requests.
        std::vector<double> mineTop, mineAround;
        long mineFailed = 0;
        char path[96];
        while (!stop) {
            const bool isTop = count % 2 == 0;
            // The id is padded exactly as `fill` writes it: player 255 is "p_", thirty zeros and
            // "ff".
            if (isTop)
                std::snprintf(path, sizeof path, "/v1/boards/classic?limit=100");
            else
                std::snprintf(path, sizeof path, "/v1/boards/classic/around/p_%032x?count=5",
                              unsigned(std::uniform_int_distribution<int>(1, kEntries)(random)));
            const auto from = Clock::now();
            auto r = http.Get(path);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - from).count();
            // A failed request keeps its time in the samples, so a read timeout weighs on the
            // percentiles with its 10 seconds.
            if (!r || r->status != 200) ++mineFailed;
            (isTop ? mineTop : mineAround).push_back(ms);
            ++count;
        }
        std::lock_guard lock(mutex);
        top.insert(top.end(), mineTop.begin(), mineTop.end());
        around.insert(around.end(), mineAround.begin(), mineAround.end());
        failed += mineFailed;
    });
    const Latency a = percentiles(top), b = percentiles(around);
    std::printf("%s boards, %d entries, %d clients: top-100 p50 %.2f ms p99 %.2f ms, around-me p50 %.2f ms p99 "
                "%.2f ms (%zu requests, %ld failed; target p99 <= 20 ms)%s\n",
                label, kEntries, kReaders, a.p50, a.p99, b.p50, b.p99, top.size() + around.size(), failed,
                a.p99 <= 20 && b.p99 <= 20 ? "" : "  MISSED");
}

// 1200 records against 2000 inserts print 0.60 x. A missed target is only marked in the text; the
// exit code does not change.
void stored(const char* label, double stored, double raw) {
    std::printf("%s stored: %.0f records verified and stored/s against %.0f raw inserts/s: %.2f x (target >= 0.5)%s\n",
                label, stored, raw, stored / raw, stored / raw >= 0.5 ? "" : "  MISSED");
}

// The board filled in one statement each: players, their entries and the counts by score.
void fill(Sql& sql, bool postgres) {
    const std::string n = std::to_string(kEntries);
    if (postgres) {
        sql.exec("INSERT INTO players SELECT 'p_' || lpad(to_hex(i), 32, '0'), 'P' || i, lpad(to_hex(i), 64, '0'), 0 "
                 "FROM generate_series(1, " + n + ") i");
        // 7919 shares no factor with 20000, so each score from 0 to 19999 comes up exactly 50
        // times; player 3 gets 23757 % 20000 = 3757. The cast is needed because 1000000 * 7919
        // does not fit in 32 bits.
        sql.exec("INSERT INTO entries SELECT 'classic', 'p_' || lpad(to_hex(i), 32, '0'), (i * 7919::bigint) % 20000, "
                 "-((i * 7919::bigint) % 20000), i FROM generate_series(1, " + n + ") i");
    } else {
        const std::string series = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n + ") ";
        // One transaction around the whole fill, so that SQLite commits once.
        sql.exec("BEGIN");
        sql.exec(series + "INSERT INTO players SELECT printf('p_%032x', i), 'P' || i, printf('%064x', i), 0 FROM n");
        sql.exec(series + "INSERT INTO entries SELECT 'classic', printf('p_%032x', i), (i * 7919) % 20000, "
                          "-((i * 7919) % 20000), i FROM n");
    }
    // The counts are rebuilt from the entries themselves, so classic entries that were there
    // before the fill are included.
    sql.exec("DELETE FROM score_counts WHERE board = 'classic'");
    sql.exec("INSERT INTO score_counts SELECT board, score, COUNT(*) FROM entries WHERE board = 'classic' "
             "GROUP BY board, score");
    if (!postgres) sql.exec("COMMIT");
    // Gives the query planner statistics for the tables as they are now, after the bulk insert.
    sql.exec("ANALYZE");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: octo_server_bench SERVER POSTGRES_SCRIPT DIR [SECONDS]\n");
        return 2;
    }
    const std::string binary = argv[1], script = argv[2], dir = argv[3];
    if (argc > 4) seconds = std::atof(argv[4]);
    namespace fs = std::filesystem;
    // Deletes everything already in DIR, so it must be a directory that holds nothing else of
    // value.
    fs::remove_all(dir);
    fs::create_directories(dir);

    {
        const std::string file = dir + "/scores.db";
        // Started first, as the fill expects its tables to exist. The fill comes after both write
        // phases, so those run without the million entries.
        Server server(binary, "sqlite:" + file);
        if (!server.port) return 1;
        const double s = storedPerSecond(server.port);
        const double raw = rawPerSecond([&] { return std::make_unique<SqliteSql>(file); });
        stored("SQLite", s, raw);
        SqliteSql sql(file);
        fill(sql, false);
        boards(server.port, "SQLite");
    }

    const std::string cluster = dir + "/postgres";
    if (std::system((script + " start " + cluster).c_str()) != 0) return 1;
    {
        std::ifstream in(cluster + "/url");
        std::string url;
        std::getline(in, url);
        Server server(binary, url);
        // No early return here, unlike above: the cluster is running and the stop below must still
        // be reached.
        if (server.port) {
            const double s = storedPerSecond(server.port);
            const double raw = rawPerSecond([&] { return std::make_unique<PostgresSql>(url); });
            stored("PostgreSQL", s, raw);
            PostgresSql sql(url);
            fill(sql, true);
            boards(server.port, "PostgreSQL");
        }
    }
    std::system((script + " stop " + cluster).c_str());
    // Any value keeps DIR, even an empty one, since only the variable's presence is tested.
    if (!std::getenv("OCTO_BENCH_KEEP")) fs::remove_all(dir);
    return 0;
}

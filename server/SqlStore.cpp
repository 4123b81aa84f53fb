// The store on a SQL database. A board's order is ascending on (neg, reached, player): the highest
// score first (neg is minus the score), then who reached it first; a list of entries reads the score
// as -neg, from the order's index alone. rank_counts holds how many entries a board has in each cell
// of 16 levels: level 0's cells are the scores themselves, level L's the scores shifted right by 4 L
// bits. The entries above a score are those in the higher cells that share its parent on each level
// below the top, and in the higher cells of the top level: at most 15 counts a level, summed in 16
// index ranges, never a count over everyone ahead.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <sstream>
#include <tuple>

#include "server/Sql.h"
#include "server/Store.h"

namespace server {

namespace {

int64_t number(const std::optional<std::string>& text) {
    return text ? std::stoll(*text) : 0;
}

class SqlStore : public Store {
    // A connection from the pool, opened when none is free and fewer than the bound are open, else
    // waited for in turn: a few busy connections answer sooner than one for every request at once,
    // which the database runs side by side on the same cores, and the first to wait is the first
    // served, so no request waits while later ones pass it. One that broke is not put back: its place
    // goes to the next in line to open another.
    struct Waiter {
        std::condition_variable turn;
        std::unique_ptr<Connection> c;
        bool ready = false;
    };

    struct Lease {
        SqlStore& store;
        std::unique_ptr<Connection> c;
        bool broken = false;
        ~Lease() {
            if (c) store.giveBack(broken ? nullptr : std::move(c));
        }
    };

    // A connection back to the pool, or nullptr for a place freed by one that broke or never opened.
    void giveBack(std::unique_ptr<Connection> c) {
        std::lock_guard lock(mutex_);
        if (!waiting_.empty()) {
            Waiter& next = *waiting_.front();
            waiting_.pop_front();
            next.c = std::move(c);
            next.ready = true;
            next.turn.notify_one();
        } else if (c) {
            idle_.push_back(std::move(c));
        } else {
            --open_;
        }
    }

    Lease lease() {
        std::unique_ptr<Connection> c;
        {
            std::unique_lock lock(mutex_);
            if (waiting_.empty() && !idle_.empty()) {
                c = std::move(idle_.back());
                idle_.pop_back();
            } else if (waiting_.empty() && open_ < connections_) {
                ++open_;
            } else {
                Waiter me;
                waiting_.push_back(&me);
                me.turn.wait(lock, [&] { return me.ready; });
                c = std::move(me.c);  // none: the place of one that broke, to open anew
            }
        }
        if (c) return Lease{*this, std::move(c)};
        try {
            return Lease{*this, db_->connect()};
        } catch (const Broken& e) {
            giveBack(nullptr);
            throw Unavailable(e.what());
        }
    }

    // Runs `work` on a connection, again on a fresh one when the connection broke or the database asks
    // for a retry; in a transaction when it writes.
    template <class F>
    auto attempt(F&& work, bool transaction) -> decltype(work(std::declval<Connection&>())) {
        for (int tries = 1;; ++tries) {
            Lease l = lease();
            try {
                if (!transaction) return work(*l.c);
                // One writer at a time waits here, woken at once, rather than in the database's lock,
                // which polls with sleeps.
                std::unique_lock writing(writer_, std::defer_lock);
                if (d_.oneWriter) writing.lock();
                l.c->run(d_.beginWrite, {});
                try {
                    if constexpr (std::is_void_v<decltype(work(*l.c))>) {
                        work(*l.c);
                        l.c->run("COMMIT", {});
                        return;
                    } else {
                        auto out = work(*l.c);
                        l.c->run("COMMIT", {});
                        return out;
                    }
                } catch (const Broken&) {
                    throw;
                } catch (...) {
                    try {
                        l.c->run("ROLLBACK", {});
                    } catch (...) {
                        l.broken = true;
                    }
                    throw;
                }
            } catch (const Broken& e) {
                l.broken = true;
                if (tries >= 3) throw Unavailable(e.what());
            } catch (const Retry& e) {
                if (tries >= 5) throw Unavailable(e.what());
            }
        }
    }

    template <class F>
    auto read(F&& work) {
        return attempt(std::forward<F>(work), false);
    }
    template <class F>
    auto write(F&& work, bool transaction = true) {
        return attempt(std::forward<F>(work), transaction);
    }

public:
    SqlStore(std::unique_ptr<Database> db, int connections)
        : db_(std::move(db)), d_(db_->dialect()), connections_(std::max(1, connections)) {
        write([&](Connection& c) {
            std::stringstream statements(d_.schema);
            for (std::string s; std::getline(statements, s, ';');)
                if (s.find_first_not_of(" \n") != std::string::npos) c.run(s, {});
        }, false);
    }

    bool createPlayer(const std::string& id, const std::string& name, const std::string& tokenHash,
                      int64_t at) override {
        return write([&](Connection& c) {
            return c.run("INSERT INTO players (id, name, token_hash, created) VALUES (?, ?, ?, ?) "
                         "ON CONFLICT DO NOTHING",
                         {id, name, tokenHash, at})
                       .changed == 1;
        });
    }

    std::optional<Player> playerByToken(const std::string& tokenHash) override {
        return read([&](Connection& c) -> std::optional<Player> {
            const Result r = c.run("SELECT id, name FROM players WHERE token_hash = ?", {tokenHash});
            if (r.rows.empty()) return std::nullopt;
            return Player{*r.rows[0][0], *r.rows[0][1]};
        });
    }

    bool replaceToken(const std::string& player, const std::string& oldHash, const std::string& newHash) override {
        return write([&](Connection& c) {
            return c.run("UPDATE players SET token_hash = ? WHERE id = ? AND token_hash = ?",
                         {newHash, player, oldHash})
                       .changed == 1;
        });
    }

    // Submissions wait for one another: whoever finds none being written leads, and everything queued
    // meanwhile goes in one transaction (each in a savepoint of its own, so one that fails takes
    // nothing else with it), with one commit to the disk for them all. Each is answered only once it
    // is committed.
    Stored submit(const Submission& s) override {
        Pending me;
        me.s = &s;
        std::unique_lock lock(batchMutex_);
        queue_.push_back(&me);
        if (!leading_) leading_ = me.lead = true;
        batchTurn_.wait(lock, [&] { return me.finished || me.lead; });
        if (!me.finished) {
            std::vector<Pending*> batch;
            batch.swap(queue_);
            lock.unlock();
            commit(batch);
            lock.lock();
            for (Pending* p : batch) p->finished = true;
            if (!queue_.empty())
                queue_.front()->lead = true;
            else
                leading_ = false;
            batchTurn_.notify_all();
        }
        if (me.error) std::rethrow_exception(me.error);
        return me.result;
    }

    std::vector<Entry> top(const std::string& board, int limit) override {
        return read([&](Connection& c) {
            // The most a top lists, read from the order's index, and of them only the first `limit`
            // joined to their names: a limit the statement binds would leave PostgreSQL's one plan
            // for every limit guessing at a tenth of the board.
            static const std::string sql =
                "SELECT t.player, p.name, -t.neg FROM (SELECT player, neg, row_number() OVER (ORDER BY neg, "
                "reached, player) AS k FROM (SELECT player, neg, reached FROM entries WHERE board = ? ORDER BY "
                "neg, reached, player LIMIT " + std::to_string(kMostTop) + ") first) t JOIN players p ON "
                "p.id = t.player WHERE t.k <= ? ORDER BY t.k";
            const Result r = c.run(sql, {board, int64_t(limit)});
            std::vector<Entry> out;
            for (const Row& row : r.rows) out.push_back({int64_t(out.size()) + 1, *row[0], *row[1], number(row[2])});
            return out;
        });
    }

    // The player's entry, then in one more statement its rank and its neighbours on either side: two
    // trips to the database, not four, where each trip waits for another process.
    std::vector<Entry> around(const std::string& board, const std::string& player, int count) override {
        return read([&](Connection& c) {
            std::vector<Entry> out;
            const Result me = c.run(
                "SELECT e.neg, e.reached, p.name FROM entries e JOIN players p ON p.id = e.player "
                "WHERE e.board = ? AND e.player = ?",
                {board, player});
            if (me.rows.empty()) return out;
            const int64_t neg = number(me.rows[0][0]), reached = number(me.rows[0][1]);
            std::vector<Value> params;
            const std::string rank = rankOf(board, player, neg, reached, params);
            if (count == 0) {
                const int64_t mine = number(c.run("SELECT " + rank, params).rows.at(0)[0]);
                out.push_back({mine, player, *me.rows[0][2], -neg});
                return out;
            }
            // Each side in the board's order, the nearest first, tagged 1 above and 2 below; as in
            // top(), the most a side lists read from the index and only `count` of them named.
            static const std::string side =
                "SELECT %, s.player, p.name, s.neg, s.reached, 0 FROM (SELECT player, neg, reached, row_number() "
                "OVER (ORDER BY neg $, reached $, player $) AS k FROM (SELECT player, neg, reached FROM entries "
                "WHERE board = ? AND (neg, reached, player) # (?, ?, ?) ORDER BY neg $, reached $, player $ LIMIT " +
                std::to_string(kMostAround) + ") nearest) s JOIN players p ON p.id = s.player WHERE s.k <= ?";
            auto sideOf = [](const char* tag, const char* compare, const char* order) {
                std::string q = side;
                for (auto [mark, with] : {std::pair{'%', tag}, {'#', compare}, {'$', order}})
                    for (size_t at; (at = q.find(mark)) != std::string::npos;) q.replace(at, 1, with);
                return q;
            };
            static const std::string all = "SELECT 0, '', '', 0, 0, @ UNION ALL SELECT * FROM (" +
                                           sideOf("1", "<", "DESC") + ") above UNION ALL SELECT * FROM (" +
                                           sideOf("2", ">", "ASC") + ") below";
            std::string sql = all;
            sql.replace(sql.find('@'), 1, rank);
            for (int half = 0; half < 2; ++half)
                params.insert(params.end(), {board, neg, reached, player, int64_t(count)});
            Result r = c.run(sql, params);
            // The database keeps no order across the parts of a UNION: each row says where it goes,
            // those above, the player's own, those below, each in the board's order.
            auto place = [](const Row& row) {
                const int64_t tag = number(row[0]);
                return std::tuple(tag == 0 ? 1 : tag == 1 ? 0 : 2, number(row[3]), number(row[4]), *row[1]);
            };
            std::sort(r.rows.begin(), r.rows.end(),
                      [&](const Row& a, const Row& b) { return place(a) < place(b); });
            int64_t mine = 0, above = 0;
            for (const Row& row : r.rows) {
                if (number(row[0]) == 0) mine = number(row[5]);
                if (number(row[0]) == 1) ++above;
            }
            for (const Row& row : r.rows) {
                const int64_t at = mine - above + int64_t(out.size());
                if (number(row[0]) == 0)
                    out.push_back({at, player, *me.rows[0][2], -neg});
                else
                    out.push_back({at, *row[1], *row[2], -number(row[3])});
            }
            return out;
        });
    }

    std::map<std::string, double> achievements(const std::string& player) override {
        return read([&](Connection& c) {
            std::map<std::string, double> out;
            for (const Row& row : c.run("SELECT id, percent FROM achievements WHERE player = ?", {player}).rows)
                out[*row[0]] = std::stod(*row[1]);
            return out;
        });
    }

    void raiseAchievement(const std::string& player, const std::string& id, double percent) override {
        write([&](Connection& c) {
            c.run("INSERT INTO achievements (player, id, percent) VALUES (?, ?, ?) ON CONFLICT (player, id) "
                  "DO UPDATE SET percent = " + d_.greater + "(achievements.percent, excluded.percent)",
                  {player, id, percent});
        });
    }

private:
    struct Pending {
        const Submission* s = nullptr;
        Stored result;
        std::exception_ptr error;
        bool finished = false, lead = false;
    };

    void commit(const std::vector<Pending*>& batch) {
        try {
            write([&](Connection& c) {
                for (Pending* p : batch) {
                    p->error = nullptr;
                    c.run("SAVEPOINT submission", {});
                    try {
                        p->result = stored(c, *p->s);
                        c.run("RELEASE SAVEPOINT submission", {});
                    } catch (const Broken&) {
                        throw;
                    } catch (const Retry&) {
                        throw;
                    } catch (...) {
                        p->error = std::current_exception();
                        c.run("ROLLBACK TO SAVEPOINT submission", {});
                    }
                }
            });
        } catch (...) {
            for (Pending* p : batch) p->error = std::current_exception();
        }
    }

    Stored stored(Connection& c, const Submission& s) {
        const std::string first = s.boards.front();
        if (c.run("INSERT INTO records (id, player, board, score, at) VALUES (?, ?, ?, ?, ?) "
                  "ON CONFLICT DO NOTHING",
                  {s.recordId, s.player, first, s.score, s.at})
                .changed == 0) {
            const Result r = c.run("SELECT player, board, score FROM records WHERE id = ?", {s.recordId});
            return Stored{true, *r.rows.at(0)[0], *r.rows.at(0)[1], number(r.rows.at(0)[2])};
        }
        // Boards in one order, so that two transactions never wait for each other's rows the other way
        // round.
        std::vector<std::string> boards = s.boards;
        std::sort(boards.begin(), boards.end());
        for (const std::string& board : boards) raise(c, board, s.player, s.score, s.at);
        return Stored{false, s.player, first, s.score};
    }

    void raise(Connection& c, const std::string& board, const std::string& player, int64_t score, int64_t at) {
        for (;;) {
            const Result had = c.run("SELECT score FROM entries WHERE board = ? AND player = ?" + d_.lockRow,
                                     {board, player});
            if (had.rows.empty()) {
                // Another instance may add the player's first entry at the same moment: then read it again.
                if (c.run("INSERT INTO entries (board, player, score, neg, reached) VALUES (?, ?, ?, ?, ?) "
                          "ON CONFLICT DO NOTHING",
                          {board, player, score, -score, at})
                        .changed == 0)
                    continue;
                recount(c, board, std::nullopt, score);
                return;
            }
            const int64_t old = number(had.rows[0][0]);
            if (score <= old) return;
            c.run("UPDATE entries SET score = ?, neg = ?, reached = ? WHERE board = ? AND player = ?",
                  {score, -score, at, board, player});
            recount(c, board, old, score);
            return;
        }
    }

    static constexpr int kLevels = 16, kCellBits = 4;  // 64 bits
    static int64_t cell(int64_t score, int level) { return score >> (kCellBits * level); }

    // The rank of the entry at (neg, reached, player) as an expression, its parameters added to
    // `params`: one more than the entries with a higher score, summed from the counts, and the ties
    // reached before it.
    std::string rankOf(const std::string& board, const std::string& player, int64_t neg, int64_t reached,
                       std::vector<Value>& params) {
        const int64_t score = -neg;
        params.insert(params.end(), {board, neg, reached, player});
        for (int level = 0; level < kLevels; ++level) {
            // Within the parent's cell, or anywhere above on the top level.
            const int64_t last = level + 1 < kLevels
                                     ? (cell(score, level + 1) << kCellBits) | ((1 << kCellBits) - 1)
                                     : std::numeric_limits<int64_t>::max();
            params.insert(params.end(), {board, int64_t(level), cell(score, level), last});
        }
        static const std::string sql = [] {
            std::string q =
                "(1 + (SELECT COUNT(*) FROM entries WHERE board = ? AND neg = ? AND (reached, player) < (?, ?))";
            for (int level = 0; level < kLevels; ++level)
                q += " + (SELECT COALESCE(SUM(n), 0) FROM rank_counts WHERE board = ? AND level = ? AND cell > ? "
                     "AND cell <= ?)";
            return q + ")";
        }();
        return sql;
    }

    // An entry moved from `from` (none: a new entry) to `to`: each cell that changes in one statement,
    // in the order of (level, cell), so that two transactions take the rows in one order and never
    // wait for each other the other way round.
    void recount(Connection& c, const std::string& board, std::optional<int64_t> from, int64_t to) {
        std::vector<std::pair<std::pair<int64_t, int64_t>, int64_t>> changes;  // (level, cell), by
        for (int level = 0; level < kLevels; ++level) {
            if (from && cell(*from, level) == cell(to, level)) continue;
            if (from) changes.push_back({{level, cell(*from, level)}, -1});
            changes.push_back({{level, cell(to, level)}, 1});
        }
        std::sort(changes.begin(), changes.end());
        std::string sql = "INSERT INTO rank_counts (board, level, cell, n) VALUES ";
        std::vector<Value> params;
        for (size_t i = 0; i < changes.size(); ++i) {
            sql += i ? ", (?, ?, ?, ?)" : "(?, ?, ?, ?)";
            const auto& [at, by] = changes[i];
            params.insert(params.end(), {board, at.first, at.second, by});
        }
        c.run(sql + " ON CONFLICT (board, level, cell) DO UPDATE SET n = rank_counts.n + excluded.n", params);
    }

    std::unique_ptr<Database> db_;
    const Dialect& d_;
    std::mutex mutex_, writer_, batchMutex_;
    std::condition_variable batchTurn_;
    std::vector<Pending*> queue_;
    bool leading_ = false;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::deque<Waiter*> waiting_;
    const int connections_;
    int open_ = 0;
};

}  // namespace

std::unique_ptr<Store> openStore(const std::string& url, int connections) {
    if (url.rfind("sqlite:", 0) == 0 && url.size() > 7)
        return std::make_unique<SqlStore>(sqliteDatabase(url.substr(7)), connections);
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
        return std::make_unique<SqlStore>(postgresDatabase(url), connections);
    throw std::invalid_argument("--db takes sqlite:FILE or postgresql://...");
}

}  // namespace server

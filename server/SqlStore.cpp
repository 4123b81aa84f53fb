// The store on a SQL database. A board's order is ascending on (neg, reached, player): the highest
// score first (neg is minus the score), then who reached it first. score_counts holds how many entries
// a board has at each score, so a rank is a sum over the scores above plus a count among equals, not a
// count over everyone ahead.
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <sstream>

#include "server/Sql.h"
#include "server/Store.h"

namespace server {

namespace {

int64_t number(const std::optional<std::string>& text) {
    return text ? std::stoll(*text) : 0;
}

class SqlStore : public Store {
    // A connection from the pool, opened when none is free; one that broke is not put back.
    struct Lease {
        SqlStore& store;
        std::unique_ptr<Connection> c;
        bool broken = false;
        ~Lease() {
            if (broken || !c) return;
            std::lock_guard lock(store.mutex_);
            store.idle_.push_back(std::move(c));
        }
    };

    Lease lease() {
        std::unique_ptr<Connection> c;
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                c = std::move(idle_.back());
                idle_.pop_back();
            }
        }
        if (c) return Lease{*this, std::move(c)};
        try {
            return Lease{*this, db_->connect()};
        } catch (const Broken& e) {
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
    explicit SqlStore(std::unique_ptr<Database> db) : db_(std::move(db)), d_(db_->dialect()) {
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
            const Result r = c.run(
                "SELECT e.player, p.name, e.score FROM entries e JOIN players p ON p.id = e.player "
                "WHERE e.board = ? ORDER BY e.neg, e.reached, e.player LIMIT ?",
                {board, int64_t(limit)});
            std::vector<Entry> out;
            for (const Row& row : r.rows) out.push_back({int64_t(out.size()) + 1, *row[0], *row[1], number(row[2])});
            return out;
        });
    }

    std::vector<Entry> around(const std::string& board, const std::string& player, int count) override {
        return read([&](Connection& c) {
            std::vector<Entry> out;
            const Result me = c.run(
                "SELECT e.neg, e.reached, p.name FROM entries e JOIN players p ON p.id = e.player "
                "WHERE e.board = ? AND e.player = ?",
                {board, player});
            if (me.rows.empty()) return out;
            const int64_t neg = number(me.rows[0][0]), reached = number(me.rows[0][1]);
            const int64_t rank = number(
                c.run("SELECT 1 + (SELECT COALESCE(SUM(n), 0) FROM score_counts WHERE board = ? AND score > ?) "
                      "+ (SELECT COUNT(*) FROM entries WHERE board = ? AND neg = ? AND (reached, player) < (?, ?))",
                      {board, -neg, board, neg, reached, player})
                    .rows.at(0)[0]);
            if (count == 0) {
                out.push_back({rank, player, *me.rows[0][2], -neg});
                return out;
            }
            const Result above = c.run(
                "SELECT e.player, p.name, e.score FROM entries e JOIN players p ON p.id = e.player "
                "WHERE e.board = ? AND (e.neg, e.reached, e.player) < (?, ?, ?) "
                "ORDER BY e.neg DESC, e.reached DESC, e.player DESC LIMIT ?",
                {board, neg, reached, player, int64_t(count)});
            for (size_t i = above.rows.size(); i-- > 0;) {
                const Row& row = above.rows[i];
                out.push_back({rank - int64_t(i) - 1, *row[0], *row[1], number(row[2])});
            }
            out.push_back({rank, player, *me.rows[0][2], -neg});
            const Result below = c.run(
                "SELECT e.player, p.name, e.score FROM entries e JOIN players p ON p.id = e.player "
                "WHERE e.board = ? AND (e.neg, e.reached, e.player) > (?, ?, ?) "
                "ORDER BY e.neg, e.reached, e.player LIMIT ?",
                {board, neg, reached, player, int64_t(count)});
            for (size_t i = 0; i < below.rows.size(); ++i) {
                const Row& row = below.rows[i];
                out.push_back({rank + int64_t(i) + 1, *row[0], *row[1], number(row[2])});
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
        // Boards in one order, and on each the lower score's count first, so that two transactions
        // never wait for each other's rows the other way round.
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
                count(c, board, score, 1);
                return;
            }
            const int64_t old = number(had.rows[0][0]);
            if (score <= old) return;
            c.run("UPDATE entries SET score = ?, neg = ?, reached = ? WHERE board = ? AND player = ?",
                  {score, -score, at, board, player});
            count(c, board, old, -1);
            count(c, board, score, 1);
            return;
        }
    }

    void count(Connection& c, const std::string& board, int64_t score, int64_t by) {
        c.run("INSERT INTO score_counts (board, score, n) VALUES (?, ?, ?) ON CONFLICT (board, score) "
              "DO UPDATE SET n = score_counts.n + excluded.n",
              {board, score, by});
    }

    std::unique_ptr<Database> db_;
    const Dialect& d_;
    std::mutex mutex_, writer_, batchMutex_;
    std::condition_variable batchTurn_;
    std::vector<Pending*> queue_;
    bool leading_ = false;
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace

std::unique_ptr<Store> openStore(const std::string& url) {
    if (url.rfind("sqlite:", 0) == 0 && url.size() > 7) return std::make_unique<SqlStore>(sqliteDatabase(url.substr(7)));
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
        return std::make_unique<SqlStore>(postgresDatabase(url));
    throw std::invalid_argument("--db takes sqlite:FILE or postgresql://...");
}

}  // namespace server

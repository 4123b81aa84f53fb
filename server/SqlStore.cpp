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
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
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

    // How a piece of work stands to its transaction: none (it reads), one opened and committed around
    // it, or one it opens and commits itself among its own statements.
    enum class Tx { none, around, own };

    // Runs `work` on a connection, again on a fresh one when the connection broke or the database asks
    // for a retry; a transaction that fails is rolled back.
    template <class F>
    auto attempt(F&& work, Tx tx) -> decltype(work(std::declval<Connection&>())) {
        for (int tries = 1;; ++tries) {
            Lease l = lease();
            try {
                if (tx == Tx::none) return work(*l.c);
                // One writer at a time waits here, woken at once, rather than in the database's lock,
                // which polls with sleeps.
                std::unique_lock writing(writer_, std::defer_lock);
                if (d_.oneWriter) writing.lock();
                if (tx == Tx::around) l.c->run(d_.beginWrite, {});
                try {
                    if constexpr (std::is_void_v<decltype(work(*l.c))>) {
                        work(*l.c);
                        if (tx == Tx::around) l.c->run("COMMIT", {});
                        return;
                    } else {
                        auto out = work(*l.c);
                        if (tx == Tx::around) l.c->run("COMMIT", {});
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
        return attempt(std::forward<F>(work), Tx::none);
    }
    template <class F>
    auto write(F&& work, Tx tx = Tx::around) {
        return attempt(std::forward<F>(work), tx);
    }

public:
    SqlStore(std::unique_ptr<Database> db, int connections)
        : db_(std::move(db)),
          d_(db_->dialect()),
          connections_(std::max(1, connections)),
          mostLeaders_(d_.oneWriter ? 1 : std::max(1, connections_ / 2)) {
        write([&](Connection& c) {
            std::stringstream statements(d_.schema);
            for (std::string s; std::getline(statements, s, ';');)
                if (s.find_first_not_of(" \n") != std::string::npos) c.run(s, {});
        }, Tx::none);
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

    // Submissions are written in batches. One that finds fewer batches being written than the bound
    // leads one, and takes with it everything queued meanwhile (up to kMostBatch); one that finds them
    // all busy waits for a leader. A batch is one transaction with one commit to the disk, in two
    // trips to the database however many it holds. Each submission is answered once it is committed.
    Stored submit(const Submission& s) override {
        Pending me;
        me.s = &s;
        std::unique_lock lock(batchMutex_);
        queue_.push_back(&me);
        if (leaders_ < mostLeaders_) me.lead = true, ++leaders_;
        for (;;) {
            // A leader whose own submission another leader has taken helps with the rest meanwhile.
            batchTurn_.wait(lock, [&] { return me.finished || (me.lead && !queue_.empty()); });
            if (me.finished) break;
            const auto end = queue_.begin() + std::ptrdiff_t(std::min(queue_.size(), kMostBatch));
            const std::vector<Pending*> batch(queue_.begin(), end);
            queue_.erase(queue_.begin(), end);
            lock.unlock();
            commit(batch);
            lock.lock();
            for (Pending* p : batch) p->finished = true;
            batchTurn_.notify_all();
        }
        if (me.lead) {
            const auto next = std::find_if(queue_.begin(), queue_.end(), [](const Pending* p) { return !p->lead; });
            if (next != queue_.end()) {
                (*next)->lead = true;
                batchTurn_.notify_all();
            } else {
                --leaders_;
            }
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

    // A batch in one transaction. When it fails for a reason of its own rather than the database's,
    // each of its submissions is written again alone, so that one that fails takes nothing else with it.
    void commit(const std::vector<Pending*>& batch) {
        try {
            write([&](Connection& c) { writeBatch(c, batch); }, Tx::own);
        } catch (const Unavailable&) {
            for (Pending* p : batch) p->error = std::current_exception();
        } catch (...) {
            if (batch.size() == 1)
                batch[0]->error = std::current_exception();
            else
                for (Pending* p : batch) commit({p});
        }
    }

    struct Held {
        int64_t score = 0, reached = 0;
        bool operator==(const Held&) const = default;
    };
    using Key = std::pair<std::string, std::string>;  // (board, player)

    // The first trip adds the records (a record id already there adds nothing) and locks and reads the
    // entries they may raise; the second writes the entries and their counts and commits. Rows are taken records first, then entries, then counts, each kind in the order of its
    // key, so that batches in flight at once never wait for each other's rows the other way round.
    void writeBatch(Connection& c, const std::vector<Pending*>& batch) {
        std::vector<size_t> byId(batch.size());
        std::iota(byId.begin(), byId.end(), size_t(0));
        std::stable_sort(byId.begin(), byId.end(),
                         [&](size_t a, size_t b) { return batch[a]->s->recordId < batch[b]->s->recordId; });
        std::vector<Statement> first{{d_.beginWrite, {}}};
        for (size_t i : byId) {
            const Submission& s = *batch[i]->s;
            first.push_back({"INSERT INTO records (id, player, board, score, at) VALUES (?, ?, ?, ?, ?) "
                             "ON CONFLICT DO NOTHING",
                             {s.recordId, s.player, s.boards.front(), s.score, s.at}});
        }
        std::map<Key, std::optional<Held>> had;
        for (const Pending* p : batch)
            for (const std::string& board : p->s->boards) had[{board, p->s->player}];
        for (const auto& [key, held] : had)
            first.push_back({"SELECT score, reached FROM entries WHERE board = ? AND player = ?" + d_.lockRow,
                             {key.first, key.second}});
        const std::vector<Result> read = c.runAll(first);
        std::vector<bool> added(batch.size());
        for (size_t k = 0; k < byId.size(); ++k) added[byId[k]] = read[1 + k].changed == 1;
        size_t at = 1 + byId.size();
        for (auto& [key, held] : had)
            if (const Result& r = read[at++]; !r.rows.empty()) held = Held{number(r.rows[0][0]), number(r.rows[0][1])};

        // Each added record raises its boards in the order the batch came in: of two equal scores the
        // first keeps its place. A record already there is answered with what it stored.
        std::map<Key, std::optional<Held>> now = had;
        std::vector<Statement> second;
        std::vector<size_t> answer(batch.size());  // the statement that answers each submission
        for (size_t i = 0; i < batch.size(); ++i) {
            const Submission& s = *batch[i]->s;
            if (!added[i]) {
                answer[i] = second.size();
                second.push_back({"SELECT player, board, score FROM records WHERE id = ?", {s.recordId}});
                continue;
            }
            for (const std::string& board : s.boards)
                if (std::optional<Held>& e = now[{board, s.player}]; !e || s.score > e->score) e = Held{s.score, s.at};
        }
        std::map<std::tuple<std::string, int64_t, int64_t>, int64_t> counts;  // (board, level, cell): by
        for (const auto& [key, e] : now) {
            const std::optional<Held>& was = had.at(key);
            if (!e || was == e) continue;
            const auto& [board, player] = key;
            // A first entry another instance adds meanwhile fails this insert, and the batch runs again.
            if (!was)
                second.push_back({"INSERT INTO entries (board, player, score, neg, reached) VALUES (?, ?, ?, ?, ?)",
                                  {board, player, e->score, -e->score, e->reached}});
            else
                second.push_back({"UPDATE entries SET score = ?, neg = ?, reached = ? WHERE board = ? AND player = ?",
                                  {e->score, -e->score, e->reached, board, player}});
            for (int level = 0; level < kLevels; ++level) {
                if (was && cell(was->score, level) == cell(e->score, level)) continue;
                if (was) --counts[{board, level, cell(was->score, level)}];
                ++counts[{board, level, cell(e->score, level)}];
            }
        }
        recount(counts, second);
        second.push_back({"COMMIT", {}});
        c.send(std::move(second));
        const std::vector<int64_t> ranks = ranksOf(batch, added, now);
        const std::vector<Result> wrote = c.receive();
        for (size_t i = 0; i < batch.size(); ++i) {
            const Submission& s = *batch[i]->s;
            batch[i]->error = nullptr;
            batch[i]->result = Stored{false, s.player, s.boards.front(), s.score, ranks[i]};
            if (!added[i]) {
                const Row& row = wrote[answer[i]].rows.at(0);
                batch[i]->result = Stored{true, *row[0], *row[1], number(row[2]), 0};
            }
        }
    }

    // The rank each added record's entry will have, read on another connection while the batch's
    // commit waits for the disk: the entries above an entry are the same whether its own rise is
    // committed yet or not. 0 for one not read (the service reads it after): where the database takes
    // one writer, whose turn is not spent on them, or with a single connection, which the batch holds.
    std::vector<int64_t> ranksOf(const std::vector<Pending*>& batch, const std::vector<bool>& added,
                                 const std::map<Key, std::optional<Held>>& now) {
        std::vector<int64_t> ranks(batch.size(), 0);
        if (d_.oneWriter || connections_ < 2) return ranks;
        std::vector<Statement> sums;
        std::vector<size_t> of;
        for (size_t i = 0; i < batch.size(); ++i) {
            if (!added[i]) continue;
            const Submission& s = *batch[i]->s;
            const Held& e = *now.at({s.boards.front(), s.player});
            std::vector<Value> params;
            std::string sql = "SELECT " + rankOf(s.boards.front(), s.player, -e.score, e.reached, params);
            sums.push_back({std::move(sql), std::move(params)});
            of.push_back(i);
        }
        if (sums.empty()) return ranks;
        try {
            const std::vector<Result> got = read([&](Connection& other) { return other.runAll(sums); });
            for (size_t k = 0; k < of.size(); ++k) ranks[of[k]] = number(got[k].rows.at(0)[0]);
        } catch (const std::exception&) {
            // The batch stands all the same; the service reads the ranks itself.
        }
        return ranks;
    }

    static constexpr int kLevels = 16, kCellBits = 4;  // 64 bits
    static int64_t cell(int64_t score, int level) { return score >> (kCellBits * level); }

    // The rank of the entry at (neg, reached, player) as an expression, its parameters added to
    // `params`: one more than the entries with a higher score, summed from the counts, and the ties
    // reached before it. The levels' ranges are the rows of one list, each summed by the same
    // subquery: one index scan run again for each, a third cheaper for the database than a subquery
    // of its own for each level.
    std::string rankOf(const std::string& board, const std::string& player, int64_t neg, int64_t reached,
                       std::vector<Value>& params) {
        const int64_t score = -neg;
        params.insert(params.end(), {board, neg, reached, player, board});
        for (int level = 0; level < kLevels; ++level) {
            // Within the parent's cell, or anywhere above on the top level.
            const int64_t last = level + 1 < kLevels
                                     ? (cell(score, level + 1) << kCellBits) | ((1 << kCellBits) - 1)
                                     : std::numeric_limits<int64_t>::max();
            params.insert(params.end(), {int64_t(level), cell(score, level), last});
        }
        static const std::string sql = [] {
            std::string q =
                "(1 + (SELECT COUNT(*) FROM entries WHERE board = ? AND neg = ? AND (reached, player) < (?, ?)) + "
                "(SELECT SUM((SELECT COALESCE(SUM(n), 0) FROM rank_counts r WHERE r.board = ? AND r.level = "
                "v.column1 AND r.cell > v.column2 AND r.cell <= v.column3)) FROM (VALUES ";
            for (int level = 0; level < kLevels; ++level)
                q += std::string(level ? ", " : "") +
                     "(CAST(? AS INTEGER), CAST(? AS BIGINT), CAST(? AS BIGINT))";
            return q + ") AS v))";
        }();
        return sql;
    }

    // The counts' changes, none of them twice and in the order of (board, level, cell): at most
    // kCountRows rows a statement, so that few statements' texts are ever prepared.
    static void recount(const std::map<std::tuple<std::string, int64_t, int64_t>, int64_t>& counts,
                        std::vector<Statement>& out) {
        size_t rows = 0;
        for (const auto& [at, by] : counts) {
            if (by == 0) continue;
            if (rows++ % kCountRows == 0) {
                if (rows > 1) out.back().sql += kCountConflict;
                out.push_back({"INSERT INTO rank_counts (board, level, cell, n) VALUES (?, ?, ?, ?)", {}});
            } else {
                out.back().sql += ", (?, ?, ?, ?)";
            }
            const auto& [board, level, cell] = at;
            out.back().params.insert(out.back().params.end(), {board, level, cell, by});
        }
        if (rows > 0) out.back().sql += kCountConflict;
    }
    static constexpr size_t kCountRows = 32;
    static constexpr const char* kCountConflict =
        " ON CONFLICT (board, level, cell) DO UPDATE SET n = rank_counts.n + excluded.n";

    std::unique_ptr<Database> db_;
    const Dialect& d_;
    std::mutex mutex_, writer_, batchMutex_;
    std::condition_variable batchTurn_;
    std::deque<Pending*> queue_;
    static constexpr size_t kMostBatch = 64;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::deque<Waiter*> waiting_;
    const int connections_;
    int open_ = 0;
    // Batches in flight at once: one where the database takes one writer; elsewhere half the
    // connections, the other half left to the reads.
    const int mostLeaders_;
    int leaders_ = 0;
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

#include <libpq-fe.h>

#include <exception>
#include <map>

#include "server/Sql.h"

namespace server {

namespace {

// An advisory lock keeps two instances that start together from creating the tables at once. A
// database kept by an earlier server has entries but no rank_counts: they are counted from the entries
// once, and score_counts, which they replace, goes.
const Dialect kDialect{
    R"(SELECT pg_advisory_lock(8787);
       CREATE TABLE IF NOT EXISTS players (id TEXT PRIMARY KEY, name TEXT NOT NULL, token_hash TEXT NOT NULL UNIQUE,
                                          created BIGINT NOT NULL);
       CREATE TABLE IF NOT EXISTS records (id TEXT PRIMARY KEY, player TEXT NOT NULL, board TEXT NOT NULL,
                                          score BIGINT NOT NULL, at BIGINT NOT NULL);
       CREATE TABLE IF NOT EXISTS entries (board TEXT NOT NULL, player TEXT NOT NULL, score BIGINT NOT NULL,
                                          neg BIGINT NOT NULL, reached BIGINT NOT NULL, PRIMARY KEY (board, player));
       CREATE INDEX IF NOT EXISTS entries_order ON entries (board, neg, reached, player);
       CREATE TABLE IF NOT EXISTS rank_counts (board TEXT NOT NULL, level INTEGER NOT NULL, cell BIGINT NOT NULL,
                                          n BIGINT NOT NULL, PRIMARY KEY (board, level, cell));
       WITH RECURSIVE levels (level) AS (SELECT 0 UNION ALL SELECT level + 1 FROM levels WHERE level < 15)
       INSERT INTO rank_counts (board, level, cell, n)
           SELECT board, level, score >> (4 * level), COUNT(*) FROM entries, levels
           WHERE NOT EXISTS (SELECT 1 FROM rank_counts) GROUP BY 1, 2, 3;
       DROP TABLE IF EXISTS score_counts;
       CREATE TABLE IF NOT EXISTS achievements (player TEXT NOT NULL, id TEXT NOT NULL, percent DOUBLE PRECISION NOT NULL,
                                          PRIMARY KEY (player, id));
       SELECT pg_advisory_unlock(8787))",
    "BEGIN", " FOR UPDATE", "GREATEST"};

// `?` placeholders in order become $1, $2, ...; the store's statements hold no `?` in a literal.
std::string numbered(const std::string& sql) {
    std::string out;
    int n = 0;
    for (char c : sql) {
        if (c == '?')
            out += "$" + std::to_string(++n);
        else
            out += c;
    }
    return out;
}

class PostgresConnection : public Connection {
public:
    explicit PostgresConnection(const std::string& url) {
        const char* keys[] = {"dbname", "connect_timeout", nullptr};
        const char* values[] = {url.c_str(), "3", nullptr};
        conn_ = PQconnectdbParams(keys, values, 1);
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            const std::string why = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            throw Broken("cannot connect to PostgreSQL: " + why);
        }
        // Every statement is prepared once and its plan kept: each binds its values where an index
        // reads them, so one plan serves every value, where PostgreSQL would otherwise plan many
        // statements again at each run, weighing the values' statistics (most of a board read's time).
        PGresult* r = PQexec(conn_, "SET plan_cache_mode = force_generic_plan");
        PQclear(r);
    }
    ~PostgresConnection() override { PQfinish(conn_); }

    Result run(const std::string& sql, const std::vector<Value>& params) override {
        const Texts t(params);
        PGresult* r = nullptr;
        if (params.empty()) {
            r = PQexec(conn_, sql.c_str());
        } else {
            const std::string& name = prepared(sql);
            r = PQexecPrepared(conn_, name.c_str(), int(t.pointers.size()), t.pointers.data(), nullptr, nullptr, 0);
        }
        const Clear clear{r};
        check(r);
        return collect(r);
    }

    // In one pipeline: every statement sent, then the answers read in order. After a failure the
    // database skips the rest up to the pipeline's end, where it takes statements again.
    void send(std::vector<Statement> statements) override {
        sent_ = std::move(statements);
        std::vector<const std::string*> names;
        for (const Statement& s : sent_) names.push_back(s.params.empty() ? nullptr : &prepared(s.sql));
        if (PQenterPipelineMode(conn_) != 1) throw Broken("PostgreSQL: " + std::string(PQerrorMessage(conn_)));
        for (size_t i = 0; i < sent_.size(); ++i) {
            const Texts t(sent_[i].params);
            const int sent = names[i] ? PQsendQueryPrepared(conn_, names[i]->c_str(), int(t.pointers.size()),
                                                            t.pointers.data(), nullptr, nullptr, 0)
                                      : PQsendQueryParams(conn_, sent_[i].sql.c_str(), 0, nullptr, nullptr,
                                                          nullptr, nullptr, 0);
            if (sent != 1) throw Broken("PostgreSQL: " + std::string(PQerrorMessage(conn_)));
        }
        if (PQpipelineSync(conn_) != 1) throw Broken("PostgreSQL: " + std::string(PQerrorMessage(conn_)));
    }

    std::vector<Result> receive() override {
        const size_t count = sent_.size();
        sent_.clear();
        std::vector<Result> out;
        std::exception_ptr failure;
        for (size_t i = 0; i < count; ++i) {
            PGresult* r = PQgetResult(conn_);
            if (!r) throw Broken("PostgreSQL: " + std::string(PQerrorMessage(conn_)));
            {
                const Clear clear{r};
                if (PQresultStatus(r) != PGRES_PIPELINE_ABORTED && !failure) {
                    try {
                        check(r);
                        out.push_back(collect(r));
                    } catch (const Broken&) {
                        throw;
                    } catch (...) {
                        failure = std::current_exception();
                    }
                }
            }
            // Each statement's answer ends with a null.
            while ((r = PQgetResult(conn_)) != nullptr) PQclear(r);
        }
        PGresult* sync = PQgetResult(conn_);
        const bool synced = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
        PQclear(sync);
        if (!synced || PQexitPipelineMode(conn_) != 1)
            throw Broken("PostgreSQL: " + std::string(PQerrorMessage(conn_)));
        if (failure) std::rethrow_exception(failure);
        return out;
    }

private:
    struct Clear {
        PGresult* r;
        ~Clear() { PQclear(r); }
    };

    // The parameters as the text PostgreSQL reads them.
    struct Texts {
        std::vector<std::string> texts;
        std::vector<const char*> pointers;
        explicit Texts(const std::vector<Value>& params) {
            texts.reserve(params.size());
            for (const Value& v : params) {
                if (const auto* n = std::get_if<int64_t>(&v))
                    texts.push_back(std::to_string(*n));
                else if (const auto* d = std::get_if<double>(&v))
                    texts.push_back(std::to_string(*d));
                else
                    texts.push_back(std::get<std::string>(v));
            }
            for (const std::string& t : texts) pointers.push_back(t.c_str());
        }
    };

    static Result collect(PGresult* r) {
        Result result;
        for (int i = 0; i < PQntuples(r); ++i) {
            Row row;
            for (int c = 0; c < PQnfields(r); ++c)
                if (PQgetisnull(r, i, c))
                    row.emplace_back(std::nullopt);
                else
                    row.emplace_back(std::string(PQgetvalue(r, i, c), size_t(PQgetlength(r, i, c))));
            result.rows.push_back(std::move(row));
        }
        const char* changed = PQcmdTuples(r);
        result.changed = changed && *changed ? std::stoll(changed) : 0;
        return result;
    }

    const std::string& prepared(const std::string& sql) {
        if (auto it = names_.find(sql); it != names_.end()) return it->second;
        const std::string name = "s" + std::to_string(names_.size());
        PGresult* r = PQprepare(conn_, name.c_str(), numbered(sql).c_str(), 0, nullptr);
        const Clear clear{r};
        check(r);
        return names_[sql] = name;
    }

    void check(PGresult* r) {
        const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        const char* field = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        const std::string state = field ? field : "";
        const std::string why = PQerrorMessage(conn_);
        if (PQstatus(conn_) != CONNECTION_OK || state.rfind("08", 0) == 0 || state.rfind("57P", 0) == 0)
            throw Broken("PostgreSQL: " + why);
        // A key another transaction added since this one looked for it (23505) is there when it runs
        // again; every other insert says what to do on a conflict.
        if (state == "40001" || state == "40P01" || state == "23505") throw Retry(why);
        throw std::runtime_error("PostgreSQL: " + why);
    }

    PGconn* conn_ = nullptr;
    std::map<std::string, std::string> names_;
    std::vector<Statement> sent_;
};

class PostgresDatabase : public Database {
public:
    explicit PostgresDatabase(std::string url) : url_(std::move(url)) {}
    std::unique_ptr<Connection> connect() override { return std::make_unique<PostgresConnection>(url_); }
    const Dialect& dialect() const override { return kDialect; }

private:
    std::string url_;
};

}  // namespace

std::unique_ptr<Database> postgresDatabase(const std::string& url) {
    return std::make_unique<PostgresDatabase>(url);
}

}  // namespace server

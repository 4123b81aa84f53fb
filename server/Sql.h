#pragma once
// One connection to a database, as the store uses it: a statement with `?` for each parameter, bound
// in order; every result comes back as text. The two databases differ only in a few words of their
// dialect.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace server {

using Value = std::variant<int64_t, double, std::string>;
using Row = std::vector<std::optional<std::string>>;

struct Result {
    std::vector<Row> rows;
    int64_t changed = 0;  // rows inserted, updated or deleted
};

// A statement that may succeed if the transaction is run again (a lock not had in time, a deadlock, a
// serialisation conflict).
struct Retry : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The connection is lost: it is dropped and another one opened.
struct Broken : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Statement {
    std::string sql;
    std::vector<Value> params;
};

class Connection {
public:
    virtual ~Connection() = default;
    virtual Result run(const std::string& sql, const std::vector<Value>& params = {}) = 0;
    // Runs the statements in order and gives their results; the first to fail throws and none after it
    // runs. A database across a socket sends them all before it waits for the first answer: one trip
    // for the lot.
    std::vector<Result> runAll(std::vector<Statement> statements) {
        send(std::move(statements));
        return receive();
    }
    // runAll() in two halves: the statements sent, and their results, with the caller free between
    // the two while a database across a socket runs them. Nothing else runs on the connection between.
    virtual void send(std::vector<Statement> statements) { sent_ = std::move(statements); }
    virtual std::vector<Result> receive() {
        const std::vector<Statement> statements = std::move(sent_);
        sent_.clear();
        std::vector<Result> out;
        for (const Statement& s : statements) out.push_back(run(s.sql, s.params));
        return out;
    }

private:
    std::vector<Statement> sent_;
};

struct Dialect {
    std::string schema;        // statements separated by ';', run once at start
    std::string beginWrite;    // the start of a transaction that writes
    std::string lockRow;       // added to a SELECT whose rows the transaction will change
    std::string greater;       // the larger of two values
    bool oneWriter = false;    // the database takes one writer at a time
};

class Database {
public:
    virtual ~Database() = default;
    virtual std::unique_ptr<Connection> connect() = 0;
    virtual const Dialect& dialect() const = 0;
};

std::unique_ptr<Database> sqliteDatabase(const std::string& file);
std::unique_ptr<Database> postgresDatabase(const std::string& url);

}  // namespace server

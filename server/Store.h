#pragma once
// Where players, boards and achievements are kept: one interface, on SQLite for a single machine or on
// PostgreSQL for several stateless servers sharing one database. Every value reaches the database as a
// bound parameter, never inside the statement's text.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

// The database cannot be reached or gave up: the request is answered 503 and may be sent again.
struct Unavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Player {
    std::string id, name;
};

struct Entry {
    int64_t rank = 0;
    std::string player, name;
    int64_t score = 0;
};

// A replayed game going to its boards: each board keeps a player's highest score, first reached.
struct Submission {
    std::string recordId, player;
    std::vector<std::string> boards;
    int64_t score = 0;
    int64_t at = 0;  // microseconds since 1970, the server's clock
};

// What the store holds for a record id: this submission, or the one first stored under its id.
struct Stored {
    bool duplicate = false;
    std::string player, board;
    int64_t score = 0;
    int64_t rank = 0;  // the player's on the board once stored; 0 when not read
};

class Store {
public:
    virtual ~Store() = default;
    // False when the id is taken (a new one is drawn).
    virtual bool createPlayer(const std::string& id, const std::string& name, const std::string& tokenHash,
                              int64_t at) = 0;
    virtual std::optional<Player> playerByToken(const std::string& tokenHash) = 0;
    // Replaces the player's token hash, only if it is still `oldHash`.
    virtual bool replaceToken(const std::string& player, const std::string& oldHash,
                              const std::string& newHash) = 0;
    // Stores a submission once per record id, in one transaction.
    virtual Stored submit(const Submission& s) = 0;
    // The most entries a top lists, and on each side of a player.
    static constexpr int kMostTop = 100, kMostAround = 25;
    // The first `limit` entries, at most kMostTop.
    virtual std::vector<Entry> top(const std::string& board, int limit) = 0;
    // The player's entry with up to `count` (at most kMostAround) entries on each side; empty when the
    // player has none.
    virtual std::vector<Entry> around(const std::string& board, const std::string& player, int count) = 0;
    virtual std::map<std::string, double> achievements(const std::string& player) = 0;
    // Percent only rises.
    virtual void raiseAchievement(const std::string& player, const std::string& id, double percent) = 0;
};

// "sqlite:FILE" or "postgresql://..." (also "postgres://..."); throws std::invalid_argument for
// another form and Unavailable when the database cannot be opened. At most `connections` are open
// to the database at once; a request finding all of them busy waits for one.
constexpr int kConnections = 16;
std::unique_ptr<Store> openStore(const std::string& url, int connections = kConnections);

}  // namespace server

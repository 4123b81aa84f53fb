/*
 * A background thread accepts one connection at a time, reads its request, lets handle work out
 * the reply, writes it and closes the connection. The test's thread seeds and inspects the same
 * in-memory players, tokens, records and boards through the public methods, so those methods and
 * handle each hold mutex_ while they touch that state. The private helpers take no lock and rely
 * on their caller holding it. Boards are stored unsorted and ranked in a fresh copy for each read.
 */
#pragma once
// A games server on the loopback interface for the client's tests: the API's calls the game makes, in
// memory, with records played again by the rules library for their score. It can be told to answer
// nothing (down), nonsense, or late; in the last two it still takes what it was sent first, as a
// server whose answer was lost would.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "game/rules/Record.h"
#include "tests/engine/LoopbackServer.h"

namespace test {

class FakeGamesServer {
public:
    enum class Mode { normal, down, garbage, slow };
    // Atomic because the test's thread sets it while the server's thread reads it, outside mutex_.
    std::atomic<Mode> mode{Mode::normal};
    std::atomic<double> slowSeconds{1.5};

    FakeGamesServer() {
        fd_ = LoopbackServer::bindLoopback(port_, 16);
        // Started in the constructor's body, when the members declared after thread_ already exist
        // for the loop to use.
        thread_ = std::thread([this] {
            for (;;) {
                const int c = ::accept(fd_, nullptr, nullptr);
                if (c < 0) return;
                const std::string request = LoopbackServer::readRequest(c);
                // Read once, after the request is in, so one mode decides the whole connection
                // even if the test changes it meanwhile.
                const Mode m = mode;
                if (m != Mode::down) {
                    std::string reply = handle(request);
                    // handle has already run, so a record is stored although the client gets a 200
                    // whose body is not JSON.
                    if (m == Mode::garbage) reply = LoopbackServer::response("200 OK", "<html>oops</html>");
                    // The wait comes after handle has released mutex_, so a test can still read
                    // the counters during it. It does hold up the next connection, as one thread
                    // serves them all.
                    if (m == Mode::slow)
                        std::this_thread::sleep_for(std::chrono::milliseconds(int(slowSeconds * 1000)));
                    (void)::write(c, reply.data(), reply.size());
                }
                ::close(c);
            }
        });
    }
    ~FakeGamesServer() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        // The loop ends when accept fails on the socket shut down above. A slow reply under way is
        // finished first, so this can take about slowSeconds.
        thread_.join();
    }
    FakeGamesServer(const FakeGamesServer&) = delete;
    FakeGamesServer& operator=(const FakeGamesServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // A player made on the server with a best classic score, as another player's game would leave it.
    void addPlayer(const std::string& name, int classicScore) {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string id = newPlayer(name);
        classic_.push_back({id, classicScore, order_++});
    }
    // An entry on a day's board ("daily-YYYY-MM-DD") for the player `id` (one addPlayer or a sign-in
    // made), or for a new player named `name` when `id` is empty; returns the player's id.
    std::string addDaily(const std::string& board, const std::string& id, const std::string& name,
                         int placements, int score) {
        // Each call adds a row, even for a player already on that board. A given id must be a
        // known player, because entries looks its name up with at(), which throws otherwise.
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string who = id.empty() ? newPlayer(name) : id;
        daily_[board].push_back({who, score, order_++, placements});
        return who;
    }
    int players() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return int(players_.size());
    }
    // Records taken once each, and every POST /v1/scores that reached the server.
    int recordsTaken() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return int(records_.size());
    }
    // Counted after the token check and before parsing: refused and repeated records count, while
    // posts without a known token, or arriving while the mode is down, do not.
    int scorePosts() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return scorePosts_;
    }
    std::vector<std::string> tokens() const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> out;
        for (const auto& [token, id] : tokens_) out.push_back(token);
        return out;
    }

private:
    using json = nlohmann::json;
    struct Player {
        std::string name;
    };
    // Built from braces by position, so the field order matters; classic rows leave out placements
    // and get 0.
    struct Score {
        std::string player;
        int score;
        long order;
        int placements = 0;  // on a day's board
    };

    // A new status needs its reason added to the table first, since at() throws for one that is
    // not listed.
    static std::string answer(int status, const json& body) {
        static const std::map<int, std::string> reasons{{200, "OK"},          {201, "Created"},
                                                        {400, "Bad Request"}, {401, "Unauthorized"},
                                                        {404, "Not Found"},   {422, "Unprocessable Entity"}};
        return LoopbackServer::response(std::to_string(status) + " " + reasons.at(status), body.dump());
    }
    static json error(const std::string& why) { return {{"error", why}}; }

    // Both numbers come from the player count before the insert: the first player gets an id
    // ending in 1 and a token ending in abc, the second 2 and abd. Players are never removed, so
    // neither repeats, and the same name twice makes two players.
    std::string newPlayer(const std::string& name) {
        char id[40], token[80];
        std::snprintf(id, sizeof id, "p_%032x", unsigned(players_.size() + 1));
        std::snprintf(token, sizeof token, "%064x", unsigned(players_.size() + 0xabc));
        players_[id] = {name};
        tokens_[token] = id;
        return id;
    }

    // Rows from index `from` up to but not including `to`, cut at the board's end. Ranks start at
    // 1, so from 2 to 5 gives ranks 3, 4 and 5.
    json entries(const std::vector<Score>& board, size_t from, size_t to, bool daily = false) const {
        json out = json::array();
        for (size_t i = from; i < std::min(to, board.size()); ++i) {
            json e{{"rank", i + 1},
                   {"player", board[i].player},
                   {"name", players_.at(board[i].player).name},
                   {"score", board[i].score}};
            if (daily) e["placements"] = board[i].placements;
            out.push_back(e);
        }
        return out;
    }

    std::string handle(const std::string& request) {
        std::lock_guard<std::mutex> lock(mutex_);
        const size_t sp = request.find(' '), sp2 = request.find(' ', sp + 1);
        const std::string method = request.substr(0, sp), target = request.substr(sp + 1, sp2 - sp - 1);
        const std::string path = target.substr(0, target.find('?'));
        const size_t head = request.find("\r\n\r\n");
        const std::string body = head == std::string::npos ? "" : request.substr(head + 4);
        std::string who;
        const size_t auth = request.find("\r\nAuthorization: Bearer ");
        // Only a match before the blank line is a header; the same text in the body is ignored.
        // The searched text is 24 characters long, and looking for the line's end from auth + 2
        // skips the line break it begins with. An unknown token leaves `who` empty, which the
        // calls that need a player answer with 401.
        if (auth != std::string::npos && auth < head) {
            const std::string token = request.substr(auth + 24, request.find("\r\n", auth + 2) - auth - 24);
            if (tokens_.count(token)) who = tokens_[token];
        }

        if (method == "POST" && path == "/v1/players") {
            // With exceptions off, bad JSON gives a discarded value, which is not an object and so
            // ends in the 400 below.
            const json j = json::parse(body, nullptr, false);
            if (!j.is_object() || !j.contains("name") || !j["name"].is_string())
                return answer(400, error("name"));
            const std::string id = newPlayer(j["name"]);
            std::string token;
            for (const auto& [t, p] : tokens_)
                if (p == id) token = t;
            return answer(201, {{"id", id}, {"name", j["name"]}, {"token", token}});
        }
        if (method == "GET" && path == "/v1/players/me") {
            if (who.empty()) return answer(401, error("who are you"));
            return answer(200, {{"id", who}, {"name", players_[who].name}});
        }
        if (path == "/v1/achievements") {
            if (who.empty()) return answer(401, error("who are you"));
            return answer(200, {{"achievements", json::array()}});
        }
        if (method == "POST" && path == "/v1/scores") {
            if (who.empty()) return answer(401, error("who are you"));
            ++scorePosts_;
            std::string why;
            const std::optional<rules::Record> r = rules::Record::parse(body, why);
            if (!r) return answer(422, error(why));
            // The score used from here on is the one the replay reached.
            const rules::Verdict v = rules::verify(*r);
            if (!v.valid) return answer(422, error(v.why));
            // A record is the same one sent again when the same player sends the same text.
            const bool duplicate = records_.count({who, body}) > 0;
            // A repeat changes no board but is still answered with 200, so a client that lost the
            // first answer learns that the record arrived.
            if (!duplicate) {
                records_.insert({who, body});
                auto it = std::find_if(classic_.begin(), classic_.end(),
                                       [&](const Score& s) { return s.player == who; });
                // One classic row per player, holding the best score: 300 then 200 keeps 300, and
                // a later 500 replaces it with a new place in the order. An equal score keeps the
                // earlier place. Nothing here writes to daily_, which only addDaily fills.
                if (it == classic_.end())
                    classic_.push_back({who, v.game.score, order_++});
                else if (it->score < v.game.score)
                    *it = {who, v.game.score, order_++};
            }
            // Ranked after the update. The rank belongs to the player's best score, while the
            // reply's score is this game's, so the two can come from different games.
            const std::vector<Score> board = ranked();
            int rank = 0;
            for (size_t i = 0; i < board.size(); ++i)
                if (board[i].player == who) rank = int(i + 1);
            return answer(
                200,
                {{"board", "classic"}, {"score", v.game.score}, {"rank", rank}, {"duplicate", duplicate}});
        }
        if (method == "GET" && path.rfind("/v1/boards/", 0) == 0) {
            const std::string rest = path.substr(11);
            const size_t slash = rest.find('/');
            const std::string name = rest.substr(0, slash);
            // A name that is neither a day's board nor "stages" gets the classic ranking.
            const bool daily = name.rfind("daily-", 0) == 0;
            const std::vector<Score> board = daily              ? rankedDaily(name)
                                             : name == "stages" ? std::vector<Score>{}
                                                                : ranked();
            // Found only as the first query parameter; without it a board gives its top 10 rows.
            const size_t limit = target.find("?limit=");
            if (slash == std::string::npos)
                return answer(
                    200, {{"board", name},
                          {"entries",
                           entries(board, 0,
                                   limit == std::string::npos ? 10 : std::stoul(target.substr(limit + 7)),
                                   daily)}});
            // The player's id follows the second slash; the word between the slashes is not
            // checked.
            const std::string player = rest.substr(rest.find('/', slash + 1) + 1);
            // The player's row with one neighbour on each side: index 3 gives ranks 3 to 5, and
            // the leader at index 0 gives ranks 1 and 2.
            for (size_t i = 0; i < board.size(); ++i)
                if (board[i].player == player)
                    return answer(
                        200, {{"board", name}, {"entries", entries(board, i > 0 ? i - 1 : 0, i + 2, daily)}});
            return answer(200, {{"board", name}, {"entries", json::array()}});
        }
        return answer(404, error("no such path"));
    }

    // Sorts a copy, higher scores first. No two rows share an order value, so ties always fall the
    // same way.
    std::vector<Score> ranked() const {
        std::vector<Score> board = classic_;
        std::sort(board.begin(), board.end(), [](const Score& a, const Score& b) {
            return a.score != b.score ? a.score > b.score : a.order < b.order;
        });
        return board;
    }

    // A day's board: the fewest placements first, then the higher score, then who was first.
    std::vector<Score> rankedDaily(const std::string& name) const {
        // find leaves the map unchanged for a day nobody has played, which gives an empty board.
        auto it = daily_.find(name);
        std::vector<Score> board = it == daily_.end() ? std::vector<Score>{} : it->second;
        // For example, 12 placements with 300 points comes before 14 with 1200, then 14 with 900,
        // then 30 with 5000.
        std::sort(board.begin(), board.end(), [](const Score& a, const Score& b) {
            if (a.placements != b.placements) return a.placements < b.placements;
            return a.score != b.score ? a.score > b.score : a.order < b.order;
        });
        return board;
    }

    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, Player> players_;
    std::map<std::string, std::string> tokens_;              // token -> player
    std::set<std::pair<std::string, std::string>> records_;  // player, record text
    std::vector<Score> classic_;
    std::map<std::string, std::vector<Score>> daily_;
    // Shared by the classic and daily boards and only ever raised, so a lower value means an
    // earlier entry.
    long order_ = 0;
    int scorePosts_ = 0;
};

}  // namespace test

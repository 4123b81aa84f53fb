/*
 * Runs the sign-in, score records, achievement reports and leaderboards against an HTTP games
 * server. Sign-in checks the player saved for the server or makes a new one, whose id and token go
 * into later requests. Reports and records go into the outbox; once signed in, update() sends them
 * one at a time, and sent() decides whether the front item is taken off or kept for another try.
 * Boards are filled by pairs of requests into Board members, which the screen code reads. Answers
 * come back through request(), which drops them once the client is gone.
 */
#include "game/services/ServerGamesClient.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/Clock.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "game/services/GamesCatalogue.h"

std::string ServerGamesClient::serverURL;
const char* const ServerGamesClient::kDefaultServer = OCTO_GAMES_SERVER;

// The first call makes the games service object and picks its class from serverURL, so serverURL
// must be set before it to affect the choice. The object is kept across screens, and with it the
// sign-in and the queue.
eng::Ref<GamesClient> gamesServiceClient(eng::Scene& scene) {
    DesktopGamesClient* client = scene.find<DesktopGamesClient>(DesktopGamesClient::kObjectName);
    if (!client) {
        eng::Object& o = scene.createRoot(DesktopGamesClient::kObjectName);
        scene.keepAcrossScreens(o);
        if (ServerGamesClient::serverURL.empty())
            client = &o.add<DesktopGamesClient>();
        else
            client = &o.add<ServerGamesClient>();
    }
    return eng::Ref<GamesClient>(client->object().handle(), client);
}

namespace {

using json = nlohmann::json;

// What a refusal says, for a log line: the server's own reason, cut short and printable.
std::string reasonOf(const eng::Http::Response& r) {
    if (!r.error.empty()) return r.error;
    std::string why = "HTTP " + std::to_string(r.status);
    // With exceptions turned off, a body that is not JSON parses to a discarded value, for which
    // is_object() is false, so the status alone is reported.
    auto j = json::parse(r.body, nullptr, false);
    if (j.is_object() && j.contains("error") && j["error"].is_string()) {
        std::string text = j["error"].get<std::string>().substr(0, 160);
        // The parameter is unsigned so that the bytes of a UTF-8 letter, 0x80 and up, do not turn
        // negative and count as below 0x20.
        std::replace_if(
            text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }, ' ');
        why += ": " + text;
    }
    return why;
}

// Gives null for anything but a JSON object; contains() is false on null, so a check for a key
// also covers a body of the wrong shape.
json objectOf(const eng::Http::Response& r) {
    auto j = json::parse(r.body, nullptr, false);
    return j.is_object() ? j : json();
}

// The paths given to request() begin with '/', so a base URL that ends in one would otherwise lead
// to "//v1/scores".
std::string trimmed(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

}  // namespace

bool ServerGamesClient::acceptableURL(const std::string& url) {
    // The prefix itself has eight characters, so the scheme with nothing after it is refused.
    if (url.rfind("https://", 0) == 0) return url.size() > 8;
    for (const char* local : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
        const std::string prefix = local;
        if (url.rfind(prefix, 0) != 0) continue;
        const char next = url.size() > prefix.size() ? url[prefix.size()] : '/';
        if (next == ':' || next == '/') return true;
    }
    return false;
}

// Adds showBoard to the base's table, because the tabs of the leaderboard screen call it by that
// name.
const eng::MethodTable* ServerGamesClient::methods() const {
    static const eng::MethodTable table{*DesktopGamesClient::methods(),
                                        {eng::method("showBoard", &ServerGamesClient::showBoard)}};
    return &table;
}

void ServerGamesClient::initialize(const GamesClientConfig& config) {
    DesktopGamesClient::initialize(config);
    // The server keeps the player's scores and achievements; this run learns them from it.
    store_ = GamesStore();
    const std::string& folder = eng::Component::store().prefs().folder();
    if (folder.empty()) return;
    accounts_ = GamesAccount((std::filesystem::path(folder) / kAccountFile).string());
    outbox_ = GamesOutbox((std::filesystem::path(folder) / kOutboxFile).string());
}

// The token is sent only when `auth` is set and is read from player_ at this moment, so player_
// must be filled first. The answer runs only while this client still exists, which is what lets
// the callers capture `this`.
void ServerGamesClient::request(const std::string& method, const std::string& path, const std::string& body,
                                bool auth, std::function<void(const Response&)> answer) {
    eng::Http::Request r;
    r.method = method;
    r.url = trimmed(serverURL) + path;
    r.body = body;
    r.timeout = timeout;
    r.limit = 256 * 1024;
    if (!body.empty()) r.headers.push_back({"Content-Type", "application/json"});
    if (auth) r.headers.push_back({"Authorization", "Bearer " + player_.token});
    http().send(r, [self = eng::refOf(*this), answer = std::move(answer)](const Response& response) {
        if (self) answer(response);
    });
}

// ---------------------------------------------------------------- sign-in

void ServerGamesClient::authenticate(std::function<void(bool)> done) {
    if (!active_ || authenticated_ || signingIn_) {
        DesktopGamesClient::authenticate(std::move(done));  // refuses, answers or waits as it does
        return;
    }
    signingIn_ = true;
    // With a sign-in under way the base only queues `done`, to be answered when this one ends.
    DesktopGamesClient::authenticate(std::move(done));
    // Players are saved by server URL, so each server has its own. Either path must end in
    // completeSignIn(), or the callbacks queued above stay unanswered.
    if (std::optional<GamesAccount::Player> p = accounts_.find(serverURL)) {
        player_ = *p;
        checkPlayer();
    } else {
        createPlayer();
    }
}

// A 200 with the same id takes over the server's name for this run, and a 401 or 404 replaces the
// player. A timeout, a server error or a 200 with another id still signs in as the saved player,
// so that being offline does not cost the player their identity.
void ServerGamesClient::checkPlayer() {
    request("GET", "/v1/players/me", "", true, [this](const Response& r) {
        const json j = objectOf(r);
        if (r.status == 200 && j.value("id", "") == player_.id) {
            if (j.contains("name") && j["name"].is_string()) player_.name = j["name"].get<std::string>();
            signedIn();
        } else if (r.status == 401 || r.status == 404) {
            // This server does not know the player (its data was reset, or the token renewed elsewhere).
            eng::log("games service: the server does not know the saved player; making a new one");
            // Forgotten before the new one is asked for, so that if making it fails, the next
            // sign-in does not find the rejected player again.
            accounts_.forget(serverURL);
            createPlayer();
        } else {
            // The saved player is ours; the server is only out of reach for now.
            eng::log("games service: no answer to the sign-in (" + reasonOf(r) +
                     "); signed in as the saved player");
            signedIn();
        }
    });
}

void ServerGamesClient::createPlayer() {
    const std::string name = "Player " + std::to_string(1000 + random().range(9000));
    request("POST", "/v1/players", json{{"name", name}}.dump(), false, [this](const Response& r) {
        const json j = objectOf(r);
        GamesAccount::Player p{j.value("id", ""), j.value("name", ""), j.value("token", "")};
        // A 201 alone is not enough: the id becomes part of request paths and the token part of a
        // header, so both must pass GamesAccount's checks before they are kept.
        if (r.status != 201 || !GamesAccount::isPlayerId(p.id) || !GamesAccount::isToken(p.token)) {
            eng::log("games service: sign-in failed: " +
                     (r.status == 201 ? std::string("the server's answer is not a player") : reasonOf(r)));
            player_ = {};
            completeSignIn(false);
            return;
        }
        player_ = p;
        // A failed save does not stop the sign-in, but without a saved player the next run has to
        // make a new one.
        if (!accounts_.keep(serverURL, p)) eng::log("games service: the player is not saved, this run only");
        signedIn();
    });
}

void ServerGamesClient::signedIn() {
    eng::log("games service: signed in as " + player_.id);
    // Clears any wait left from before the sign-in, so that the queue may be sent from the next
    // update().
    failures_ = 0;
    nextTry_ = 0;
    completeSignIn(true);
    loadAchievements();
}

// Writes straight into store_ and not through reportProgress(), which would queue the server's own
// values to be sent back to it. A malformed entry is skipped and the others still count.
void ServerGamesClient::loadAchievements() {
    request("GET", "/v1/achievements", "", true, [this](const Response& r) {
        const json j = objectOf(r);
        if (r.status != 200 || !j.contains("achievements") || !j["achievements"].is_array()) return;
        for (const json& a : j["achievements"])
            if (a.is_object() && a.contains("id") && a["id"].is_string() && a.contains("percent") &&
                a["percent"].is_number())
                store_.reportProgress(a["id"].get<std::string>(), a["percent"].get<double>());
    });
}

// ---------------------------------------------------------------- what is sent

void ServerGamesClient::reportProgress(const std::string& achievementId, double percent) {
    if (!ready("achievement")) return;
    DesktopGamesClient::reportProgress(achievementId, percent);
    // Only achievements in the catalogue are queued, and only with a finite percent, as JSON has
    // no way to write NaN or infinity.
    if (!GamesCatalogue::achievement(achievementId) || !std::isfinite(percent)) return;
    outbox_.push({"/v1/achievements", json{{"id", achievementId}, {"percent", percent}}.dump()});
}

void ServerGamesClient::submitRecord(const std::string& record) {
    // Queued whether or not the player is signed in now: it goes once they are, and the server answers.
    if (active_) outbox_.push({"/v1/scores", record});
}

// One item is under way at a time, so the queue goes out in order. While the player is signed out
// or a wait is running, items simply stay in it.
void ServerGamesClient::update() {
    if (!sending_ && authenticated_ && outbox_.front() && clock().time() >= nextTry_) sendNext();
}

void ServerGamesClient::sendNext() {
    sending_ = true;
    // A copy, since the queue may change before the answer comes; the callback compares it with
    // the front to know whether the answer still concerns that item.
    const GamesOutbox::Item item = *outbox_.front();
    request("POST", item.path, item.body, true, [this, item](const Response& r) {
        sending_ = false;
        // The queue's front is what was sent unless the queue changed meanwhile; either way only a
        // matching front is taken off.
        const GamesOutbox::Item* front = outbox_.front();
        // Nothing is taken off and no wait is set, so the next update() sends whatever is at the
        // front now.
        if (!front || !(*front == item)) return;
        sent(r);
    });
}

// Judges the answer for the front item, so the queue must not be empty here. It is popped on
// success and on a final refusal; otherwise it stays to be sent again.
void ServerGamesClient::sent(const Response& r) {
    const std::string path = outbox_.front()->path;  // the item is taken off below
    const json j = objectOf(r);
    // A 200 counts only with a JSON object as its body. Any other 200, such as a web page from a
    // proxy, falls to the default case below and is tried again.
    if (r.status == 200 && j.is_object()) {
        failures_ = 0;
        if (path == "/v1/scores")
            eng::log("games service: record taken: " + j.value("board", std::string("?")) + " score " +
                     std::to_string(j.value("score", 0)) + ", rank " + std::to_string(j.value("rank", 0)) +
                     (j.value("duplicate", false) ? " (sent before)" : ""));
        outbox_.pop();
        // The item just taken may have changed the standings, so the board on screen is asked for
        // again, and after a record the watched day's board too.
        if (screenKind_ == "leaderboards") loadBoard(boardIndex_);
        if (path == "/v1/scores" && !dayBoardName_.empty()) watchDayBoard(dayBoardName_);
        return;
    }
    switch (r.status) {
        case 400:
        case 409:  // a record another player sent first
        case 413:
        case 422:
            // Refused for what it is: sending it again would get the same answer.
            eng::log("games service: the server refused " +
                     std::string(path == "/v1/scores" ? "a record" : "a report") + " for good, dropped (" +
                     reasonOf(r) + ")");
            failures_ = 0;
            outbox_.pop();
            return;
        // The item stays queued: with authenticated_ false, update() sends nothing until a new
        // sign-in, which makes a new player as the old one is forgotten.
        case 401:
            eng::log("games service: the server no longer takes the player's token; signed out");
            accounts_.forget(serverURL);
            authenticated_ = false;
            return;
        case 429: {
            double wait = 0;
            try {
                // Reads a number of seconds. Text that does not start with a number, or none at
                // all, throws and leaves 0, which the clamp raises to 1 second; "900" is cut to
                // 300, and "inf" or "nan" gives 300 as well.
                wait = std::stod(r.retryAfter);
            } catch (const std::exception&) {
            }
            later("too many requests",
                  std::isfinite(wait) ? std::clamp(wait, 1.0, kLongestWait) : kLongestWait);
            return;
        }
        default:
            later(r.status == 200 ? "an answer that is not one" : reasonOf(r));
    }
}

void ServerGamesClient::later(const std::string& why, double seconds) {
    ++failures_;
    // Without a given wait, it doubles with each failure in a row: 1, 2, 4 seconds and so on, 256
    // at the ninth, and 300 from the tenth, where 512 is cut. Capping the exponent keeps the power
    // small however long the server is away.
    if (seconds <= 0) seconds = std::min(kLongestWait, std::pow(2.0, std::min(failures_, 10) - 1));
    nextTry_ = clock().time() + seconds;
    eng::log("games service: nothing sent (" + why + "), " + std::to_string(outbox_.size()) +
             " waiting; next try in " + std::to_string(int(std::ceil(seconds))) + " s");
}

// ---------------------------------------------------------------- the boards

void ServerGamesClient::showLeaderboardUI() {
    if (!ready("leaderboard screen")) return;
    loadBoard(boardIndex_);
    openScreen("leaderboards");
}

void ServerGamesClient::showBoard(int which) {
    if (which < 0 || which >= int(std::size(kBoards))) return;
    boardIndex_ = which;
    // Started before the redraw, so that the screen shows the board as loading and not its earlier
    // result.
    loadBoard(which);
    refreshScreen();
}

void ServerGamesClient::refreshScreen() {
    if (screenKind_ == "leaderboards") openScreen("leaderboards");
}

void ServerGamesClient::loadBoard(int which) {
    Board& b = boards_[size_t(which)];
    // A load under way is left to finish, so pressing a tab repeatedly sends no further requests.
    if (b.state == Board::State::loading) return;
    load(b, kBoards[size_t(which)], 5, [this, which] {
        if (boards_[size_t(which)].failed)
            eng::log("games service: the board " + std::string(kBoards[size_t(which)]) + " did not load");
        // The player may have changed tabs meanwhile; the result is then kept in its Board without
        // redrawing the screen.
        if (which == boardIndex_) refreshScreen();
    });
}

void ServerGamesClient::watchDayBoard(const std::string& name) {
    dayBoardName_ = name;  // a load under way is overtaken: its answers are dropped
    // Unlike loadBoard(), this does not skip a board that is loading, since the load under way may
    // be for another day.
    load(dayBoard_, name, kDayBoardTop, [this, name] {
        if (dayBoard_.failed) eng::log("games service: the board " + name + " did not load");
    });
}

namespace {

// An entry of a board's answer, or nothing when it is not one.
std::optional<ServerGamesClient::Entry> entryOf(const json& e) {
    if (!e.is_object()) return std::nullopt;
    const auto number = [&e](const char* key) { return e.contains(key) && e[key].is_number_integer(); };
    if (!number("rank") || !number("score") || !e.contains("name") || !e["name"].is_string())
        return std::nullopt;
    // These two fields may be missing, but a present one of the wrong type rejects the entry, as
    // value() would throw when converting it.
    if (e.contains("player") && !e["player"].is_string()) return std::nullopt;
    if (e.contains("placements") && !number("placements")) return std::nullopt;
    return ServerGamesClient::Entry{e["rank"].get<int>(), e.value("player", ""), e["name"].get<std::string>(),
                                    e["score"].get<int64_t>(), e.value("placements", 0)};
}

}  // namespace

void ServerGamesClient::load(Board& b, const std::string& name, int limit, std::function<void()> settled) {
    b.state = Board::State::loading;
    b.answers = 0;
    b.failed = false;
    const int asked = ++b.asked;
    // Both answers land in `b`, a member of this client, which outlives every answer it is given.
    auto read = [&b, asked, settled = std::move(settled)](const Response& r, bool around) {
        // Each load raises b.asked. If a second load begins while the first has asked = 1, b.asked
        // is 2 and both late answers of the first are dropped, leaving the second's count
        // untouched.
        if (b.asked != asked) return;
        std::vector<Entry> entries;
        const json j = objectOf(r);
        bool ok = r.status == 200 && j.contains("entries") && j["entries"].is_array();
        if (ok)
            for (const json& e : j["entries"]) {
                const std::optional<Entry> entry = entryOf(e);
                // One malformed entry fails the whole answer, so a list with a row silently left
                // out is not shown.
                if (!entry) {
                    ok = false;
                    break;
                }
                entries.push_back(*entry);
            }
        if (ok)
            (around ? b.around : b.top) = std::move(entries);
        else
            b.failed = true;
        // The two answers may come in either order, and each runs its own copy of `read`; the
        // count therefore lives in the board. The second one settles the load, even if the first
        // had failed.
        if (++b.answers < 2) return;
        b.state = b.failed ? Board::State::failed : Board::State::shown;
        ++b.settled;
        settled();
    };
    request("GET", "/v1/boards/" + name + "?limit=" + std::to_string(limit), "", false,
            [read](const Response& r) { read(r, false); });
    request("GET", "/v1/boards/" + name + "/around/" + player_.id + "?count=1", "", false,
            [read](const Response& r) { read(r, true); });
}

// An empty id must not be looked up, because entries without a player also carry an empty one. The
// result points into `top` or `around` and does not outlast the next answer that replaces them.
const ServerGamesClient::Entry* ServerGamesClient::Board::mine(const std::string& player) const {
    if (player.empty()) return nullptr;
    for (const std::vector<Entry>* list : {&top, &around})
        for (const Entry& e : *list)
            if (e.player == player) return &e;
    return nullptr;
}

// Neighbours already in the top are left out by rank: with a top of 1 to 5 and neighbours 5, 6 and
// 7, only 6 and 7 are added. With an empty top, `last` is 0 and ranks from 1 up pass.
std::vector<ServerGamesClient::Entry> ServerGamesClient::rows() const {
    const Board& b = board();
    std::vector<Entry> out = b.top;
    const int last = out.empty() ? 0 : out.back().rank;
    for (const Entry& e : b.around)
        if (e.rank > last) out.push_back(e);
    return out;
}

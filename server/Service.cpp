/*
 * Answers the HTTP requests of a score service: players and their tokens, submitted games, ranked
 * boards and achievements. `handle` counts the request against its address and turns exceptions
 * into 503 or 500; `route` then picks the branch by path and, where a player is needed, signs the
 * bearer token in. A submitted game is parsed, verified against the rules and stored under one or
 * two boards, and only then is the cache of top lists told that those boards changed. Daily boards
 * keep placements and score packed in one number, which is unpacked again before it goes out.
 */
#include "server/Service.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "game/levelgen/Daily.h"
#include "game/rules/Record.h"
#include "game/services/ServiceIds.h"
#include "server/Secrets.h"

namespace server {

namespace {

using Json = nlohmann::json;

// The ids a POST may raise and the order the answer lists them in. An id the store holds that is
// missing here is not shown.
const std::array<const char*, 5> kAchievements = {
    ServiceIds::achievement_score_500, ServiceIds::achievement_score_1000, ServiceIds::achievement_score_2000,
    ServiceIds::achievement_score_3000, ServiceIds::achievement_score_5000};

// Counted in code points, not bytes, so a name may take up to 96 bytes. The refusal in
// `checkedName` spells the number out and has to change with it.
constexpr size_t kMaxName = 24;

Response answer(int status, const Json& body) {
    Response r;
    r.status = status;
    // A reason may quote the request, which need not be UTF-8.
    r.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    return r;
}

Response error(int status, const std::string& why) {
    return answer(status, {{"error", why}});
}

// An empty part at the very end is lost: "a/" gives just "a", and an empty text gives no parts. An
// empty part at the front stays, so "/v1/health" gives "", "v1" and "health".
std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, by);) parts.push_back(part);
    return parts;
}

// Lower case only, as `hex` writes it. An empty string passes, so the callers check the length as
// well.
bool isHex(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// 34 is the "p_" and the 32 digits that randomHex(16) gives when a player is created.
bool wellFormedPlayer(const std::string& id) {
    return id.size() == 34 && id.rfind("p_", 0) == 0 && isHex(id.substr(2));
}

// Decodes UTF-8 strictly (no overlong forms, surrogates or values past U+10FFFF); false when it is not.
bool codePoints(const std::string& text, std::vector<char32_t>& out) {
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits tell how many bytes follow, -1 for a byte that cannot lead. For
        // C3 A9, C3 >> 5 is 6, so one follows: the lead gives 3, and 3 << 6 | 0x29 makes U+00E9.
        const int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A sequence cut off by the end of the text is refused here, which also keeps the loop
        // below from reading past it: with one byte left and one more wanted, 1 <= 1 fails.
        if (more < 0 || text.size() - i <= size_t(more)) return false;
        char32_t cp = more == 0 ? c : more == 1 ? (c & 0x1f) : more == 2 ? (c & 0x0f) : (c & 0x07);
        for (int k = 1; k <= more; ++k) {
            const auto n = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((n >> 6) != 2) return false;
            cp = (cp << 6) | (n & 0x3f);
        }
        // The smallest value that needs each length. C0 80 decodes to 0, below the 0x80 that two
        // bytes start at, so it is refused as overlong.
        static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[more] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        out.push_back(cp);
        i += size_t(more) + 1;
    }
    return true;
}

// A display name, trimmed: 1 to 24 characters of valid UTF-8, none of them a control character (C0,
// DEL, C1, the line and paragraph separators) or one that turns the text's direction.
std::optional<std::string> checkedName(const std::string& raw, std::string& why) {
    // Only plain spaces are trimmed, and before counting. A name of nothing but spaces becomes
    // empty and is refused by the length check.
    const size_t from = raw.find_first_not_of(' '), to = raw.find_last_not_of(' ');
    const std::string name = from == std::string::npos ? "" : raw.substr(from, to - from + 1);
    std::vector<char32_t> cps;
    if (!codePoints(name, cps)) {
        why = "the name is not UTF-8";
        return std::nullopt;
    }
    if (cps.empty() || cps.size() > kMaxName) {
        why = "the name must be 1 to 24 characters";
        return std::nullopt;
    }
    for (char32_t c : cps) {
        const bool control = c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
        const bool bidi = c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) ||
                          (c >= 0x2066 && c <= 0x2069);
        if (control || bidi) {
            why = "the name holds a control or direction character";
            return std::nullopt;
        }
    }
    return name;
}

// The value of `key` in a query, or nothing.
std::optional<std::string> param(const std::string& query, const std::string& key) {
    // The first pair with the key wins, and its value is returned as it stands, with no percent
    // decoding. A key without "=" counts as present with an empty value, which `bounded` and
    // `monday` refuse.
    for (const std::string& pair : split(query, '&')) {
        const size_t eq = pair.find('=');
        if (pair.substr(0, eq) == key) return eq == std::string::npos ? "" : pair.substr(eq + 1);
    }
    return std::nullopt;
}

// A whole number in [lo, hi] from a query, `fallback` when it is not there; nothing when it is not one.
std::optional<int> bounded(const std::string& query, const std::string& key, int lo, int hi, int fallback) {
    const std::optional<std::string> v = param(query, key);
    if (!v) return fallback;
    // At most four digits, so stoi cannot overflow; signs, spaces and an empty value are refused
    // instead of falling back.
    if (v->empty() || v->size() > 4 || !std::all_of(v->begin(), v->end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    const int n = std::stoi(*v);
    if (n < lo || n > hi) return std::nullopt;
    return n;
}

std::chrono::sys_days dayOf(int64_t micros) {
    return std::chrono::floor<std::chrono::days>(std::chrono::sys_time<std::chrono::microseconds>(
        std::chrono::microseconds(micros)));
}

std::string dateText(std::chrono::sys_days day) {
    const std::chrono::year_month_day d(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(d.year()), unsigned(d.month()), unsigned(d.day()));
    return text;
}

// A Monday given as YYYY-MM-DD, or nothing.
std::optional<std::string> monday(const std::string& text) {
    int y = 0;
    unsigned m = 0, d = 0;
    char tail = 0;
    // The trailing %c catches text after the day: "2024-1-01x" has ten characters but fills four
    // fields, not three.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
    if (!date.ok()) return std::nullopt;
    const std::chrono::sys_days day(date);
    // Writing the day out again refuses other spellings of the same date. "2024-01- 1" has ten
    // characters and scans as Monday 2024-01-01, but does not equal that text, so one week has one
    // board name.
    if (std::chrono::weekday(day) != std::chrono::Monday || dateText(day) != text) return std::nullopt;
    return text;
}

std::string weekBoard(const std::string& week) {
    return "classic-week/" + week;
}

// A day's board ranks the fewest placements first, then the higher score, then who reached it first.
// The store ranks one number, highest first, then by who reached it: a day's entry is kept as one key,
// (kPlacementSpan - placements) in the high bits above the score, so the store's order is this one.
constexpr int64_t kPlacementSpan = int64_t(1) << 24;
// The score fills the low 32 bits and the placements part starts above them. That part is at most
// 2^24, so a key stays below 2^57 and fits an int64_t. Changing either constant changes what the
// keys already stored mean.
constexpr int kScoreBits = 32;

bool isDailyBoard(const std::string& board) {
    return board.rfind("daily-", 0) == 0;
}

// 10 placements and 500 points give 16777206 in the high part and 500 in the low; 11 placements
// give 16777205 there and rank lower whatever the score. The cast to uint32_t keeps a score's sign
// from spreading into the high bits.
int64_t dailyKey(int placements, int score) {
    return ((kPlacementSpan - placements) << kScoreBits) | int64_t(uint32_t(score));
}

struct DailyResult {
    int64_t placements = 0, score = 0;
};

// Undoes `dailyKey`: a high part of 16777206 gives back 16777216 - 16777206 = 10 placements, and
// the mask keeps the low 32 bits as the score.
DailyResult fromDailyKey(int64_t key) {
    return {kPlacementSpan - (key >> kScoreBits), key & ((int64_t(1) << kScoreBits) - 1)};
}

// The date a daily record's `level` (YYYYMMDD) names, or nothing.
std::optional<levels::Date> dailyDate(int level) {
    // 20240115 splits into 2024, 1 and 15. Whether three such numbers make a date is left to
    // levels::parseDate.
    if (level <= 0) return std::nullopt;
    return levels::parseDate(levels::dateText({level / 10000, level / 100 % 100, level % 100}));
}

// `board` is the name the request used, and it goes out unchanged. On a daily board the stored
// score is a packed key, so it is replaced by the real score and the placements are added.
Json entriesJson(const std::string& board, const std::vector<Entry>& entries) {
    const bool daily = isDailyBoard(board);
    Json list = Json::array();
    for (const Entry& e : entries) {
        Json entry = {{"rank", e.rank}, {"player", e.player}, {"name", e.name}, {"score", e.score}};
        if (daily) {
            const DailyResult d = fromDailyKey(e.score);
            entry["score"] = d.score;
            entry["placements"] = d.placements;
        }
        list.push_back(entry);
    }
    return {{"board", board}, {"entries", list}};
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// 64 digits is what randomHex(32) gives. Anything else comes back empty, so `route` answers 401
// without hashing it or asking the store.
std::string bearer(const std::string& header) {
    static const std::string prefix = "Bearer ";
    if (header.rfind(prefix, 0) != 0) return "";
    const std::string token = header.substr(prefix.size());
    return token.size() == 64 && isHex(token) ? token : "";
}

}  // namespace

std::string weekOf(int64_t micros) {
    // The weekday difference runs from 0 to 6 days, so a Sunday belongs to the week begun six days
    // before: 2024-01-07 gives 2024-01-01.
    const std::chrono::sys_days day = dayOf(micros);
    return dateText(day - (std::chrono::weekday(day) - std::chrono::Monday));
}

// `options` is moved from first, so the limiters and the cache read `options_`. Members are
// initialised in the order the class declares them, so `options_` has to be declared before those
// three.
Service::Service(Store& store, Options options)
    : store_(store),
      options_(std::move(options)),
      byAddress_(options_.rate, options_.burst),
      byToken_(options_.rate, options_.burst),
      tops_(options_.topLife) {}

Response Service::handle(const Request& request) {
    try {
        // Counted before any routing, so unknown paths and the health check use up the address's
        // allowance too. `take` gives 0 for go, otherwise the seconds to wait.
        if (const int wait = byAddress_.take(request.address)) {
            Response r = error(429, "too many requests");
            r.retryAfter = wait;
            return r;
        }
        return route(request);
    } catch (const Unavailable&) {
        return error(503, "the service cannot reach its database; try again");
    } catch (const std::exception&) {
        // The exception's own text stays out of the answer.
        return error(500, "the service failed");
    }
}

Response Service::route(const Request& request) {
    const size_t q = request.target.find('?');
    const std::string path = request.target.substr(0, q);
    const std::string query = q == std::string::npos ? "" : request.target.substr(q + 1);
    std::vector<std::string> parts = split(path, '/');
    // "/v1/boards/classic" splits into "", "v1", "boards", "classic", and the first two are then
    // dropped. The last slash needs its own test because `split` loses the empty part after it;
    // `parts.empty()` stands first so that path.back() is not asked of an empty path.
    if (parts.empty() || !parts[0].empty() || parts.size() < 3 || parts[1] != "v1" || path.back() == '/')
        return error(404, "no such path");
    parts.erase(parts.begin(), parts.begin() + 2);
    const std::string& method = request.method;

    // Gives the 405 to return, or nothing when the method fits. HEAD passes wherever GET does and
    // gets the same answer here.
    auto only = [&](const char* allowed) -> std::optional<Response> {
        if (method == allowed || (std::string(allowed) == "GET" && method == "HEAD")) return std::nullopt;
        Response r = error(405, std::string("this path takes ") + allowed);
        r.allow = allowed;
        return r;
    };
    auto jsonBody = [&](Json& into) {
        // With exceptions turned off, a malformed body comes back as a discarded value. Arrays and
        // bare values are refused too, since the callers look keys up in it.
        into = Json::parse(request.body, nullptr, false);
        return !into.is_discarded() && into.is_object();
    };
    // The player the bearer token names; the token's own rate limit is counted here.
    std::string tokenHash;
    // Set each time `signedIn` gives nothing, so a caller returns it just then.
    Response refused;
    auto signedIn = [&]() -> std::optional<Player> {
        const std::string token = bearer(request.authorization);
        if (token.empty()) {
            refused = error(401, "a bearer token is needed");
            return std::nullopt;
        }
        tokenHash = sha256Hex(token);
        // Taken before the store is asked, so an unknown token sent over and over is also slowed
        // down by its hash. A signed-in request thus counts twice, by address and by token.
        if (const int wait = byToken_.take(tokenHash)) {
            refused = error(429, "too many requests");
            refused.retryAfter = wait;
            return std::nullopt;
        }
        std::optional<Player> p = store_.playerByToken(tokenHash);
        if (!p) refused = error(401, "the token is not known");
        return p;
    };

    if (parts.size() == 1 && parts[0] == "health") {
        if (auto r = only("GET")) return *r;
        return answer(200, {{"ok", true}, {"rules", rules::version()}});
    }

    if (parts[0] == "players") {
        if (parts.size() == 1) {
            if (auto r = only("POST")) return *r;
            Json body;
            if (!jsonBody(body)) return error(400, "the body is not a JSON object");
            if (!body.contains("name") || !body["name"].is_string()) return error(400, "a name is needed");
            std::string why;
            const std::optional<std::string> name = checkedName(body["name"].get<std::string>(), why);
            if (!name) return error(400, why);
            // The token itself goes out only in this answer; the store is given its hash, so it
            // cannot be read back later.
            const std::string token = randomHex(32);
            std::string id;
            // When the store turns the player down, a new id is drawn and tried with the same
            // token.
            do id = "p_" + randomHex(16);
            while (!store_.createPlayer(id, *name, sha256Hex(token), options_.now()));
            return answer(201, {{"id", id}, {"name", *name}, {"token", token}});
        }
        if (parts.size() == 2 && parts[1] == "me") {
            if (auto r = only("GET")) return *r;
            const std::optional<Player> me = signedIn();
            if (!me) return refused;
            return answer(200, {{"id", me->id}, {"name", me->name}});
        }
        if (parts.size() == 3 && parts[2] == "token") {
            if (auto r = only("POST")) return *r;
            const std::optional<Player> me = signedIn();
            if (!me) return refused;
            // The id in the path has to be the signed-in player's own.
            if (me->id != parts[1]) return error(403, "the token is not this player's");
            const std::string token = randomHex(32);
            // The hash this request signed in with goes along. If the store reports that it no
            // longer holds, another request came first, and the new token is not handed out.
            if (!store_.replaceToken(me->id, tokenHash, sha256Hex(token)))
                return error(401, "the token was replaced meanwhile");
            return answer(200, {{"id", me->id}, {"token", token}});
        }
        return error(404, "no such path");
    }

    if (parts.size() == 1 && parts[0] == "scores") {
        if (auto r = only("POST")) return *r;
        const std::optional<Player> me = signedIn();
        if (!me) return refused;
        std::string why;
        const std::optional<rules::Record> record = rules::Record::parse(request.body, why);
        // From here on 400 means the body could not be read as a record, and 422 that it was read
        // but is not accepted.
        if (!record) return error(400, "not a game record: " + why);
        if (record->id.empty()) return error(422, "the record has no id");
        std::optional<std::string> level;
        std::optional<levels::Date> day;
        if (record->mode == "stage") {
            // The file name is built from the record's number, not from text in the request.
            level = readFile(options_.maps + "/" + std::to_string(record->level) + ".txt");
            if (!level) return error(422, "there is no stage " + std::to_string(record->level));
        } else if (record->mode == "daily") {
            day = dailyDate(record->level);
            if (!day) return error(422, "there is no daily stage " + std::to_string(record->level));
            // The day's stage made again here: a record of another day's stage fails on its digest.
            level = levels::dailyLevelText(*day);
        }
        // `level` is empty for modes other than stage and daily. The state and score used below
        // come from this verdict, not from what the sender claims.
        const rules::Verdict v = rules::verify(*record, level);
        if (!v.valid) return error(422, v.why);
        // The time is read once: `s.at` also picks the week's board below, so the two cannot fall
        // on different sides of midnight.
        Submission s{record->id, me->id, {}, 0, options_.now()};
        if (rules::playsStage(record->mode) && v.state != "won") return error(422, "the stage was not won");
        if (record->mode == "stage") {
            s.boards = {"stages"};
            s.score = record->level;
        } else if (day) {
            const auto placements = std::count_if(record->steps.begin(), record->steps.end(),
                                                  [](const rules::Step& st) { return st.kind == rules::Step::place; });
            // Both limits protect the packed key. The high part must stay at 1 or more, and a
            // score of -1 would read back as 4294967295.
            if (placements >= kPlacementSpan || v.game.score < 0) return error(422, "the record is too long");
            s.boards = {"daily-" + levels::dateText(*day)};
            s.score = dailyKey(int(placements), v.game.score);
        } else {
            s.boards = {"classic", weekBoard(weekOf(s.at))};
            s.score = v.game.score;
        }
        const Stored stored = store_.submit(s);
        // Told after the store has the score; the other way round, a read in between could put the
        // old list back in the cache. It comes before the 409 below, so it happens for refused
        // duplicates as well.
        for (const std::string& board : s.boards) tops_.changed(board);
        if (stored.player != me->id) return error(409, "the record was sent by another player");
        // A rank of 0 means `submit` gave none, so it is looked up on the board. It stays 0 if the
        // player is not found there.
        int64_t rank = stored.rank;
        if (rank == 0)
            if (const std::vector<Entry> mine = store_.around(stored.board, me->id, 0); !mine.empty())
                rank = mine[0].rank;
        // Answers with what the store reports, which need not be the score just sent.
        Json body = {{"board", stored.board},
                     {"score", stored.score},
                     {"rank", rank},
                     {"duplicate", stored.duplicate}};
        if (isDailyBoard(stored.board)) {
            const DailyResult d = fromDailyKey(stored.score);
            body["score"] = d.score;
            body["placements"] = d.placements;
        }
        return answer(200, body);
    }

    if (parts[0] == "boards" && (parts.size() == 2 || (parts.size() == 4 && parts[2] == "around"))) {
        if (auto r = only("GET")) return *r;
        const std::string& name = parts[1];
        // `name` is what the answer shows, `board` what the store and the cache are asked for.
        // They differ only for the weekly board, where "classic-week" becomes "classic-week/" and
        // its Monday.
        std::string board = name;
        if (name == "classic-week") {
            const std::optional<std::string> asked = param(query, "week");
            // No week asked for means the current one; a week given wrongly is an error, not a
            // fallback.
            const std::optional<std::string> week = asked ? monday(*asked) : weekOf(options_.now());
            if (!week) return error(400, "week must be a Monday, YYYY-MM-DD");
            board = weekBoard(*week);
        } else if (isDailyBoard(name)) {
            const std::optional<levels::Date> date = levels::parseDate(name.substr(6));
            // Position 6 is just past "daily-". The date must come back in the same spelling, so a
            // day cannot be reached under two names.
            if (!date || levels::dateText(*date) != name.substr(6)) return error(404, "no board " + name);
        } else if (name != "classic" && name != "stages") {
            return error(404, "no board " + name);
        }
        if (parts.size() == 2) {
            const std::optional<int> limit = bounded(query, "limit", 1, Store::kMostTop, 10);
            // The range is written out here, so it has to follow Store::kMostTop, as the one for
            // `count` below follows Store::kMostAround.
            if (!limit) return error(400, "limit must be 1 to 100");
            Response r;
            // The limit is part of the cache key because each limit makes a different text; the
            // board is passed on its own to match the name given to `changed`.
            r.body = tops_.get(board, board + "?limit=" + std::to_string(*limit),
                               [&] { return answer(200, entriesJson(name, store_.top(board, *limit))).body; });
            return r;
        }
        const std::optional<int> count = bounded(query, "count", 1, Store::kMostAround, 5);
        if (!count) return error(400, "count must be 1 to 25");
        if (!wellFormedPlayer(parts[3])) return error(400, "a player id is p_ and 32 hex digits");
        // Read from the store at each request, past the cache, since the list depends on the
        // player.
        return answer(200, entriesJson(name, store_.around(board, parts[3], *count)));
    }

    if (parts.size() == 1 && parts[0] == "achievements") {
        // Two methods are taken here, so `only` does not fit. A wrong one is refused before the
        // token is looked at or counted.
        if (method != "GET" && method != "HEAD" && method != "POST") {
            Response r = error(405, "this path takes GET and POST");
            r.allow = "GET, POST";
            return r;
        }
        const std::optional<Player> me = signedIn();
        if (!me) return refused;
        if (method == "POST") {
            Json body;
            if (!jsonBody(body)) return error(400, "the body is not a JSON object");
            // The order matters: get<std::string> throws on another type, which would end as a 500
            // instead of this 400.
            if (!body.contains("id") || !body["id"].is_string() ||
                std::find(kAchievements.begin(), kAchievements.end(), body["id"].get<std::string>()) ==
                    kAchievements.end())
                return error(400, "no such achievement");
            if (!body.contains("percent") || !body["percent"].is_number() ||
                !(body["percent"].get<double>() >= 0 && body["percent"].get<double>() <= 100))
                return error(400, "percent must be a number from 0 to 100");
            store_.raiseAchievement(me->id, body["id"].get<std::string>(), body["percent"].get<double>());
        }
        // Read after the raise, so a POST answers with the whole list as it now stands, just as a
        // GET does.
        const std::map<std::string, double> had = store_.achievements(me->id);
        Json list = Json::array();
        for (const char* id : kAchievements) {
            const auto it = had.find(id);
            // An achievement the store has nothing for is listed at 0, so the list has the same
            // ids for each player.
            list.push_back({{"id", id}, {"percent", it == had.end() ? 0.0 : it->second}});
        }
        return answer(200, {{"achievements", list}});
    }
    // Also reached by known first words with the wrong number of parts, such as
    // "/v1/boards/classic/around" without a player.
    return error(404, "no such path");
}

}  // namespace server

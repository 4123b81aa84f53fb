/*
 * Writes a played game as lines of JSON, reads it back, and checks it by playing it again under
 * the present rules. The first line says how the game began, and each later one is a placement or
 * a continue. Reading tests form and ranges, turning a thrown error into a reason with its line
 * number. Verifying rebuilds the start from the seed and offset, then runs the steps in recorded
 * order through one game value and one random source, comparing the score after each drop. That
 * order matters, because a deal draws from wherever the source then stands.
 */
#include "game/rules/Record.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include <nlohmann/json.hpp>

#include "game/rules/Random.h"

namespace rules {

namespace {

using Json = nlohmann::json;

// Raised whenever the record's layout or meaning changes (not for optional fields older records lack).
constexpr int kFormat = 1;
// The longest game time a record names, in ms: a year.
constexpr long long kLongest = 366LL * 24 * 3600 * 1000;

long long integer(const Json& j, const char* key, long long lo, long long hi) {
    if (!j.contains(key) || !j[key].is_number_integer()) throw std::runtime_error(std::string("no ") + key);
    // Compared as unsigned first: a value past the signed range would turn negative in the
    // conversion below.
    if (j[key].is_number_unsigned() && j[key].get<unsigned long long>() > (unsigned long long)hi)
        throw std::runtime_error(std::string(key) + " out of range");
    const long long n = j[key].get<long long>();
    if (n < lo || n > hi) throw std::runtime_error(std::string(key) + " out of range");
    return n;
}

std::string field(const Json& j, const char* key) {
    if (!j.contains(key) || !j[key].is_string()) throw std::runtime_error(std::string("no ") + key);
    return j[key].get<std::string>();
}

// A placement's next step, by name.
std::string stepName(const Flight& f) {
    switch (f.next) {
        case Phase::land:
            return "landing";
        case Phase::lines:
            return "line check";
        case Phase::group:
            return "clear group " + std::to_string(f.group);
        case Phase::settle:
            return "settling";
    }
    return "step";
}

}  // namespace

std::string digestOf(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    // Unsigned bytes keep characters above 127 from being sign-extended, so a text gives the same
    // digest whether char is signed or not.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    static const char* hex = "0123456789abcdef";
    std::string out(16, '0');
    // Fills the digits from the last one back, taking the lowest four bits each time, so leading
    // zeros stay and the length is 16.
    for (int i = 15; i >= 0; --i, h >>= 4) out[std::size_t(i)] = hex[h & 15];
    return out;
}

const std::string& catalogueDigest() {
    static const std::string digest = [] {
        // Each shape becomes its colour, a colon, its rows of cell digits each closed by a comma,
        // and a semicolon. A changed colour or cell therefore alters the text digested, and
        // through the digest the version a record must match.
        std::string all;
        for (int n = 1; n <= BLOCKDATA::count; ++n) {
            all += std::to_string(BLOCKDATA::color[std::size_t(n)]) + ":";
            for (const auto& line : BLOCKDATA::get(n)) {
                for (int v : line) all += char('0' + v);
                all += ',';
            }
            all += ';';
        }
        return digestOf(all);
    }();
    return digest;
}

bool playsStage(const std::string& mode) {
    return mode == "stage" || mode == "daily";
}

std::string version() {
    return std::to_string(kFormat) + "-" + catalogueDigest();
}

std::string newId() {
    // random_device reads the system's source (getrandom) on Linux and the browser's crypto on the web.
    std::random_device source;
    static const char* hex = "0123456789abcdef";
    std::string id;
    // Four random words of eight hex digits each make the 32 that `wellFormedId` asks for.
    for (int word = 0; word < 4; ++word)
        for (uint32_t bits = source(), i = 0; i < 8; ++i, bits >>= 4) id += hex[bits & 15];
    return id;
}

bool wellFormedId(const std::string& id) {
    return id.size() == 32 &&
           std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string Record::header() const {
    Json j = {{"record", rules}, {"mode", mode}, {"seed", seed}, {"offset", offset}, {"best", best}};
    if (playsStage(mode)) {
        j["level"] = level;
        j["levelDigest"] = levelDigest;
    }
    // Left out when empty, since an empty id would be refused on reading.
    if (!id.empty()) j["id"] = id;
    return j.dump();
}

std::string Record::line(const Step& step) {
    if (step.kind == Step::resume) return Json{{"continue", true}}.dump();
    Json j = {{"place", {step.slot, step.x, step.y}}, {"score", step.score}};
    if (step.at) j["at"] = *step.at;
    // An empty list is still written, because it differs from none: empty says no step ran before
    // this drop, while none makes the verifier run the waiting placements to their end.
    if (step.ran) {
        j["ran"] = Json::array();
        for (const Ran& r : *step.ran) j["ran"].push_back({r.placement, r.ms});
    }
    return j.dump();
}

std::string Record::text() const {
    std::string out = header() + "\n";
    for (const Step& s : steps) out += line(s) + "\n";
    return out;
}

std::optional<Record> Record::parse(const std::string& all, std::string& why) {
    Record r;
    std::size_t at = 0;
    int number = 0;
    try {
        while (at < all.size()) {
            const std::size_t end = std::min(all.find('\n', at), all.size());
            const std::string lineText = all.substr(at, end - at);
            at = end + 1;
            // Empty lines are passed over before counting, so the number in a fault counts only
            // lines with content.
            if (lineText.empty()) continue;
            ++number;
            const Json j = Json::parse(lineText, nullptr, false);
            if (j.is_discarded() || !j.is_object()) throw std::runtime_error("not JSON");
            if (number == 1) {
                r.rules = field(j, "record");
                if (j.contains("id")) {
                    r.id = field(j, "id");
                    if (!wellFormedId(r.id)) throw std::runtime_error("an id that is not 32 hex digits");
                }
                r.mode = field(j, "mode");
                if (r.mode != "classic" && !playsStage(r.mode))
                    throw std::runtime_error("unknown mode " + r.mode);
                r.seed = uint32_t(integer(j, "seed", 0, UINT32_MAX));
                r.offset = uint64_t(integer(j, "offset", 0, 1LL << 40));
                r.best = int(integer(j, "best", 0, INT32_MAX));
                if (playsStage(r.mode)) {
                    r.level = int(integer(j, "level", 1, INT32_MAX));
                    r.levelDigest = field(j, "levelDigest");
                }
            } else if (j.contains("continue")) {
                r.steps.push_back({Step::resume});
            } else {
                if (!j.contains("place") || !j["place"].is_array() || j["place"].size() != 3)
                    throw std::runtime_error("neither a placement nor a continue");
                Step s;
                for (std::size_t k = 0; k < 3; ++k)
                    if (!j["place"][k].is_number_integer())
                        throw std::runtime_error("a placement of three integers");
                s.slot = j["place"][0].get<int>();
                s.x = j["place"][1].get<int>();
                s.y = j["place"][2].get<int>();
                s.score = int(integer(j, "score", 0, INT32_MAX));
                if (j.contains("at")) s.at = integer(j, "at", 0, kLongest);
                if (j.contains("ran")) {
                    if (!j["ran"].is_array()) throw std::runtime_error("ran is not a list");
                    // Set even for an empty list, to keep it apart from a record without one.
                    s.ran.emplace();
                    for (const Json& e : j["ran"]) {
                        if (!e.is_array() || e.size() != 2 || !e[0].is_number_integer() ||
                            !e[1].is_number_integer() || e[0].get<long long>() < 1 ||
                            e[0].get<long long>() > INT32_MAX || e[1].get<long long>() < 0 ||
                            e[1].get<long long>() > kLongest)
                            throw std::runtime_error("a step that ran, not as [placement, ms]");
                        s.ran->push_back({e[0].get<int>(), e[1].get<long long>()});
                    }
                }
                r.steps.push_back(s);
            }
        }
        if (number == 0) throw std::runtime_error("empty");
    } catch (const std::exception& e) {
        why = "line " + std::to_string(std::max(number, 1)) + ": " + e.what();
        return std::nullopt;
    }
    return r;
}

Verdict verify(const Record& record, const std::optional<std::string>& levelText) {
    Verdict v;
    auto refuse = [&v](const std::string& why) {
        v.valid = false;
        v.why = why;
        return v;
    };
    // Comes first, as other rules could deal or score the same steps differently.
    if (record.rules != version())
        return refuse("made by other rules (" + record.rules + ", these are " + version() + ")");
    level::Level stageLevel;
    const level::Level* stage = nullptr;
    if (playsStage(record.mode)) {
        if (!levelText) return refuse("no level file for stage " + std::to_string(record.level));
        if (digestOf(*levelText) != record.levelDigest)
            return refuse("the level file of stage " + std::to_string(record.level) +
                          " is not the one it was played on");
        if (auto fault = level::read(*levelText, stageLevel))
            return refuse("the level file of stage " + std::to_string(record.level) +
                          " cannot be played: " + *fault);
        stage = &stageLevel;
    }
    Random random(record.seed);
    // The offset counts generator outputs, not draws: one draw can use several when it rejects
    // some, so skipping by draws could land elsewhere.
    random.skip(record.offset);
    v.game = newGame(stage, record.best);
    v.game.level = record.level;
    v.game.levelDigest = record.levelDigest;
    deal(v.game, stage, random);
    v.state = lost(v.game) ? "lost" : "playing";

    // When the next step of each placement on its way falls due, in ms, where the record gives times.
    std::map<int, long long> due;
    long long latest = 0;  // the time of the last event, which the next may not precede
    auto stepped = [&](int number) {
        const Stepped s = step(v.game, stage, number);
        // Dealt right here, before another step runs, since later drops use the new pieces and
        // later deals take the draws after these.
        if (s.deal) deal(v.game, stage, random);
        if (s.wonAt >= 0) v.state = "won";
        // A win stands: a loss reported afterwards does not replace it.
        if (s.lost && v.state == "playing") v.state = "lost";
        if (s.ended) due.erase(number);
    };
    // Every placement on its way to its end, oldest first: the order of a game played one placement
    // after another.
    auto runAll = [&] {
        while (!v.game.flights.empty()) stepped(v.game.flights.front().number);
    };
    for (const Step& s : record.steps) {
        const std::string at = "step " + std::to_string(v.steps + 1) + ": ";
        if (s.kind == Step::resume) {
            // A loss is judged only when nothing else is on its way, so the state tested below
            // needs all placements finished.
            runAll();
            // The continue is offered after a loss, three times a game.
            if (v.state != "lost" || v.game.continueTime >= 3)
                return refuse(at + "a continue that is not on offer");
            // Raises `continueTime`, so the counts 0, 1 and 2 pass the test above and 3 does not.
            continueGame(v.game, stage, random);
            v.state = lost(v.game) ? "lost" : "playing";
            ++v.steps;
            continue;
        }
        // Without a list of steps the game was played one placement after another, so the earlier
        // ones end before this drop.
        if (!s.ran) runAll();
        for (const Ran& r : s.ran ? *s.ran : std::vector<Ran>{}) {
            const Flight* f = flight(v.game, r.placement);
            if (!f)
                return refuse(at + "a step of placement " + std::to_string(r.placement) +
                              ", which is not on its way");
            const std::string what = "placement " + std::to_string(r.placement) + "'s " + stepName(*f) +
                                     " at " + std::to_string(r.ms) + " ms";
            if (r.ms < latest) return refuse(at + what + ", before the step listed ahead of it");
            // Present only when the drop had a time; otherwise the order of the times is still
            // checked, but not the waits.
            if (auto d = due.find(r.placement); d != due.end()) {
                // A step is never sooner than its wait after the one before it, counted, as the game
                // times it, from when that one fell due (1 ms for the rounding of the times).
                d->second += std::llround(waitBefore(*f) * 1000);
                // The due time grows from the last due time, not from when the step was listed. A
                // piece dropped at 1000 with a wait of 0.1 s is due to land at 1100, so 1099
                // passes and 1098 does not; if it landed at 1130, a line check 0.1 s later is
                // still due at 1200.
                if (r.ms + 1 < d->second)
                    return refuse(at + what + ", sooner than its wait allows (due at " +
                                  std::to_string(d->second) + " ms)");
            }
            latest = r.ms;
            stepped(r.placement);
        }
        // Tested after the listed steps, as one of them may have won or lost the game.
        if (v.state != "playing")
            return refuse(at + "a placement after the game " + (v.state == "won" ? "was won" : "was lost"));
        // The next piece can be picked up only once the one before it has landed.
        for (const Flight& f : v.game.flights)
            if (f.next == Phase::land)
                return refuse(at + "a drop before placement " + std::to_string(f.number) +
                              "'s piece had landed");
        if (s.at) {
            if (*s.at < latest)
                return refuse(at + "dropped at " + std::to_string(*s.at) + " ms, before the step listed ahead of it");
            latest = *s.at;
        }
        const Flight* f = drop(v.game, stage, s.slot, s.x, s.y);
        if (!f)
            return refuse(at + "slot " + std::to_string(s.slot) + " at " + std::to_string(s.x) + "," +
                          std::to_string(s.y) + " is not a legal placement");
        // The landing's wait is added to this when that step comes up; the entry goes when the
        // placement ends.
        if (s.at) due[f->number] = *s.at;
        // The recorded score includes the points of placements still on their way, so the settled
        // score is compared, not the score so far.
        const int score = settledScore(v.game);
        if (score != s.score)
            return refuse(at + "the record says score " + std::to_string(s.score) + ", the rules give " +
                          std::to_string(score));
        // Counts accepted steps only, so a message names the refused one as this count plus 1.
        ++v.steps;
    }
    // Ends what the last drop left running, so the final state tells a win or loss that came after
    // it. These steps have no recorded times to check.
    runAll();
    v.valid = true;
    return v;
}

}  // namespace rules

#include "game/classic/SavedGame.h"

#include <climits>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "game/rules/BLOCKDATA.h"
#include "game/rules/Record.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Raised whenever the file's layout changes.
constexpr int kFormat = 1;

Json board(const Values& v) {
    Json lines = Json::array();
    for (const auto& line : v) lines.push_back(line);
    return lines;
}

// Reads one whole number in [lo, hi], or throws with the field's name.
int number(const Json& j, const char* key, int lo, int hi) {
    if (!j.contains(key) || !j[key].is_number_integer()) throw std::runtime_error(std::string("no ") + key);
    const long long n = j[key].get<long long>();
    if (n < lo || n > hi) throw std::runtime_error(std::string(key) + " out of range");
    return int(n);
}

Values readBoard(const Json& j, const char* key, int hi) {
    if (!j.contains(key) || !j[key].is_array() || j[key].size() != size_t(G::rows))
        throw std::runtime_error(std::string("no ") + key);
    Values v{};
    for (size_t x = 0; x < size_t(G::rows); ++x) {
        const Json& line = j[key][x];
        if (!line.is_array() || line.size() != size_t(G::cols))
            throw std::runtime_error(std::string(key) + " cut short");
        for (size_t y = 0; y < size_t(G::cols); ++y) {
            if (!line[y].is_number_integer() || line[y].get<long long>() < 0 || line[y].get<long long>() > hi)
                throw std::runtime_error(std::string(key) + " out of range");
            v[x][y] = line[y].get<int>();
        }
    }
    return v;
}

std::string pathOf(const std::string& folder, const std::string& mode) {
    return (fs::path(folder) / SavedGame::fileName(mode)).string();
}

}  // namespace

std::string SavedGame::fileName(const std::string& mode) {
    return mode + "_game.json";
}

std::string SavedGame::toJson() const {
    Json j;
    j["format"] = kFormat;
    j["catalogue"] = rules::catalogueDigest();
    j["mode"] = mode;
    j["nums"] = board(nums);
    j["locks"] = board(locks);
    // Only a stage's cells show colours other than their values (its start cells hold 1).
    if (rules::playsStage(mode)) j["colours"] = board(colours);
    Json set = Json::array();
    for (const Piece& p : pieces) set.push_back({{"type", p.type}, {"used", p.used}});
    j["pieces"] = set;
    j["score"] = score;
    j["bestAtStart"] = bestAtStart;
    j["continueTime"] = continueTime;
    j["makeBlockTime"] = makeBlockTime;
    j["tier"] = tier;
    j["parkBlockCount"] = parkBlockCount;
    j["placements"] = placements;
    if (rules::playsStage(mode)) {
        j["level"] = level;
        j["levelDigest"] = levelDigest;
        j["missions"] = missions;
    }
    return j.dump();
}

std::optional<SavedGame> SavedGame::fromJson(const std::string& text, std::string& why) {
    const Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        why = "not a saved game (damaged or cut short)";
        return std::nullopt;
    }
    try {
        if (number(j, "format", 0, 1 << 30) != kFormat) throw std::runtime_error("written in another format");
        if (!j.contains("catalogue") || j["catalogue"] != rules::catalogueDigest())
            throw std::runtime_error("written by a build with other shapes");
        SavedGame g;
        if (!j.contains("mode") || !j["mode"].is_string()) throw std::runtime_error("no mode");
        g.mode = j["mode"].get<std::string>();
        if (g.mode != "classic" && !rules::playsStage(g.mode)) throw std::runtime_error("unknown mode " + g.mode);
        g.nums = readBoard(j, "nums", 7);
        g.locks = readBoard(j, "locks", 9);
        // A stage cell shows what its level file gave it, even a colour the game has no sprite for.
        g.colours = rules::playsStage(g.mode) ? readBoard(j, "colours", 1 << 30) : g.nums;
        for (size_t x = 0; x < size_t(G::rows); ++x)
            for (size_t y = 0; y < size_t(G::cols); ++y)
                if ((g.nums[x][y] == 0) != (g.colours[x][y] == 0))
                    throw std::runtime_error("colours and values disagree");
                // Chains are a stage's, and they lock a filled cell.
                else if (g.locks[x][y] > 0 && !rules::playsStage(g.mode))
                    throw std::runtime_error("chains in a classic game");
                else if (g.locks[x][y] > 0 && g.nums[x][y] == 0)
                    throw std::runtime_error("a chain on an empty cell");
        if (!j.contains("pieces") || !j["pieces"].is_array() || j["pieces"].size() != 3)
            throw std::runtime_error("no pieces");
        int used = 0;
        for (size_t i = 0; i < 3; ++i) {
            const Json& p = j["pieces"][i];
            if (!p.is_object() || !p.contains("used") || !p["used"].is_boolean())
                throw std::runtime_error("bad piece");
            g.pieces[i] = {number(p, "type", 1, 35), p["used"].get<bool>()};
            used += g.pieces[i].used ? 1 : 0;
        }
        constexpr int kMax = 1 << 30;
        g.score = number(j, "score", 0, kMax);
        g.bestAtStart = number(j, "bestAtStart", 0, kMax);
        g.continueTime = number(j, "continueTime", 0, 3);
        // The stage deals without counting.
        g.makeBlockTime = number(j, "makeBlockTime", rules::playsStage(g.mode) ? 0 : 1, kMax);
        g.tier = number(j, "tier", 1, 4);
        g.parkBlockCount = number(j, "parkBlockCount", 0, 3);
        if (g.parkBlockCount != used) throw std::runtime_error("pieces placed and pieces used disagree");
        // Saved before placements were counted: none.
        if (j.contains("placements")) g.placements = number(j, "placements", 0, kMax);
        if (rules::playsStage(g.mode)) {
            g.level = number(j, "level", 0, kMax);
            if (!j.contains("levelDigest") || !j["levelDigest"].is_string())
                throw std::runtime_error("no level digest");
            g.levelDigest = j["levelDigest"].get<std::string>();
            if (!j.contains("missions") || !j["missions"].is_array() || j["missions"].size() != 4)
                throw std::runtime_error("no missions");
            for (const Json& m : j["missions"]) {
                // Any count a level file can give: a hidden slot keeps its own, down to the integer
                // limit.
                if (!m.is_number_integer() || m.get<long long>() < INT_MIN || m.get<long long>() > INT_MAX)
                    throw std::runtime_error("mission count out of range");
                g.missions.push_back(m.get<int>());
            }
        }
        return g;
    } catch (const std::exception& e) {
        why = e.what();
        return std::nullopt;
    }
}

namespace {

// The game in progress goes through the same writer as the saved values: whatever a kill leaves, the
// previous settled game or the new one is there.
eng::AtomicFile fileOf(const std::string& folder, const std::string& mode) {
    return eng::AtomicFile(pathOf(folder, mode), "the saved " + mode + " game");
}

bool isGame(const std::string& text, const std::string& mode, const SavedGame::Refusal& refuse = {}) {
    std::string why;
    auto g = SavedGame::fromJson(text, why);
    if (!g || g->mode != mode) return false;
    if (!refuse) return true;
    if (std::optional<std::string> reason = refuse(*g)) {
        eng::log("the saved " + mode + " game is set aside: " + *reason + "; a new game starts");
        return false;
    }
    return true;
}

}  // namespace

bool SavedGame::write(const std::string& folder) const {
    std::error_code ec;
    fs::create_directories(folder, ec);
    eng::AtomicFile file = fileOf(folder, mode);
    file.load([this](const std::string& text) { return isGame(text, mode); });
    // The writer logs why a save failed; the copy saved before stays.
    return file.save(toJson());
}

std::optional<SavedGame> SavedGame::read(const std::string& folder, const std::string& mode,
                                         const Refusal& refuse) {
    // A damaged, foreign or refused copy is set aside by the writer with a log line; an unreadable one
    // stays.
    eng::AtomicFile file = fileOf(folder, mode);
    const auto loaded =
        file.load([&mode, &refuse](const std::string& text) { return isGame(text, mode, refuse); });
    if (loaded.text.empty()) return std::nullopt;
    std::string why;
    return fromJson(loaded.text, why);
}

std::optional<SavedGame> SavedGame::peek(const std::string& folder, const std::string& mode,
                                         const Refusal& refuse) {
    // The copies an interrupted save can leave, newest first, as the writer's load takes them; like
    // it, a copy that cannot be read ends the search: the game is not picked up behind it.
    const std::string path = pathOf(folder, mode);
    for (const std::string& file : {path, path + ".tmp", path + ".bak"}) {
        const eng::Disk::Read r = eng::Disk::system().read(file);
        if (r.status == eng::Disk::Read::failed) return std::nullopt;
        if (r.status != eng::Disk::Read::ok) continue;
        std::string why;
        if (auto g = fromJson(r.text, why); g && g->mode == mode) {
            if (refuse && refuse(*g)) return std::nullopt;
            return g;
        }
    }
    return std::nullopt;
}

bool SavedGame::waiting(const std::string& folder, const std::string& mode, const Refusal& refuse) {
    return peek(folder, mode, refuse).has_value();
}

void SavedGame::discard(const std::string& folder, const std::string& mode) {
    fileOf(folder, mode).erase();
}

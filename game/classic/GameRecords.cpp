#include "game/classic/GameRecords.h"

#include <filesystem>
#include <fstream>
#include <cmath>
#include <random>
#include <vector>

#include "engine/Log.h"

namespace {

namespace fs = std::filesystem;

struct State {
    rules::Random dealing{std::random_device{}()};
    std::string recordFile;
    std::string kept;  // this game's file in the data folder
    std::optional<rules::Record> record;
    bool finished = false;  // handed out by `finish`
    double began = 0;       // the game time the game began at
    // The steps run since the last drop, and whether placements overlapped at that drop.
    std::vector<rules::Ran> ran;
    bool overlapped = false;
    // The record replayed: its next step to be taken by the game, and how many of that step's listed
    // steps have run.
    std::optional<rules::Record> followed;
    size_t line = 0, listed = 0;
};

long long msSince(double began, double now) {
    return std::llround((now - began) * 1000);
}

// The followed record's next placement's list of earlier steps, if it has one.
const std::vector<rules::Ran>* nextList(const State& s) {
    if (!s.followed || s.line >= s.followed->steps.size()) return nullptr;
    const rules::Step& next = s.followed->steps[s.line];
    return next.kind == rules::Step::place && next.ran ? &*next.ran : nullptr;
}

State& state() {
    static State s;
    return s;
}

// The data folder's records, oldest first; their numbers only grow.
std::vector<std::pair<long, fs::path>> keptRecords(const fs::path& folder) {
    std::vector<std::pair<long, fs::path>> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("game-", 0) != 0 || e.path().extension() != ".json") continue;
        try {
            found.emplace_back(std::stol(name.substr(5)), e.path());
        } catch (const std::exception&) {
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

void GameRecords::start(std::optional<uint32_t> seed, std::string recordFile) {
    State& s = state();
    s.dealing.seed(seed ? *seed : std::random_device{}());
    s.recordFile = std::move(recordFile);
    s.kept.clear();
    s.record.reset();
    s.followed.reset();
}

rules::Random& GameRecords::dealing() {
    return state().dealing;
}

void GameRecords::begin(const std::string& folder, const std::string& mode, int level,
                        const std::string& digest, int best, double now) {
    State& s = state();
    s.began = now;
    s.ran.clear();
    s.overlapped = false;
    rules::Record r;
    r.id = rules::newId();
    r.mode = mode;
    r.seed = s.dealing.seedValue();
    r.offset = s.dealing.drawn();
    r.level = rules::playsStage(mode) ? level : 0;
    r.levelDigest = rules::playsStage(mode) ? digest : "";
    r.best = best;
    s.record = r;
    s.finished = false;
    s.kept.clear();
    if (!folder.empty()) {
        const fs::path dir = fs::path(folder) / kFolder;
        std::error_code ec;
        fs::create_directories(dir, ec);
        auto records = keptRecords(dir);
        const long next = records.empty() ? 1 : records.back().first + 1;
        // The oldest go, so that this one makes kKept.
        while (records.size() >= size_t(kKept)) {
            fs::remove(records.front().second, ec);
            records.erase(records.begin());
        }
        s.kept = (dir / ("game-" + std::to_string(next) + ".json")).string();
    }
    write(r.header(), true);
}

void GameRecords::placed(int slot, int x, int y, int score, double now, bool overlapping) {
    State& s = state();
    if (s.followed) ++s.line, s.listed = 0;
    if (!s.record) return;
    rules::Step step{rules::Step::place, slot, x, y, score};
    step.at = msSince(s.began, now);
    // Listed only where the order is not that of placements one after another.
    if (overlapping || s.overlapped) step.ran = s.ran;
    s.ran.clear();
    s.overlapped = overlapping;
    s.record->steps.push_back(step);
    write(rules::Record::line(step), false);
}

void GameRecords::stepped(int number, double now) {
    State& s = state();
    if (const std::vector<rules::Ran>* list = nextList(s); list && s.listed < list->size()) ++s.listed;
    if (s.record) s.ran.push_back({number, msSince(s.began, now)});
}

void GameRecords::follow(const rules::Record& record) {
    State& s = state();
    s.followed = record;
    s.line = 0;
    s.listed = 0;
}

void GameRecords::unfollow() {
    state().followed.reset();
}

bool GameRecords::mayStep(int number) {
    const State& s = state();
    if (!s.followed || s.line >= s.followed->steps.size()) return true;
    const std::vector<rules::Ran>* list = nextList(s);
    if (!list) return true;
    return s.listed < list->size() && (*list)[s.listed].placement == number;
}

bool GameRecords::dropDue(bool settled) {
    const State& s = state();
    const std::vector<rules::Ran>* list = nextList(s);
    return list ? s.listed == list->size() : settled;
}

void GameRecords::continued() {
    State& s = state();
    if (s.followed) ++s.line, s.listed = 0;
    s.ran.clear();
    s.overlapped = false;
    if (!s.record) return;
    const rules::Step step{rules::Step::resume};
    s.record->steps.push_back(step);
    write(rules::Record::line(step), false);
}

void GameRecords::stop(const std::string& why) {
    State& s = state();
    if (!s.record) return;
    eng::log("the game record stops here: " + why);
    s.record.reset();
}

const std::optional<rules::Record>& GameRecords::current() {
    return state().record;
}

std::optional<rules::Record> GameRecords::finish() {
    State& s = state();
    if (!s.record || s.finished) return std::nullopt;
    s.finished = true;
    return s.record;
}

void GameRecords::write(const std::string& line, bool fresh) {
    State& s = state();
    for (const std::string& path : {s.recordFile, s.kept}) {
        if (path.empty()) continue;
        // Each line reaches the file at once: a game cut short by a kill keeps the steps made.
        std::ofstream out(path, fresh ? std::ios::trunc : std::ios::app);
        out << line << '\n';
        if (!out) eng::log("cannot write the game record " + path);
    }
}

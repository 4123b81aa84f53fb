#pragma once
// A whole headless game driven by scripts: the program as it starts for a player (app::Game) on any of
// its screens, a throwaway data folder, and helpers that turn "drop this piece on that cell" into
// pointer lines. Shared by every suite that drives the real game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/Game.h"
#include "app/Gestures.h"
#include "engine/Prefs.h"
#include "engine/Runtime.h"
#include "engine/Script.h"
#include "game/board/BLOCK.h"
#include "game/board/CUBE.h"
#include "game/board/Rules.h"
#include "game/classic/ClassicManager.h"
#include "game/ground/Names.h"
#include "game/ground/Vars.h"
#include "game/layouts/Screens.h"
#include "game/rules/BLOCKDATA.h"
#include "game/services/AdMobManager.h"

namespace scenario {

using Json = nlohmann::json;

inline std::vector<Json> jsonLines(const std::string& text) {
    std::vector<Json> out;
    std::stringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] == '{') out.push_back(Json::parse(line));
    return out;
}

// A fresh data folder, removed afterwards.
class DataDir {
public:
    DataDir() {
        static int counter = 0;
        path_ = (std::filesystem::temp_directory_path() /
                 ("octogrid-scenario-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
                    .string();
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~DataDir() { std::filesystem::remove_all(path_); }
    DataDir(const DataDir&) = delete;
    DataDir& operator=(const DataDir&) = delete;
    const std::string& path() const { return path_; }
    // Saved values as a previous run would have left them.
    void save(const std::string& key, int value) const { eng::Prefs(path_).set(key, value); }

private:
    std::string path_;
};

// How a scenario starts the program: the first screen, the window, the seed, and saved values as a
// previous run would have left them.
struct Start {
    std::string screen = names::classicScreen;
    int width = 540;
    int height = 960;
    uint32_t seed = 7;
    int platform = -1;  // -1 the real one, 0 desktop, 1 android
    std::vector<std::pair<std::string, int>> saved;
    std::vector<std::string> installed;  // the maker's games the more-games screen finds installed
    // The stage game: the stage LEVEL opens on, test mode with its server, and an assets folder of the
    // test's own (empty: the game's).
    std::optional<int> level;
    // The daily challenge: a day's stage to open (--daily) and the calendar's today (--today), as days
    // since 1970-01-01.
    std::optional<int> daily, today;
    bool test = false;
    std::string levelUrl;
    std::string assets;
    std::string dataDir;                 // a data folder of the test's own; empty: a fresh one per game
    std::string recordFile, replayFile;  // game records: --record FILE, --replay FILE
    std::string gamesServer;             // --games-server URL

    Start& on(const std::string& name) {
        screen = name;
        return *this;
    }
    Start& size(int w, int h) {
        width = w;
        height = h;
        return *this;
    }
    Start& seeded(uint32_t n) {
        seed = n;
        return *this;
    }
    Start& android() {
        platform = 1;
        return *this;
    }
    Start& testMode() {
        test = true;
        return *this;
    }
    Start& desktop() {
        platform = 0;
        return *this;
    }
    Start& install(const std::string& id) {
        installed.push_back(id);
        return *this;
    }
    // Plays on this data folder, so a second game can pick up what the first left.
    Start& recording(const std::string& file) {
        recordFile = file;
        return *this;
    }
    Start& replaying(const std::string& file) {
        replayFile = file;
        return *this;
    }
    Start& signingInTo(const std::string& url) {
        gamesServer = url;
        return *this;
    }
    Start& in(const std::string& dir) {
        dataDir = dir;
        return *this;
    }
    Start& save(const std::string& key, int value) {
        saved.emplace_back(key, value);
        return *this;
    }
    Start& stage(int n) {
        screen = names::levelScreen;
        level = n;
        return *this;
    }
    Start& assetsAt(const std::string& dir) {
        assets = dir;
        return *this;
    }
    Start& testMode(const std::string& url) {
        test = true;
        levelUrl = url;
        return *this;
    }
};

inline app::Options headlessOptions(const Start& start, const std::string& dataDir) {
    app::Options o;
    o.headless = true;
    o.screen = start.screen;
    o.width = start.width;
    o.height = start.height;
    o.dataDir = dataDir;
    o.seed = start.seed;
    o.platform = start.platform;
    o.installed = start.installed;
    o.level = start.level;
    o.daily = start.daily;
    o.today = start.today;
    o.test = start.test;
    o.levelUrl = start.levelUrl;
    o.assetsDir = start.assets;
    o.recordFile = start.recordFile;
    o.replayFile = start.replayFile;
    o.gamesServer = start.gamesServer;
    return o;
}

// Runs one complete script, as `octogrid --headless --script` does, and returns its JSON lines.
inline std::vector<Json> runScript(const std::string& script, const std::string& dataDir,
                                   const Start& start = {}) {
    Vars::reset();
    for (const auto& [key, value] : start.saved) eng::Prefs(dataDir).set(key, value);
    app::Options o = headlessOptions(start, dataDir);
    o.scriptText = script;
    std::stringstream out;
    o.out = &out;
    {
        app::Game game(o);
        EXPECT_TRUE(game.ok());
        game.run();
    }
    Vars::reset();
    return jsonLines(out.str());
}

// A game that stays up between scripts, so a test (or a small automatic player) can look at the state
// and then decide what to script next. Script times are relative to the moment a script is played.
class Game {
public:
    explicit Game(const Start& start = {}) : folder_(start.dataDir.empty() ? data_.path() : start.dataDir) {
        Vars::reset();
        for (const auto& [key, value] : start.saved) eng::Prefs(folder_).set(key, value);
        app::Options o = headlessOptions(start, folder_);
        o.out = &out_;
        game_ = std::make_unique<app::Game>(o);
        EXPECT_TRUE(game_->ok());
        rt().frame();  // frame 0: the screen starts
    }
    ~Game() {
        game_.reset();
        Vars::reset();
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    eng::Runtime& rt() { return game_->runtime(); }
    // The game controller of the screen, the stage's or the classic one.
    ClassicManager& cm() {
        for (const char* name : names::gameControllers)
            if (auto* c = rt().find<ClassicManager>(name)) return *c;
        ADD_FAILURE() << "no game on this screen";
        return *rt().find<ClassicManager>(names::classicManager);
    }
    BLOCK& piece(int slot) { return *cm().pieces()[size_t(slot)]; }
    CUBE& cell(int x, int y) { return *cm().grid.cubes[size_t(x)][size_t(y)]; }
    double now() { return rt().time(); }
    const std::string& dataDir() const { return folder_; }

    // Plays a script whose times count from now, frame by frame to its end; returns its JSON lines.
    std::vector<Json> play(const std::string& script) {
        start(script);
        return finish();
    }
    // Starts a script whose times count from now. The pointer state lives in the script, so one gesture
    // (press, moves, release) must be one script; `runTo` stops inside it to look at the game.
    void start(const std::string& script) {
        std::stringstream in(script), shifted;
        base_ = now();
        for (std::string line; std::getline(in, line);) {
            std::stringstream words(line);
            std::string at, t, rest;
            if (!(words >> at >> t) || at != "at") continue;
            std::getline(words, rest);
            char time[32];
            std::snprintf(time, sizeof time, "%.6f", base_ + std::stod(t));
            shifted << "at " << time << rest << "\n";
        }
        out_.str("");
        out_.clear();
        auto s = eng::Script::parse(shifted.str(), out_);
        EXPECT_TRUE(s);
        running_ = s.get();
        if (!s) return;
        layouts::installScriptCommands(*s);
        rt().setScript(std::move(s));
    }
    // Frames until `t` seconds after the running script started.
    void runTo(double t) {
        while (now() + 1e-6 < base_ + t) rt().frame();
    }
    // Frames to the end of the running script; returns its JSON lines.
    std::vector<Json> finish() {
        while (running_ && !running_->finished() && !rt().quitting()) rt().frame();
        running_ = nullptr;
        return jsonLines(out_.str());
    }
    // Frames until `seconds` more game time have passed.
    void wait(double seconds) {
        const double end = now() + seconds;
        while (now() + 1e-6 < end) rt().frame();
    }
    Json dump() { return rt().dump(); }

    // The pointer position, in canvas units, that puts the anchor of the piece in `slot` on cell (x, y).
    std::pair<float, float> pointerFor(int slot, int x, int y) {
        eng::Vec2 p = app::pointerFor(rt(), piece(slot), x, y);
        return {p.x, p.y};
    }
    // Where to press to pick up the piece in `slot`: the centre of its touch area on screen.
    std::pair<float, float> pressFor(int slot) {
        eng::Vec2 p = app::pressFor(rt(), piece(slot));
        return {p.x, p.y};
    }
    // Script lines that pick up the piece in `slot` at time t and drop it on cell (x, y) `hold` later.
    std::string dropLines(int slot, int x, int y, double t = 0, double hold = 0.1) {
        return app::dropLines(rt(), piece(slot), x, y, t, hold);
    }
    // Deals the given shapes and waits until they have slid into their slots.
    void deal(int a, int b, int c) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "at 0 deal %d %d %d\n", a, b, c);
        play(buf);
        wait(0.35);
    }
    // Lays out a board: eight lines of eight digits, the top line first.
    void board(const std::string& lines) { play("at 0 board " + lines + "\n"); }

private:
    DataDir data_;
    std::string folder_;
    std::stringstream out_;
    double base_ = 0;
    eng::Script* running_ = nullptr;
    std::unique_ptr<app::Game> game_;
};

// The first legal move, preferring one that completes no line (to lose soon) or the one that completes
// the most (to clear lines through chains).
struct Choice {
    int slot = -1, x = 0, y = 0;
};
inline Choice chooseMove(ClassicManager& cm, bool mostLines) {
    Choice best;
    int bestLines = INT_MIN;
    const std::array<BLOCK*, 3> set = cm.pieces();
    for (int slot = 0; slot < 3; ++slot) {
        if (!set[size_t(slot)] || set[size_t(slot)]->used) continue;
        const BLOCKDATA::Matrix m = BLOCKDATA::get(set[size_t(slot)]->type);
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y) {
                if (!Rules::fitsAt(cm.grid.nums, m, x, y)) continue;
                Values after = cm.grid.nums;
                const std::vector<Index> P = Rules::placedCells(m, x, y);
                for (const Index& c : P) after[size_t(c.row)][size_t(c.col)] = 1;
                int lines = 0;
                Rules::getArr(after, P, lines);
                const int value = mostLines ? lines : -lines;
                if (value > bestLines) best = {slot, x, y}, bestLines = value;
            }
    }
    return best;
}

// Plays `moves` placements (fewer when the game ends), each settled before the next.
inline void playMoves(Game& game, int moves, bool mostLines) {
    for (int i = 0; i < moves && !game.cm().gameEnd; ++i) {
        const Choice c = chooseMove(game.cm(), mostLines);
        ASSERT_GE(c.slot, 0) << "a move is left while the game goes on";
        game.play(game.dropLines(c.slot, c.x, c.y));
        game.wait(0.9);
    }
}

// The value of the dump's board at cell (x, y).
inline int num(const Json& dump, int x, int y) {
    return dump["nums"][size_t(x)][size_t(y)].get<int>();
}

inline bool played(const Json& dump, const std::string& cue) {
    for (auto& s : dump["sounds"])
        if (s.get<std::string>() == cue) return true;
    return false;
}

// Sprites whose drawing is stretched on the way to the screen: each should have been drawn for the
// size it is shown at (only what a clip is scaling may be stretched).
inline std::vector<std::string> stretched(const eng::Runtime& rt) {
    std::vector<std::string> out;
    for (const eng::DrawItem& item : rt.lastDrawList().items) {
        if (item.isText || item.quad.fill) continue;
        const eng::DrawQuad& q = item.quad;
        if (q.srcW == q.dstW && q.srcH == q.dstH && q.dstX == std::round(q.dstX) &&
            q.dstY == std::round(q.dstY))
            continue;
        for (const auto& [name, sprites] : rt.atlas().all())
            for (const eng::AtlasSprite& s : sprites)
                if (s.texture == q.texture) out.push_back(name);
    }
    return out;
}

}  // namespace scenario

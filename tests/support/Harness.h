#pragma once
// A whole headless game driven by scripts: the program as it starts for a player (app::Game) on any of
// its screens, a throwaway data folder, and helpers that turn "drop this piece on that cell" into
// pointer lines. Shared by every suite that drives the real game. A game shows its runtime through the
// parts a test looks at (scene, controls, clock) and the frames it runs; tests/support/Scenario.h adds
// the whole runtime, for the suites that drive it directly.
#include <gtest/gtest.h>

#include <cstdint>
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

namespace eng {
class Clock;
class Controls;
class Platform;
class Runtime;
class Scene;
}  // namespace eng

namespace scenario {

using Json = nlohmann::json;

std::vector<Json> jsonLines(const std::string& text);

// A fresh data folder, removed afterwards.
class DataDir {
public:
    DataDir();
    ~DataDir();
    DataDir(const DataDir&) = delete;
    DataDir& operator=(const DataDir&) = delete;
    const std::string& path() const { return path_; }
    // Saved values as a previous run would have left them.
    void save(const std::string& key, int value) const;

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

app::Options headlessOptions(const Start& start, const std::string& dataDir);

// Runs one complete script, as `octogrid --headless --script` does, and returns its JSON lines.
std::vector<Json> runScript(const std::string& script, const std::string& dataDir, const Start& start = {});

// A game that stays up between scripts, so a test (or a small automatic player) can look at the state
// and then decide what to script next. Script times are relative to the moment a script is played.
class Game {
public:
    explicit Game(const Start& start = {});
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    eng::Runtime& rt();
    // The runtime's parts a test looks at (engine/Scene.h, Controls.h, Clock.h, Platform.h), and one
    // frame of it.
    eng::Scene& scene();
    const eng::Controls& controls();
    const eng::Clock& clock();
    eng::Platform& platform();
    void frame();
    // The game controller of the screen, the stage's or the classic one.
    ClassicManager& cm();
    BLOCK& piece(int slot) { return *cm().pieces()[size_t(slot)]; }
    CUBE& cell(int x, int y) { return *cm().grid.cubes[size_t(x)][size_t(y)]; }
    double now();
    const std::string& dataDir() const { return folder_; }

    // Plays a script whose times count from now, frame by frame to its end; returns its JSON lines.
    std::vector<Json> play(const std::string& script) {
        start(script);
        return finish();
    }
    // Starts a script whose times count from now. The pointer state lives in the script, so one gesture
    // (press, moves, release) must be one script; `runTo` stops inside it to look at the game.
    void start(const std::string& script);
    // Frames until `t` seconds after the running script started.
    void runTo(double t);
    // Frames to the end of the running script; returns its JSON lines.
    std::vector<Json> finish();
    // Frames until `seconds` more game time have passed.
    void wait(double seconds);
    Json dump();

    // The pointer position, in canvas units, that puts the anchor of the piece in `slot` on cell (x, y).
    std::pair<float, float> pointerFor(int slot, int x, int y);
    // Where to press to pick up the piece in `slot`: the centre of its touch area on screen.
    std::pair<float, float> pressFor(int slot);
    // Script lines that pick up the piece in `slot` at time t and drop it on cell (x, y) `hold` later.
    std::string dropLines(int slot, int x, int y, double t = 0, double hold = 0.1);
    // Deals the given shapes and waits until they have slid into their slots.
    void deal(int a, int b, int c);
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
Choice chooseMove(ClassicManager& cm, bool mostLines);

// Plays `moves` placements (fewer when the game ends), each settled before the next.
void playMoves(Game& game, int moves, bool mostLines);

// The value of the dump's board at cell (x, y).
inline int num(const Json& dump, int x, int y) {
    return dump["nums"][size_t(x)][size_t(y)].get<int>();
}

inline bool played(const Json& dump, const std::string& cue) {
    for (auto& s : dump["sounds"])
        if (s.get<std::string>() == cue) return true;
    return false;
}

}  // namespace scenario

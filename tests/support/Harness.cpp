/*
 * Runs the real game headless from a test and hands back the JSON lines it prints. runScript plays
 * one complete script and ends the game, while Game keeps one up: start shifts a script's times to
 * the present and gives it to the runtime, runTo and wait step frames, and finish steps to the
 * script's end and collects its output. Both write the saved values before they build the game,
 * and clear Vars before and after it. chooseMove and playMoves sit on top as a small automatic
 * player.
 */
#include "tests/support/Harness.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>

#include "engine/Runtime.h"

namespace scenario {

std::vector<Json> jsonLines(const std::string& text) {
    std::vector<Json> out;
    std::stringstream lines(text);
    // Only lines that open with a brace are parsed, so blank lines and plain messages among the
    // output are dropped.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] == '{') out.push_back(Json::parse(line));
    return out;
}

DataDir::DataDir() {
    static int counter = 0;
    // The process id keeps test programs running side by side apart, the counter the folders
    // within one: the third folder of process 4711 ends in "-4711-2".
    path_ = (std::filesystem::temp_directory_path() /
             ("octogrid-scenario-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
                .string();
    // A process id can come round again, so a folder left by a run that crashed is emptied first.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

DataDir::~DataDir() {
    std::filesystem::remove_all(path_);
}

void DataDir::save(const std::string& key, int value) const {
    eng::Prefs(path_).set(key, value);
}

// Leaves the output stream unset; the caller points it at a stream that must outlive the game.
app::Options headlessOptions(const Start& start, const std::string& dataDir) {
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

std::vector<Json> runScript(const std::string& script, const std::string& dataDir, const Start& start) {
    Vars::reset();
    for (const auto& [key, value] : start.saved) eng::Prefs(dataDir).set(key, value);
    app::Options o = headlessOptions(start, dataDir);
    o.scriptText = script;
    std::stringstream out;
    o.out = &out;
    {
        // The inner block destroys the game before Vars is reset and the output is read.
        app::Game game(o);
        EXPECT_TRUE(game.ok());
        game.run();
    }
    Vars::reset();
    return jsonLines(out.str());
}

// data_ is declared before folder_, so its path is ready here. Only data_'s own folder is deleted
// at the end; one named by the test stays for the next game.
Game::Game(const Start& start) : folder_(start.dataDir.empty() ? data_.path() : start.dataDir) {
    Vars::reset();
    for (const auto& [key, value] : start.saved) eng::Prefs(folder_).set(key, value);
    app::Options o = headlessOptions(start, folder_);
    o.out = &out_;
    game_ = std::make_unique<app::Game>(o);
    EXPECT_TRUE(game_->ok());
    rt().frame();  // frame 0: the screen starts
}

Game::~Game() {
    // The game goes first, while the Vars it ran with are still in place.
    game_.reset();
    Vars::reset();
}

eng::Runtime& Game::rt() {
    return game_->runtime();
}

eng::Scene& Game::scene() {
    return rt();
}

const eng::Controls& Game::controls() {
    return rt();
}

const eng::Clock& Game::clock() {
    return rt();
}

eng::Platform& Game::platform() {
    return rt().platform();
}

void Game::frame() {
    rt().frame();
}

ClassicManager& Game::cm() {
    for (const char* name : names::gameControllers)
        if (auto* c = rt().find<ClassicManager>(name)) return *c;
    ADD_FAILURE() << "no game on this screen";
    return *rt().find<ClassicManager>(names::classicManager);
}

double Game::now() {
    return rt().time();
}

// Moves each time by the present moment: with the clock at 2.5, "at 0.1 deal 1 2 3" becomes "at
// 2.600000 deal 1 2 3". Lines that don't begin with "at" and a time are left out.
void Game::start(const std::string& script) {
    std::stringstream in(script), shifted;
    base_ = now();
    for (std::string line; std::getline(in, line);) {
        std::stringstream words(line);
        std::string at, t, rest;
        if (!(words >> at >> t) || at != "at") continue;
        std::getline(words, rest);
        char time[32];
        // Six fixed decimals, because a stream's default of six significant digits would turn
        // 1234.5678 into 1234.57.
        std::snprintf(time, sizeof time, "%.6f", base_ + std::stod(t));
        shifted << "at " << time << rest << "\n";
    }
    // Drops the previous script's output, so finish returns this script's lines alone.
    out_.str("");
    out_.clear();
    auto s = eng::Script::parse(shifted.str(), out_);
    EXPECT_TRUE(s);
    // The runtime takes ownership below; this plain pointer only lets finish ask whether the
    // script is done. It is null after a failed parse, and finish then runs no frames.
    running_ = s.get();
    if (!s) return;
    layouts::installScriptCommands(*s);
    rt().setScript(std::move(s));
}

// The small tolerance saves an extra frame when the summed frame times land a hair short of t.
void Game::runTo(double t) {
    while (now() + 1e-6 < base_ + t) rt().frame();
}

std::vector<Json> Game::finish() {
    while (running_ && !running_->finished() && !rt().quitting()) rt().frame();
    running_ = nullptr;
    return jsonLines(out_.str());
}

void Game::wait(double seconds) {
    const double end = now() + seconds;
    while (now() + 1e-6 < end) rt().frame();
}

Json Game::dump() {
    return rt().dump();
}

std::pair<float, float> Game::pointerFor(int slot, int x, int y) {
    eng::Vec2 p = app::pointerFor(rt(), piece(slot), x, y);
    return {p.x, p.y};
}

std::pair<float, float> Game::pressFor(int slot) {
    eng::Vec2 p = app::pressFor(rt(), piece(slot));
    return {p.x, p.y};
}

std::string Game::dropLines(int slot, int x, int y, double t, double hold) {
    return app::dropLines(rt(), piece(slot), x, y, t, hold);
}

void Game::deal(int a, int b, int c) {
    char buf[64];
    // 64 bytes hold the longest case: 10 characters of command, three numbers of up to 11, two
    // spaces, the newline and the terminator make 47.
    std::snprintf(buf, sizeof buf, "at 0 deal %d %d %d\n", a, b, c);
    play(buf);
    wait(0.35);
}

// Tries each unused piece on each cell and keeps the first of the best; slot stays -1 when nothing
// fits.
Choice chooseMove(ClassicManager& cm, bool mostLines) {
    Choice best;
    int bestLines = INT_MIN;
    const std::array<BLOCK*, 3> set = cm.pieces();
    for (int slot = 0; slot < 3; ++slot) {
        if (!set[size_t(slot)] || set[size_t(slot)]->used) continue;
        const BLOCKDATA::Matrix m = BLOCKDATA::get(set[size_t(slot)]->type);
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y) {
                if (!Rules::fitsAt(cm.grid.nums, m, x, y)) continue;
                // The trial is made on a copy, so the game's own board is untouched.
                Values after = cm.grid.nums;
                const std::vector<Index> P = Rules::placedCells(m, x, y);
                for (const Index& c : P) after[size_t(c.row)][size_t(c.col)] = 1;
                int lines = 0;
                Rules::getArr(after, P, lines);
                // Negating the count lets one comparison serve both aims: for spots completing 0
                // and 2 lines the values are 0 and 2, or 0 and -2.
                const int value = mostLines ? lines : -lines;
                if (value > bestLines) best = {slot, x, y}, bestLines = value;
            }
    }
    return best;
}

void playMoves(Game& game, int moves, bool mostLines) {
    for (int i = 0; i < moves && !game.cm().gameEnd; ++i) {
        const Choice c = chooseMove(game.cm(), mostLines);
        // A failed assertion leaves this function only; the calling test carries on.
        ASSERT_GE(c.slot, 0) << "a move is left while the game goes on";
        game.play(game.dropLines(c.slot, c.x, c.y));
        game.wait(0.9);
    }
}

}  // namespace scenario

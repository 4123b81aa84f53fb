#include "app/Shots.h"

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

#include "app/Gestures.h"
#include "engine/Prefs.h"
#include "engine/Runtime.h"
#include "game/board/Geometry.h"
#include "game/classic/ClassicManager.h"
#include "game/ground/Names.h"
#include "game/levelgen/Daily.h"
#include "platform/sdl/Paths.h"

namespace app {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Faults = std::vector<std::string>;

namespace {

// A throwaway folder for one headless game; empty when the system has no usable temporary folder.
std::string scratchDir(const std::string& tag) {
    static int serial = 0;
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec) {
        std::cerr << "octogrid: no temporary folder for the screenshots' games: " << ec.message() << "\n";
        return "";
    }
    fs::path dir =
        tmp / ("octogrid-shots-" + std::to_string(::getpid()) + "-" + tag + "-" + std::to_string(serial++));
    fs::remove_all(dir, ec);
    if (!fs::create_directories(dir, ec)) {
        std::cerr << "octogrid: cannot make " << dir.string() << ": " << ec.message() << "\n";
        return "";
    }
    return dir.string();
}

// Removes its folder when it goes.
struct Scratch {
    std::string path;
    explicit Scratch(const std::string& tag) : path(scratchDir(tag)) {}
    ~Scratch() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
};

Options headlessAt(const Options& base, int w, int h, const std::string& screen, const std::string& data) {
    // Whatever is not set here, such as the assets and cache folders, comes from the caller's
    // options. The fixed seed makes repeated runs start from the same random state.
    Options o = base;
    o.shotsDir.clear();
    o.scriptFile.clear();
    o.scriptText.clear();
    o.headless = true;
    o.width = w;
    o.height = h;
    o.seed = 7;
    o.screen = screen;
    o.dataDir = data;
    return o;
}

// The pointer lines for a gesture depend on the pieces' shapes and the screen, so a first game
// deals the same shapes and measures them.
std::string gesture(const Options& base, int w, int h, std::array<int, 3> shapes, int slot, int x, int y,
                    double t, bool release) {
    Scratch data("probe");
    if (data.path.empty()) return "";
    Game probe(headlessAt(base, w, h, names::classicScreen, data.path));
    if (!probe.ok()) return "";
    eng::Runtime& rt = probe.runtime();
    rt.frame();
    auto* cm = rt.find<ClassicManager>(names::classicManager);
    if (!cm) return "";
    cm->deal(shapes);
    for (int i = 0; i < 30; ++i) rt.frame();  // the slide-in
    return dropLines(rt, *cm->pieces()[size_t(slot)], x, y, t, 0.2, release);
}

// The stages the stage shots play, so that what they show does not move when the game's own 300
// stage files are made again. Board lines run from the top row down.
struct StageFile {
    int number;
    const char* text;
};
// Stage 10: three missions for the preview, and cells held by one up to nine chains for the board.
constexpr StageFile kChained{10,
                             "{\"remove\":\"\"}\n"
                             "{\"mission1\":\"2_6\",\"mission2\":\"13_8\",\"mission3\":\"1_300\","
                             "\"mission4\":\"0_0\"}\n"
                             "0,0,0,0,0,0,0,0,\n"
                             "0,0,0,0,0,0,0,0,\n"
                             "0,0,0,0,0,0,0,0,\n"
                             "0,0,0,0,0,0,0,0,\n"
                             "0,0,0,0,0,0,0,0,\n"
                             "0,0,43,0,0,39,0,0,\n"
                             "0,52,30,0,0,30,65,0,\n"
                             "11,20,72,30,0,14,20,57,\n"};
// Stage 5: the bottom row full but for x = 4, three of its cells chained (two chains at x = 1 and
// x = 5, one at x = 7): a single cell dropped there breaks a chain of each.
constexpr StageFile kChainRow{5,
                              "{\"remove\":\"\"}\n"
                              "{\"mission1\":\"2_3\",\"mission2\":\"0_0\",\"mission3\":\"0_0\","
                              "\"mission4\":\"0_0\"}\n"
                              "0,0,0,0,0,0,0,0,\n"
                              "0,0,0,0,0,0,0,0,\n"
                              "0,0,0,0,0,0,0,0,\n"
                              "0,0,0,0,0,0,0,0,\n"
                              "0,0,0,0,0,0,0,0,\n"
                              "0,0,0,0,0,0,0,0,\n"
                              "20,0,0,0,0,0,0,50,\n"
                              "10,62,30,40,0,22,60,71,\n"};
// Stage 4: four lines to clear, and an empty board (the shot lays its own).
constexpr StageFile kFourLinesToWin{4,
                                    "{\"remove\":\"\"}\n"
                                    "{\"mission1\":\"2_4\",\"mission2\":\"0_0\",\"mission3\":\"0_0\","
                                    "\"mission4\":\"0_0\"}\n"};
constexpr StageFile kStageFiles[] = {kChained, kChainRow, kFourLinesToWin};

// An assets folder holding the game's fonts and the shots' stage files; empty path on failure.
bool makeAssets(const Options& base, const std::string& dir) {
    const std::string assets = base.assetsDir.empty() ? plat::findAssetsDir() : base.assetsDir;
    std::error_code ec;
    fs::create_directory_symlink(fs::absolute(assets + "/fonts", ec), dir + "/fonts", ec);
    if (ec) {
        std::cerr << "octogrid: cannot link the fonts into " << dir << ": " << ec.message() << "\n";
        return false;
    }
    fs::create_directories(dir + "/map", ec);
    for (const StageFile& stage : kStageFiles) {
        std::ofstream out(dir + "/map/" + std::to_string(stage.number) + ".txt", std::ios::binary);
        out << stage.text;
        if (!out) {
            std::cerr << "octogrid: cannot write the stage files into " << dir << "\n";
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- what each shot's dump must say

void want(Faults& f, bool ok, const std::string& what) {
    if (!ok) f.push_back(what);
}

// The value at `pointer` ("/panel/pause") is `value`.
void wantAt(Faults& f, const Json& d, const std::string& pointer, const Json& value) {
    const Json::json_pointer at(pointer);
    if (!d.contains(at))
        f.push_back(pointer + " is missing, not " + value.dump());
    else if (d[at] != value)
        f.push_back(pointer + " is " + d[at].dump() + ", not " + value.dump());
}

int cell(const Json& d, const char* board, int x, int y) {
    const Json::json_pointer at("/" + std::string(board) + "/" + std::to_string(x) + "/" + std::to_string(y));
    return d.contains(at) && d[at].is_number_integer() ? d[at].get<int>() : -1;
}

int count(const Json& d, const char* board, const std::function<bool(int)>& which) {
    int n = 0;
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) n += which(cell(d, board, x, y)) ? 1 : 0;
    return n;
}

// The menu's strip: `clearLevel` stages open, the next current, the rest locked.
void wantStrip(Faults& f, const Json& d, int clearLevel) {
    wantAt(f, d, "/screen", "MAIN");
    wantAt(f, d, "/prefs/clearLevel", clearLevel);
    const Json& stages = d.value("stages", Json::array());
    want(f, stages.size() == 300, "the strip has " + std::to_string(stages.size()) + " stages, not 300");
    for (size_t i = 0; i < stages.size(); ++i) {
        const char* should = int(i) < clearLevel ? "open" : int(i) == clearLevel ? "current" : "locked";
        if (stages[i] != should) {
            f.push_back("stage " + std::to_string(i + 1) + " is " + stages[i].dump() + ", not " + should);
            break;
        }
    }
    // The strip has come to rest on the current stage's row, or as near it as its end lets it come.
    const double target = d.value("scrollTarget", -1.0), scroll = d.value("scroll", -1.0);
    const double before = d.contains("earlier") ? d["earlier"].value("scroll", -1.0) : -1.0;
    want(f, std::abs(scroll - before) < 0.5 && scroll >= 0 && scroll <= target + 0.5,
         "the strip is still moving at " + std::to_string(scroll) + ", on its way to " +
             std::to_string(target));
}

void wantPlaying(Faults& f, const Json& d, const char* screen) {
    wantAt(f, d, "/screen", screen);
    wantAt(f, d, "/state", 0);
    wantAt(f, d, "/isPause", false);
    wantAt(f, d, "/panel/shown", false);
}

void wantPaused(Faults& f, const Json& d) {
    wantAt(f, d, "/screen", "CLASSIC");
    wantAt(f, d, "/isPause", true);
    wantAt(f, d, "/panel/shown", true);
    wantAt(f, d, "/panel/pause", true);
}

// The offer of a continue, for the first time in the game.
void wantContinue(Faults& f, const Json& d, const char* screen) {
    wantAt(f, d, "/screen", screen);
    wantAt(f, d, "/state", 2);
    wantAt(f, d, "/isContinueOpen", true);
    wantAt(f, d, "/panel/continue", true);
    wantAt(f, d, "/panel/gameOver", false);
    wantAt(f, d, "/ads/overlay", "none");
}

// The pieces waiting are these shapes, none placed.
void wantPieces(Faults& f, const Json& d, std::array<int, 3> shapes) {
    const Json& pieces = d.value("pieces", Json::array());
    for (size_t i = 0; i < 3; ++i) {
        const bool there =
            i < pieces.size() && pieces[i].value("type", 0) == shapes[i] && !pieces[i].value("used", true);
        want(f, there,
             "piece " + std::to_string(i + 1) + " is not a waiting shape " + std::to_string(shapes[i]));
    }
}

// ---------------------------------------------------------------- the shots

// A board one drop away from four lines (two rows and two columns) for the 3 x 3 square at (3, 0).
const char* kFourLines =
    "at 0.2 board 00056000 00042000 00031000 00027000 00065000 00000000 12300045 67100023\n";
// A board where only one-cell pieces fit, and a single cell at (0, 0) completes nothing.
const char* kAlmostFull =
    "at 0.2 board 02345671 34567123 45671234 56712345 67123456 71234567 12345672 03456710\n";
// The stage screens close their preview first (the back key), so the board can be played at once.
const char* kSkipPreview = "at 0.1 key back\n";
// Two rows one cell short at x = 7: a vertical domino there completes both.
const char* kTwoRows = "board 00000000 00000000 00000000 00000000 00000000 00000000 34563450 65436540\n";

struct Shot {
    std::string name;
    std::string screen;
    double at;                                        // when the picture is taken
    std::function<std::string(int w, int h)> script;  // what is played before
    std::function<void(Faults&, const Json&)> check;  // what the dump of that frame must say
    int platform = -1;
    std::vector<std::string> installed = {};  // games the more-games screen finds installed
    int level = 0;                            // the stage LEVEL plays
    int clearLevel = 0;                       // the saved highest cleared stage
    std::string today = {};                   // the daily calendar's today, YYYY-MM-DD
    // Further saved values, as a previous run left them. A shot that names no "guideDone" plays as if a
    // piece had been placed before (1), so the first-play guidance shows only where it is the subject.
    std::map<std::string, int> saved = {};
};

std::string nothing(int, int) {
    return "";
}

std::vector<Shot> shots(const Options& base) {
    auto lossScript = [&base](int w, int h) {
        return std::string(kAlmostFull) + "at 0.2 deal 7 8 8\n" +
               gesture(base, w, h, {7, 8, 8}, 0, 0, 0, 1.5, true);
    };
    auto exitDialog = [](Faults& f, const Json& d) {
        wantAt(f, d, "/screen", "MAIN");
        wantAt(f, d, "/exitPanel", true);
    };
    return {
        {"main-new", "MAIN", 1.5, nothing,
         [](Faults& f, const Json& d) {
             wantStrip(f, d, 0);
             wantAt(f, d, "/exitPanel", false);
             wantAt(f, d, "/resumable", false);
         }},
        {"main-stage5",
         "MAIN",
         1.5,
         nothing,
         [](Faults& f, const Json& d) { wantStrip(f, d, 4); },
         -1,
         {},
         0,
         4},
        {"main-allclear",
         "MAIN",
         2.5,
         nothing,
         [](Faults& f, const Json& d) { wantStrip(f, d, 300); },
         -1,
         {},
         0,
         300},
        // This month's calendar: a run of three days won ending yesterday, an earlier day won, today open.
        {"daily-calendar",
         "DAILY",
         1.0,
         nothing,
         [](Faults& f, const Json& d) {
             wantAt(f, d, "/screen", "DAILY");
             wantAt(f, d, "/today", "2027-01-13");
             wantAt(f, d, "/streak", 3);
             wantAt(f, d, "/bestStreak", 3);
             wantAt(f, d, "/days/12", "today");
             wantAt(f, d, "/days/13", "locked");
         },
         -1,
         {},
         0,
         0,
         "2027-01-13",
         {{"dailyWon_202701", (1 << 3) | (1 << 9) | (1 << 10) | (1 << 11)}}},
        {"main-exit", "MAIN", 1.4, [](int, int) { return std::string("at 1.0 key back\n"); },
         [=](Faults& f, const Json& d) {
             exitDialog(f, d);
             wantAt(f, d, "/ads/banner2", false);
         }},
        {"main-android-exit", "MAIN", 1.4, [](int, int) { return std::string("at 1.0 key back\n"); },
         [=](Faults& f, const Json& d) {
             exitDialog(f, d);
             wantAt(f, d, "/ads/banner2", true);  // the medium rectangle above the dialog
         },
         1},
        {"main-settings", "MAIN", 1.4, [](int, int) { return std::string("at 1.0 tap settings\n"); },
         [](Faults& f, const Json& d) {
             wantAt(f, d, "/screen", "MAIN");
             wantAt(f, d, "/settingsPanel", true);
         }},
        {"main-android-settings", "MAIN", 1.4, [](int, int) { return std::string("at 1.0 tap settings\n"); },
         [](Faults& f, const Json& d) {
             wantAt(f, d, "/screen", "MAIN");
             wantAt(f, d, "/settingsPanel", true);
         },
         1},
        {"more-installed",
         "MORE",
         0.5,
         nothing,
         [](Faults& f, const Json& d) {
             wantAt(f, d, "/screen", "MORE");
             int installed = 0;
             for (const Json& slot : d.value("slots", Json::array()))
                 if (slot.value("grey", false)) ++installed;
             want(f, installed == 2, std::to_string(installed) + " games are shown installed, not 2");
         },
         -1,
         {"com.lanternfish.tiles2", "com.lanternfish.orbit"}},
        {"classic-idle", "CLASSIC", 0.9, [](int, int) { return std::string("at 0.2 deal 25 8 21\n"); },
         [](Faults& f, const Json& d) {
             wantPlaying(f, d, "CLASSIC");
             wantPieces(f, d, {25, 8, 21});
             want(f, count(d, "nums", [](int v) { return v != 0; }) == 0, "the board is not empty");
         }},
        {"classic-guide",
         "CLASSIC",
         1.2,
         [](int, int) { return std::string("at 0.2 deal 25 8 21\n"); },
         [](Faults& f, const Json& d) {
             wantPlaying(f, d, "CLASSIC");
             wantAt(f, d, "/guide", true);
             wantAt(f, d, "/prefs/guideDone", 0);
         },
         -1,
         {},
         0,
         0,
         "",
         {{"guideDone", 0}}},
        {"classic-holding", "CLASSIC", 1.3,
         [&base](int w, int h) {
             return std::string(kFourLines) + "at 0.2 deal 8 25 7\n" +
                    gesture(base, w, h, {8, 25, 7}, 0, 3, 0, 0.8, false);
         },
         [](Faults& f, const Json& d) {
             wantPlaying(f, d, "CLASSIC");
             wantPieces(f, d, {8, 25, 7});
             // Held over the board, wherever the screen's shape puts the waiting pieces.
             const Json::json_pointer x("/pieces/0/pos/0"), y("/pieces/0/pos/1");
             want(f,
                  d.contains(x) && d.contains(y) && std::abs(d[x].get<double>()) < BoardGeometry::width / 2 &&
                      d[y].get<double>() > BoardGeometry::cornerY &&
                      d[y].get<double>() < BoardGeometry::cornerY + BoardGeometry::height,
                  "the first piece is not held over the board");
             wantAt(f, d, "/score", 0);
         }},
        {"classic-clearing", "CLASSIC", 1.36,
         [&base](int w, int h) {
             return std::string(kFourLines) + "at 0.2 deal 8 25 7\n" +
                    gesture(base, w, h, {8, 25, 7}, 0, 3, 0, 0.8, true);
         },
         [](Faults& f, const Json& d) {
             wantPlaying(f, d, "CLASSIC");
             // Two rows (x = 3, 4) and two columns (y = 0, 1) are gone from the board, while some of
             // their cells still show.
             int left = 0, showing = 0;
             for (int i = 0; i < 8; ++i)
                 for (auto [x, y] : {std::pair{3, i}, {4, i}, {i, 0}, {i, 1}}) {
                     left += cell(d, "nums", x, y) != 0;
                     showing += cell(d, "shown", x, y) != 0;
                 }
             want(f, left == 0, "the four lines have not cleared");
             want(f, showing > 0, "the lines are not clearing any more");
             wantAt(f, d, "/pieces/0/used", true);
         }},
        // A best of 60 beaten by a clear of four lines: its "+100" over its word and the new best's
        // celebration, the score still counting up.
        {"classic-newbest",
         "CLASSIC",
         1.5,
         [&base](int w, int h) {
             return std::string(kFourLines) + "at 0.2 deal 8 25 7\n" +
                    gesture(base, w, h, {8, 25, 7}, 0, 3, 0, 0.8, true);
         },
         [](Faults& f, const Json& d) {
             wantPlaying(f, d, "CLASSIC");
             wantAt(f, d, "/best", 9 + 4 * 10 + 60);
         },
         -1,
         {},
         0,
         0,
         "",
         {{"classicBestScore", 60}}},
        {"classic-paused", "CLASSIC", 1.3,
         [](int, int) { return std::string("at 0.2 deal 25 8 21\nat 0.8 tap pauseGame\n"); },
         [](Faults& f, const Json& d) {
             wantPaused(f, d);
             wantAt(f, d, "/ads/banner2", false);
         }},
        {"classic-settings", "CLASSIC", 1.8,
         [](int, int) {
             return std::string("at 0.2 deal 25 8 21\nat 0.8 tap pauseGame\nat 1.3 tap settings\n");
         },
         [](Faults& f, const Json& d) {
             wantPaused(f, d);
             wantAt(f, d, "/settingsPanel", true);
         }},
        {"classic-continue", "CLASSIC", 4.6, lossScript,
         [](Faults& f, const Json& d) { wantContinue(f, d, "CLASSIC"); }},
        {"classic-video", "CLASSIC", 6.5,
         [=](int w, int h) { return lossScript(w, h) + "at 4.6 tap showRewardAds\n"; },
         [](Faults& f, const Json& d) {
             wantAt(f, d, "/screen", "CLASSIC");
             wantAt(f, d, "/ads/overlay", "reward");
             wantAt(f, d, "/isContinueOpen", true);
         }},
        {"classic-gameover", "CLASSIC", 5.0,
         [=](int w, int h) { return lossScript(w, h) + "at 4.6 tap closeContinue\n"; },
         [](Faults& f, const Json& d) {
             wantAt(f, d, "/screen", "CLASSIC");
             // Declined, the offer leaves the state at 2: the result is shown in its place.
             wantAt(f, d, "/gameEnd", true);
             wantAt(f, d, "/isContinueOpen", false);
             wantAt(f, d, "/panel/gameOver", true);
             wantAt(f, d, "/panel/continue", false);
         }},
        {"classic-android-banner", "CLASSIC", 1.5,
         [](int, int) { return std::string("at 0.2 deal 25 8 21\n"); },
         [](Faults& f, const Json& d) {
             wantPlaying(f, d, "CLASSIC");
             wantAt(f, d, "/ads/banner", true);
         },
         1},
        {"classic-android-pause", "CLASSIC", 1.8,
         [](int, int) { return std::string("at 0.2 deal 25 8 21\nat 1.2 tap pauseGame\n"); },
         [](Faults& f, const Json& d) {
             wantPaused(f, d);
             wantAt(f, d, "/ads/banner2", true);
         },
         1},
        {"stage-preview",
         "LEVEL",
         0.6,
         nothing,
         [](Faults& f, const Json& d) {
             wantAt(f, d, "/screen", "LEVEL");
             wantAt(f, d, "/level", kChained.number);
             wantAt(f, d, "/preview", true);
             for (auto [slot, num] : {std::pair{0, 2}, {1, 13}, {2, 1}, {3, 0}})
                 wantAt(f, d, "/missions/" + std::to_string(slot) + "/num", num);
         },
         -1,
         {},
         kChained.number},
        {"stage-chains",
         "LEVEL",
         0.9,
         [](int, int) { return std::string(kSkipPreview) + "at 0.2 deal 26 3 12\n"; },
         [](Faults& f, const Json& d) {
             wantPlaying(f, d, "LEVEL");
             wantAt(f, d, "/level", kChained.number);
             wantAt(f, d, "/preview", false);
             wantPieces(f, d, {26, 3, 12});
             // The stage file's chains, from one to nine.
             for (auto [x, y, chains] : {std::array{3, 0, 0},
                                         {0, 0, 1},
                                         {2, 1, 0},
                                         {1, 1, 2},
                                         {2, 2, 3},
                                         {5, 0, 4},
                                         {6, 1, 5},
                                         {7, 0, 7},
                                         {5, 2, 9}})
                 want(f, cell(d, "locks", x, y) == chains,
                      "cell " + std::to_string(x) + "," + std::to_string(y) + " has " +
                          std::to_string(cell(d, "locks", x, y)) + " chains, not " + std::to_string(chains));
         },
         -1,
         {},
         kChained.number},
        {"stage-chain-break",
         "LEVEL",
         1.32,
         [&base](int w, int h) {
             return std::string(kSkipPreview) + "at 0.2 deal 7 25 1\n" +
                    gesture(base, w, h, {7, 25, 1}, 0, 4, 0, 0.8, true);
         },
         [](Faults& f, const Json& d) {
             wantPlaying(f, d, "LEVEL");
             wantAt(f, d, "/level", kChainRow.number);
             // The bottom row is complete: each chained cell has lost a chain and stays, the others go.
             for (auto [x, chains] : {std::pair{1, 1}, {5, 1}, {7, 0}}) {
                 want(f, cell(d, "locks", x, 0) == chains && cell(d, "nums", x, 0) != 0,
                      "cell " + std::to_string(x) + ",0 has not broken one of its chains");
             }
             for (int x : {0, 2, 3, 4, 6})
                 want(f, cell(d, "nums", x, 0) == 0, "cell " + std::to_string(x) + ",0 has not cleared");
             wantAt(f, d, "/missions/0/count", 2);
         },
         -1,
         {},
         kChainRow.number},
        {"stage-cleared",
         "LEVEL",
         4.0,
         [&base](int w, int h) {
             return std::string(kSkipPreview) + "at 0.2 " + kTwoRows + "at 0.2 deal 20 20 20\n" +
                    gesture(base, w, h, {20, 20, 20}, 0, 7, 0, 0.8, true) + "at 1.8 " + kTwoRows +
                    gesture(base, w, h, {20, 20, 20}, 1, 7, 0, 2.0, true);
         },
         [](Faults& f, const Json& d) {
             wantAt(f, d, "/screen", "LEVEL");
             wantAt(f, d, "/level", kFourLinesToWin.number);
             wantAt(f, d, "/state", 1);
             wantAt(f, d, "/panel/clear", true);
             wantAt(f, d, "/prefs/clearLevel", kFourLinesToWin.number);
         },
         -1,
         {},
         kFourLinesToWin.number,
         kFourLinesToWin.number - 1},
        {"stage-continue",
         "LEVEL",
         4.6,
         [=](int w, int h) { return kSkipPreview + lossScript(w, h); },
         [](Faults& f, const Json& d) {
             wantContinue(f, d, "LEVEL");
             wantAt(f, d, "/level", kChained.number);
         },
         -1,
         {},
         kChained.number,
         kChained.number - 1},
    };
}

// The last dump line a run printed, with the one before it as its "earlier".
std::optional<Json> lastDump(const std::string& out) {
    std::vector<Json> dumps;
    std::stringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] != '{') continue;
        Json j = Json::parse(line, nullptr, false);
        if (!j.is_discarded() && j.contains("screen")) dumps.push_back(std::move(j));
    }
    if (dumps.empty()) return std::nullopt;
    Json last = dumps.back();
    if (dumps.size() > 1) last["earlier"] = dumps[dumps.size() - 2];
    return last;
}

// The shots also taken sideways, on a phone held so and on a tablet: the game screens as they are
// played (the first-play guidance's text stands beside the board there), and the menu.
constexpr std::array<const char*, 9> kSideways{"main-new",        "classic-idle",      "classic-guide",
                                               "classic-holding", "classic-paused",    "classic-gameover",
                                               "stage-preview",   "stage-chain-break", "stage-cleared"};

}  // namespace

std::vector<std::string> sidewaysShotNames() {
    return {kSideways.begin(), kSideways.end()};
}

std::vector<std::string> shotNames() {
    std::vector<std::string> out;
    for (const Shot& shot : shots(Options{})) out.push_back(shot.name);
    return out;
}

std::vector<std::string> shotFaults(const std::string& name, const Json& dump) {
    for (const Shot& shot : shots(Options{})) {
        if (shot.name != name) continue;
        Faults f;
        shot.check(f, dump);
        return f;
    }
    return {"no shot is called " + name};
}

std::vector<std::string> writeShot(const Options& base, const std::string& name, int w, int h,
                                   const std::string& file) {
    const std::vector<Shot> all = shots(base);
    auto shot = std::find_if(all.begin(), all.end(), [&](const Shot& s) { return s.name == name; });
    if (shot == all.end()) return {"no shot is called " + name};
    Scratch data("run"), assets("assets");
    if (data.path.empty() || assets.path.empty() || !makeAssets(base, assets.path))
        return {"no folders to play it in"};
    if (shot->clearLevel && !eng::Prefs(data.path).set("clearLevel", shot->clearLevel))
        return {"cannot save the cleared stages"};
    if (!shot->saved.count("guideDone") && !eng::Prefs(data.path).set("guideDone", 1))
        return {"cannot save guideDone"};
    for (const auto& [key, value] : shot->saved)
        if (!eng::Prefs(data.path).set(key, value)) return {"cannot save " + key};
    std::error_code ec;
    fs::remove_all(file, ec);
    Options o = headlessAt(base, w, h, shot->screen, data.path);
    o.assetsDir = assets.path;
    o.platform = shot->platform;
    o.installed = shot->installed;
    if (shot->level) o.level = shot->level;
    if (const auto today = levels::parseDate(shot->today)) o.today = int(levels::dayNumber(*today));
    char at[32], earlier[32];
    std::snprintf(at, sizeof at, "at %.3f ", shot->at);
    std::snprintf(earlier, sizeof earlier, "at %.3f ", shot->at - 0.25);
    // The picture and the last dump report the same frame; the dump before it shows what was still
    // moving. A headless run ends with its script.
    o.scriptText = shot->script(w, h) + earlier + "dump\n" + at + "screenshot " + file + "\n" + at + "dump\n";
    std::stringstream sink;
    o.out = &sink;
    {
        Game game(o);
        if (game.run() != 0) return {"the game did not run"};
    }
    Faults faults;
    if (!fs::is_regular_file(file, ec)) faults.push_back("no picture was written");
    if (std::optional<Json> dump = lastDump(sink.str()))
        shot->check(faults, *dump);
    else
        faults.push_back("no dump of the frame");
    return faults;
}

int writeShots(const Options& base) {
    std::error_code ec;
    fs::create_directories(base.shotsDir, ec);
    if (ec) {
        std::cerr << "octogrid: cannot make the folder " << base.shotsDir << ": " << ec.message() << "\n";
        return 1;
    }
    int failures = 0;
    const std::vector<std::string> upright = shotNames(), sideways = sidewaysShotNames();
    for (auto [w, h] :
         {std::pair{540, 960}, std::pair{1080, 2340}, std::pair{844, 390}, std::pair{1180, 820}}) {
        for (const std::string& name : w > h ? sideways : upright) {
            const std::string size = std::to_string(w) + "x" + std::to_string(h);
            const std::string path = (fs::path(base.shotsDir) / (name + "-" + size + ".png")).string();
            const Faults faults = writeShot(base, name, w, h, path);
            if (faults.empty()) {
                std::cout << path << "\n";
                continue;
            }
            ++failures;
            for (const std::string& fault : faults)
                std::cerr << name << " at " << size << ": " << fault << "\n";
        }
    }
    if (failures) std::cerr << "octogrid: " << failures << " shots do not show what their names say\n";
    return failures == 0 ? 0 : 1;
}

}  // namespace app

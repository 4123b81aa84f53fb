/*
 * Plays a list of short scripted games headless, at two screen sizes, and keeps one PNG from each.
 * For each entry writeShots prepares a data folder, builds the script, runs it in a Game of its
 * own and checks that the picture appeared. Scripts that drag a piece call gesture while they are
 * being built, and that runs a second game just to measure pointer positions. So two games'
 * folders can exist during one shot, and a script is valid only for the size it was built for.
 */
#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>

#include "app/Game.h"
#include "app/Gestures.h"
#include "engine/Prefs.h"
#include "engine/Runtime.h"
#include "game/classic/ClassicManager.h"
#include "game/shell/Names.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// A throwaway data folder for one headless game; empty when the system has no usable temporary folder.
std::string scratchDir(const std::string& tag) {
    // Only builds the path. The process id keeps simultaneous runs apart. The tag keeps the
    // probe's folder from the shot's: gesture deletes its folder when the shot's may already hold
    // a saved clearLevel.
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec) {
        std::cerr << "octogrid: no temporary folder for the screenshots' games: " << ec.message() << "\n";
        return "";
    }
    return (tmp / ("octogrid-shots-" + std::to_string(::getpid()) + "-" + tag)).string();
}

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
    // The probe plays the classic screen even when the lines are for a LEVEL shot, so both screens
    // must lay out board and hand alike. On failure the result is empty and the shot's script
    // simply lacks the drag.
    std::string data = scratchDir("probe");
    if (data.empty()) return "";
    std::string lines;
    {
        Game probe(headlessAt(base, w, h, names::classicScreen, data));
        if (!probe.ok()) return "";
        eng::Runtime& rt = probe.runtime();
        rt.frame();
        auto* cm = rt.find<ClassicManager>(names::classicManager);
        if (!cm) return "";
        cm->deal(shapes);
        // The press point is read from where the piece lies, so measuring sooner would catch it on
        // its way.
        for (int i = 0; i < 30; ++i) rt.frame();  // the slide-in
        lines = dropLines(rt, *cm->pieces()[size_t(slot)], x, y, t, 0.2, release);
    }
    // The block above has already destroyed the probe, so the folder is removed only after its
    // game has ended.
    std::error_code ec;
    fs::remove_all(data, ec);
    return lines;
}

// A board one drop away from four lines (two rows and two columns) for the 3 x 3 square at (3, 0).
const char* kFourLines =
    "at 0.2 board 00056000 00042000 00031000 00027000 00065000 00000000 12300045 67100023\n";
// A board where only one-cell pieces fit, and a single cell at (0, 0) completes nothing.
const char* kAlmostFull =
    "at 0.2 board 02345671 34567123 45671234 56712345 67123456 71234567 12345672 03456710\n";

// The list below fills these fields by position, so their order matters. level reaches the game as
// an option, clearLevel through its saved preferences; 0 leaves either one unset.
struct Shot {
    std::string name;
    std::string screen;
    int platform = -1;
    std::function<std::string(int w, int h)> script;  // "%s" stands for the PNG path
    std::vector<std::string> installed = {};          // games the more-games screen finds installed
    int level = 0;                                    // the stage LEVEL plays
    int clearLevel = 0;                               // the saved highest cleared stage
};

// The stage screens close their preview first (the back key), so the board can be played at once.
const char* kSkipPreview = "at 0.1 key back\n";
// Two rows one cell short at x = 7: a vertical domino there completes both.
const char* kTwoRows = "board 00000000 00000000 00000000 00000000 00000000 00000000 34563450 65436540\n";

// The lambdas hold a reference to base, so the list must not outlive it. Building the list starts
// no game; a probe runs only when a script is called.
std::vector<Shot> shots(const Options& base) {
    auto lossScript = [&base](int w, int h) {
        // The board has three holes: (0, 0), (7, 0) and (0, 7). The single cell, shape 7, fills
        // (0, 0), yet row 0 still lacks x = 7 and column 0 lacks y = 7, so nothing clears. The two
        // 3 x 3 squares left in the hand then fit nowhere, which ends the game.
        return std::string(kAlmostFull) + "at 0.2 deal 7 8 8\n" +
               gesture(base, w, h, {7, 8, 8}, 0, 0, 0, 1.5, true);
    };
    return {
        {"main-new", "MAIN", -1, [](int, int) { return std::string("at 1.5 screenshot %s\n"); }},
        {"main-stage5", "MAIN", -1, [](int, int) { return std::string("at 1.5 screenshot %s\n"); }, {}, 0, 4},
        {"main-allclear",
         "MAIN",
         -1,
         [](int, int) { return std::string("at 2.5 screenshot %s\n"); },
         {},
         0,
         300},
        {"main-exit",
         "MAIN",
         -1,
         [](int, int) { return std::string("at 1.0 key back\nat 1.4 screenshot %s\n"); },
         {},
         4},
        {"main-android-exit",
         "MAIN",
         1,
         [](int, int) { return std::string("at 1.0 key back\nat 1.4 screenshot %s\n"); },
         {},
         4},
        {"more-installed",
         "MORE",
         -1,
         [](int, int) { return std::string("at 0.5 screenshot %s\n"); },
         {"com.lanternfish.tiles2", "com.lanternfish.orbit"}},
        {"classic-idle", "CLASSIC", -1,
         [](int, int) { return std::string("at 0.2 deal 25 8 21\nat 0.9 screenshot %s\n"); }},
        {"classic-holding", "CLASSIC", -1,
         [&base](int w, int h) {
             // The square would cover x 3 to 5 and y 0 to 2: the gaps of rows 0 and 1 and the feet
             // of columns 3 and 4. It is moved there at 0.9 and never released, so it is still
             // held at 1.3.
             return std::string(kFourLines) + "at 0.2 deal 8 25 7\n" +
                    gesture(base, w, h, {8, 25, 7}, 0, 3, 0, 0.8, false) + "at 1.3 screenshot %s\n";
         }},
        {"classic-clearing", "CLASSIC", -1,
         [&base](int w, int h) {
             // The same drag, but let go at 0.8 + 0.2 = 1.0, so the picture falls 0.36 s after the
             // drop.
             return std::string(kFourLines) + "at 0.2 deal 8 25 7\n" +
                    gesture(base, w, h, {8, 25, 7}, 0, 3, 0, 0.8, true) + "at 1.36 screenshot %s\n";
         }},
        {"classic-paused", "CLASSIC", -1,
         [](int, int) {
             return std::string("at 0.2 deal 25 8 21\nat 0.8 tap pauseGame\nat 1.3 screenshot %s\n");
         }},
        {"classic-continue", "CLASSIC", -1,
         [=](int w, int h) { return lossScript(w, h) + "at 4.6 screenshot %s\n"; }},
        {"classic-video", "CLASSIC", -1,
         [=](int w, int h) { return lossScript(w, h) + "at 4.6 tap showRewardAds\nat 6.5 screenshot %s\n"; }},
        {"classic-gameover", "CLASSIC", -1,
         [=](int w, int h) { return lossScript(w, h) + "at 4.6 tap closeContinue\nat 5.0 screenshot %s\n"; }},
        {"classic-android-banner", "CLASSIC", 1,
         [](int, int) { return std::string("at 0.2 deal 25 8 21\nat 1.5 screenshot %s\n"); }},
        {"classic-android-pause", "CLASSIC", 1,
         [](int, int) {
             return std::string("at 0.2 deal 25 8 21\nat 1.2 tap pauseGame\nat 1.8 screenshot %s\n");
         }},
        {"stage-preview",
         "LEVEL",
         -1,
         [](int, int) { return std::string("at 0.6 screenshot %s\n"); },
         {},
         10},
        {"stage-chains",
         "LEVEL",
         -1,
         [](int, int) { return std::string(kSkipPreview) + "at 0.2 deal 26 3 12\nat 0.9 screenshot %s\n"; },
         {},
         10},
        {"stage-chain-break",
         "LEVEL",
         -1,
         [&base](int w, int h) {
             return std::string(kSkipPreview) + "at 0.2 deal 7 25 1\n" +
                    gesture(base, w, h, {7, 25, 1}, 0, 4, 0, 0.8, true) + "at 1.32 screenshot %s\n";
         },
         {},
         5},
        {"stage-cleared",
         "LEVEL",
         -1,
         [&base](int w, int h) {
             // The first domino, released at 1.0, completes both rows and empties the board. The
             // rows are laid again at 1.8 so that the second, released at 2.2, completes two more.
             // Slot 1 is measured with the whole hand present, so it must not shift once slot 0 is
             // used.
             return std::string(kSkipPreview) + "at 0.2 " + kTwoRows + "at 0.2 deal 20 20 20\n" +
                    gesture(base, w, h, {20, 20, 20}, 0, 7, 0, 0.8, true) + "at 1.8 " + kTwoRows +
                    gesture(base, w, h, {20, 20, 20}, 1, 7, 0, 2.0, true) + "at 4.0 screenshot %s\n";
         },
         {},
         4},
        {"stage-continue",
         "LEVEL",
         -1,
         [=](int w, int h) { return kSkipPreview + lossScript(w, h) + "at 4.6 screenshot %s\n"; },
         {},
         10},
    };
}

std::string fill(std::string s, const std::string& path) {
    for (size_t at; (at = s.find("%s")) != std::string::npos;) s.replace(at, 2, path);
    return s;  // a headless run ends with its script
}

}  // namespace

int writeShots(const Options& base) {
    std::error_code ec;
    fs::create_directories(base.shotsDir, ec);
    if (ec) {
        std::cerr << "octogrid: cannot make the folder " << base.shotsDir << ": " << ec.message() << "\n";
        return 1;
    }
    int failures = 0;
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 2340}}) {
        for (const Shot& shot : shots(base)) {
            std::string path = (fs::path(base.shotsDir) /
                                (shot.name + "-" + std::to_string(w) + "x" + std::to_string(h) + ".png"))
                                   .string();
            std::string data = scratchDir("run");
            // scratchDir has already reported the reason, and the remaining shots would need the
            // same folder.
            if (data.empty()) return 1;
            // A picture left from an earlier run would otherwise pass the check below for one this
            // run failed to make.
            fs::remove_all(path, ec);
            Options o = headlessAt(base, w, h, shot.screen, data);
            // Set even when it is -1, so that a platform from the command line does not change
            // what the entry asks for.
            o.platform = shot.platform;
            o.installed = shot.installed;
            if (shot.level) o.level = shot.level;
            // Must be written before the game opens the folder, since the start screen is to show
            // this progress from its first frame.
            if (shot.clearLevel) eng::Prefs(data).set("clearLevel", shot.clearLevel);
            o.scriptText = fill(shot.script(w, h), path);
            // Takes the game's dump and find lines, leaving standard output with just the paths of
            // the pictures.
            std::stringstream sink;
            o.out = &sink;
            {
                Game game(o);
                // A bad exit and a missing picture can both count for one shot; only whether the
                // total is zero matters. One failure does not stop the rest.
                if (game.run() != 0) ++failures;
            }
            fs::remove_all(data, ec);
            if (fs::is_regular_file(path, ec)) {
                std::cout << path << "\n";
            } else {
                std::cerr << "no screenshot for " << shot.name << "\n";
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace app

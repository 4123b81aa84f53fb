#pragma once
// The program's command line: what it can be told, and the one table that reads and describes it.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    int width = 540, height = 960;
    std::optional<uint32_t> seed;
    std::string dataDir;  // empty: the per-user data folder
    std::string screen = "MAIN";
    int platform = -1;                   // -1 the real one, 0 desktop, 1 android
    std::vector<std::string> installed;  // ids the more-games plug-in's stand-in reports installed
    std::string scriptFile;
    std::string scriptText;       // a script given directly (tests)
    long frames = 0;              // 0: until quit
    std::string assetsDir;        // empty: found beside the executable
    std::string cacheDir;         // where the drawn atlas is kept; empty: the user's cache folder for a
                                  // window, none (kept in the process) headless
    std::ostream* out = nullptr;  // where dump and find lines go; null: stdout
    // Maker tools.
    std::string atlasSheet;
    int iconSize = 0;
    std::string iconFile;
    bool iconFull = false;  // the picture inside the square's safe circle on a background to its edges
    std::string shotsDir;
    // The stage game.
    bool test = false;         // test mode: stages come from the level server, keys A and 0 act
    std::string levelUrl;      // empty: the build's level server
    std::optional<int> level;  // Vars.level before the first screen
    std::string gamesServer;   // the games server's URL; empty: the build's own, if it has one
    // The daily challenge: a date's stage opened at start (days since 1970-01-01), and the day the
    // calendar takes for today.
    std::optional<int> daily;
    std::optional<int> today;
    // Game records: where each game begun is written, and one to play through the game.
    std::string recordFile;
    std::string replayFile;
};

// Parses the command line. False, with `error` set, on a bad option.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);
// Every option with what it does, as printed after a bad command line.
std::string usage();

}  // namespace app

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <sstream>

#include "app/Game.h"

namespace app {

namespace {

struct Shot {
    const char* name;
    const char* screen;
    const char* script;  // "%s" stands for the PNG path
};

// Each state is reached by a short script from a fresh start, on a throwaway data folder.
const Shot kShots[] = {
    {"main", "MAIN", "at 0.6 screenshot %s\n"},
    {"classic-idle", "CLASSIC", "at 0.2 deal 25 8 21\nat 0.8 screenshot %s\n"},
};

std::string fill(const char* script, const std::string& path) {
    std::string s = script;
    for (size_t at; (at = s.find("%s")) != std::string::npos;) s.replace(at, 2, path);
    return s + "at 100 quit\n";
}

}  // namespace

int writeShots(const Options& base) {
    namespace fs = std::filesystem;
    fs::create_directories(base.shotsDir);
    int failures = 0;
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 2340}}) {
        for (const Shot& shot : kShots) {
            std::string path = (fs::path(base.shotsDir) / (std::string(shot.name) + "-" + std::to_string(w) + "x" +
                                                          std::to_string(h) + ".png"))
                                   .string();
            std::string data = (fs::temp_directory_path() / ("octogrid-shots-" + std::to_string(::getpid()))).string();
            fs::remove_all(data);
            Options o = base;
            o.shotsDir.clear();
            o.headless = true;
            o.width = w;
            o.height = h;
            o.seed = 7;
            o.screen = shot.screen;
            o.dataDir = data;
            o.scriptFile.clear();
            o.scriptText = fill(shot.script, path);
            std::stringstream sink;
            o.out = &sink;
            {
                Game game(o);
                if (game.run() != 0) ++failures;
            }
            fs::remove_all(data);
            if (fs::exists(path)) std::cout << path << "\n";
            else ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace app

/*
 * Turns the command line into one job, tested in this order: icon, atlas sheet, shots, else the
 * game; its result is the exit code, 2 meaning bad options.
 */
#include <iostream>

#include "app/Game.h"

int main(int argc, char** argv) {
    app::Options options;
    std::string error;
    if (!app::parseOptions(argc, argv, options, error)) {
        std::cerr << "octogrid: " << error << "\n" << app::usage();
        return 2;
    }
    if (options.iconSize > 0) return app::writeIcon(options.iconSize, options.iconFile, options.iconFull);
    if (!options.atlasSheet.empty()) return app::writeAtlasSheet(options);
    if (!options.shotsDir.empty()) return app::writeShots(options);
    app::Game game(options);
    return game.run();
}

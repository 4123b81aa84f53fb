/*
 * Looks up the saved game of a mode and filters out stage games that the menu could not resume as
 * they were saved.
 */
#include "game/menu/Waiting.h"

#include "engine/Runtime.h"
#include "game/ground/Vars.h"

std::optional<SavedGame> waitingGame(eng::Runtime& runtime, const std::string& mode) {
    const std::string& folder = runtime.prefs().folder();
    if (folder.empty()) return std::nullopt;
    return SavedGame::peek(folder, mode, [&runtime](const SavedGame& g) -> std::optional<std::string> {
        if (g.mode != "stage") return std::nullopt;
        // The menu uses `level - 1` as an index into its buttons, so a level outside 1..maxLevel
        // must not get through.
        if (g.level < 1 || g.level > Vars::maxLevel) return "a stage the select does not offer";
        // In test mode the file comes from the level server, known only once the stage opens.
        if (Vars::isTest) return std::nullopt;
        const std::optional<std::string> text = runtime.resources().text("map/" + std::to_string(g.level));
        if (!text || digestOf(*text) != g.levelDigest) return "its level file has changed";
        return std::nullopt;
    });
}

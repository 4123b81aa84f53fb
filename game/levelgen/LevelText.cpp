/*
 * Turns a stage into level file text and back, and into the form the automatic player plays. The
 * file and LevelData both hold the shapes left out, while the game's reader yields the shapes
 * dealt, so reading has to invert that list.
 */
#include "game/levelgen/LevelText.h"

#include <algorithm>

namespace levels {

std::string writeLevel(const LevelData& level) {
    std::string remove;
    // Shapes 8 and 11 give "8,11,"; with none removed the string is empty.
    for (int shape : level.remove) remove += std::to_string(shape) + ",";
    std::string text = "{\"remove\":\"" + remove + "\"}\n{";
    for (size_t k = 0; k < 4; ++k) {
        if (k) text += ",";
        text += "\"mission" + std::to_string(k + 1) + "\":\"" + std::to_string(level.missions[k].num) + "_" +
                std::to_string(level.missions[k].count) + "\"";
    }
    text += "}\n";
    for (int y = 7; y >= 0; --y) {
        for (int x = 0; x < 8; ++x) text += std::to_string(level.cells[size_t(x)][size_t(y)]) + ",";
        text += "\n";
    }
    return text;
}

std::optional<LevelData> readLevel(const std::string& text, std::string* fault) {
    auto fail = [&](const std::string& why) -> std::optional<LevelData> {
        if (fault) *fault = why;
        return std::nullopt;
    };
    level::Level typed;
    if (auto error = level::read(text, typed)) return fail(*error);
    LevelData data;
    data.cells = typed.cubes;
    // The search needs typed.shapes in ascending order. Walking shapes 1 to BLOCKDATA::count also
    // makes the list come back ascending, whatever order it was written in.
    for (int shape = 1; shape <= BLOCKDATA::count; ++shape)
        if (!std::binary_search(typed.shapes.begin(), typed.shapes.end(), shape))
            data.remove.push_back(shape);
    data.missions = typed.missions;
    return data;
}

autoplay::Stage toStage(const LevelData& level) {
    autoplay::Stage stage;
    stage.pool = rules::tierShapes(4);
    for (int shape : level.remove) std::erase(stage.pool, shape);
    stage.start = autoplay::Position::stage(level.cells, level.missions);
    return stage;
}

}  // namespace levels

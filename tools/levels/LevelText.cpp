/*
 * Writes a stage as level file text, reads such text back, and hands a stage to the automatic
 * player. Reading runs parse, then shapes, then missions, and the first fault ends it, so a
 * half-filled level never comes back.
 */
#include "tools/levels/LevelText.h"

#include <algorithm>

namespace levels {

std::string writeLevel(const LevelData& level) {
    std::string remove;
    for (int shape : level.remove) remove += std::to_string(shape) + ",";
    std::string text = "{\"remove\":\"" + remove + "\"}\n{";
    for (size_t k = 0; k < 4; ++k) {
        if (k) text += ",";
        text += "\"mission" + std::to_string(k + 1) + "\":\"" + std::to_string(level.missions[k].num) + "_" +
                std::to_string(level.missions[k].count) + "\"";
    }
    text += "}\n";
    // Cells are stored as [x][y], so y is the outer loop here to write them row by row.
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
    level::File file;
    if (auto error = level::parse(text, file)) return fail(*error);
    LevelData data;
    data.cells = file.cubes;
    std::vector<int> allowed;
    if (auto error = level::allowedShapes(file.removeBlock, allowed)) return fail(*error);
    // A level holds the shapes taken out, so the allowed list is inverted over 1 to 35. They come
    // back in ascending order: shapes removed as 7, 19, 20, 3, 4 return as 3, 4, 7, 19, 20.
    for (int shape = 1; shape <= 35; ++shape)
        if (std::find(allowed.begin(), allowed.end(), shape) == allowed.end()) data.remove.push_back(shape);
    if (auto error = level::readMissions(file.mission, data.missions)) return fail(*error);
    return data;
}

autoplay::Stage toStage(const LevelData& level) {
    autoplay::Stage stage;
    stage.pool = Rules::tierShapes(4);
    for (int shape : level.remove) std::erase(stage.pool, shape);
    stage.start = autoplay::Position::stage(level.cells, level.missions);
    return stage;
}

}  // namespace levels

#include "tools/levels/LevelText.h"

#include <nlohmann/json.hpp>
#include <sstream>

#include "game/board/Rules.h"

namespace levels {

namespace {

// Splits at every comma and keeps every field but the last, as the game reads these lists.
std::optional<std::vector<int>> commaList(const std::string& text) {
    std::vector<int> values;
    size_t from = 0;
    for (size_t comma; (comma = text.find(',', from)) != std::string::npos; from = comma + 1) {
        const std::string field = text.substr(from, comma - from);
        size_t used = 0;
        try {
            values.push_back(std::stoi(field, &used));
        } catch (const std::exception&) {
            return std::nullopt;
        }
        if (used != field.size()) return std::nullopt;
    }
    return values;
}

}  // namespace

std::string writeLevel(const LevelData& level) {
    std::string remove;
    for (int shape : level.remove) remove += std::to_string(shape) + ",";
    std::string text = "{\"remove\":\"" + remove + "\"}\n{";
    for (size_t k = 0; k < 4; ++k) {
        if (k) text += ",";
        text += "\"mission" + std::to_string(k + 1) + "\":\"" + std::to_string(level.missions[k].first) +
                "_" + std::to_string(level.missions[k].second) + "\"";
    }
    text += "}\n";
    for (int y = 7; y >= 0; --y) {
        for (int x = 0; x < 8; ++x) text += std::to_string(level.cells[size_t(x)][size_t(y)]) + ",";
        text += "\n";
    }
    return text;
}

std::optional<LevelData> readLevel(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    LevelData level;
    int i = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() < 3) break;
        if (i == 0 || i == 1) {
            const nlohmann::json json = nlohmann::json::parse(line, nullptr, false);
            if (json.is_discarded() || !json.is_object()) return std::nullopt;
            if (i == 0) {
                if (!json.contains("remove") || !json["remove"].is_string()) return std::nullopt;
                auto remove = commaList(json["remove"].get<std::string>());
                if (!remove) return std::nullopt;
                level.remove = *remove;
            } else {
                for (size_t k = 0; k < 4; ++k) {
                    const std::string key = "mission" + std::to_string(k + 1);
                    if (!json.contains(key) || !json[key].is_string()) return std::nullopt;
                    const std::string value = json[key].get<std::string>();
                    const size_t bar = value.find('_');
                    if (bar == std::string::npos) return std::nullopt;
                    auto parts = commaList(value.substr(0, bar) + "," + value.substr(bar + 1) + ",");
                    if (!parts) return std::nullopt;
                    level.missions[k] = {(*parts)[0], (*parts)[1]};
                }
            }
        } else {
            if (i >= 10) return std::nullopt;
            auto codes = commaList(line);
            if (!codes || codes->size() > 8) return std::nullopt;
            for (size_t x = 0; x < codes->size(); ++x) level.cells[x][size_t(9 - i)] = (*codes)[x];
        }
        ++i;
    }
    if (i < 2) return std::nullopt;
    return level;
}

autoplay::Stage toStage(const LevelData& level) {
    autoplay::Stage stage;
    stage.pool = Rules::tierShapes(4);
    for (int shape : level.remove) {
        auto it = std::find(stage.pool.begin(), stage.pool.end(), shape);
        if (it != stage.pool.end()) stage.pool.erase(it);
    }
    stage.start = autoplay::Position::stage(level.cells, level.missions);
    return stage;
}

}  // namespace levels

#pragma once
// An assets folder of a test's own: the game's fonts, and level files the test writes.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/Scenario.h"

namespace stagetest {

class StageAssets {
public:
    StageAssets() {
        std::filesystem::create_directories(dir() + "/map");
        std::filesystem::create_directory_symlink(std::string(OCTO_ASSETS_DIR) + "/fonts", dir() + "/fonts");
    }

    const std::string& dir() const { return dir_.path(); }
    void level(int n, const std::string& text) const {
        std::ofstream(dir() + "/map/" + std::to_string(n) + ".txt") << text;
    }

private:
    scenario::DataDir dir_;  // removed with the fixture
};

// A level file: the removed shapes, four missions, and board lines from the top row down (the rows
// not given, at the top, stay empty).
inline std::string levelText(const std::string& remove, const std::vector<std::string>& missions,
                             const std::vector<std::string>& rows) {
    std::string text = "{\"remove\":\"" + remove + "\"}\n{";
    for (size_t k = 0; k < 4; ++k) {
        if (k) text += ",";
        text += "\"mission" + std::to_string(k + 1) + "\":\"" + (k < missions.size() ? missions[k] : "0_0") +
                "\"";
    }
    text += "}\n";
    for (size_t i = rows.size(); i < 8; ++i) text += "0,0,0,0,0,0,0,0,\n";
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

}  // namespace stagetest

#pragma once
// The designer's report on a set of stages: one CSV row per stage, a chart of the win share and the
// moves to win against the stage number, and a contact sheet of every start board drawn with the
// game's own sprites.
#include <string>
#include <vector>

#include "engine/Media.h"
#include "game/levelgen/Generator.h"

namespace levels {

struct StageReport {
    int stage = 0;
    LevelData level;
    Measure result;
};

std::string reportCsv(const std::vector<StageReport>& stages);
eng::Image reportChart(const std::vector<StageReport>& stages, const std::string& fontDir);
eng::Image reportSheet(const std::vector<StageReport>& stages, const std::string& fontDir);

// Short text of a stage's missions: S score, L lines, D/T/Q two/three/four lines at once, Cn colour n.
std::string missionsShort(const LevelData& level);

}  // namespace levels

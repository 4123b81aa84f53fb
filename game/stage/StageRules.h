#pragma once
// Where the stage's mission slots stand, and the stage's names for the rules it counts by (the
// counting itself is the rules library's).
#include <array>

#include "game/rules/Missions.h"
#include "game/rules/Rules.h"

namespace stage {

using rules::clearEntry;
using rules::Clearing;

// The slots' x positions in their parent. The bar starts at b - 50 t (b = 50, 30 for three missions,
// 10 for four) with steps of 100; the preview centres its row at 55 - 55 t with steps of 110. A
// leading score mission with others after it moves 20 further left and is followed by a step of 140.
std::array<float, 4> barLayout(const level::Missions& slots);
std::array<float, 4> previewLayout(const level::Missions& slots);

}  // namespace stage

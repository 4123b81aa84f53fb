/*
 * Works out the x positions of the four mission slots for the bar and the preview, which share one
 * layout routine and differ in start and step.
 */
#include "game/stage/StageRules.h"

namespace stage {

namespace {
std::array<float, 4> layout(const level::Missions& slots, float first, float step) {
    std::array<float, 4> x{};
    x[0] = first;
    float next = step;
    if (slots[0].num == kScore) {
        if (level::totalMission(slots) >= 2) x[0] -= 20;
        next = 140;
    }
    x[1] = x[0] + next;
    x[2] = x[1] + step;
    x[3] = x[2] + step;
    return x;
}
}  // namespace

std::array<float, 4> barLayout(const level::Missions& slots) {
    const int t = level::totalMission(slots);
    // Three missions led by score: 30 - 150 = -120, moved to -140, then 0, 100 and 200.
    const float b = t == 3 ? 30.0f : t == 4 ? 10.0f : 50.0f;
    return layout(slots, b - 50.0f * float(t), 100);
}

std::array<float, 4> previewLayout(const level::Missions& slots) {
    const int t = level::totalMission(slots);
    return layout(slots, 55.0f - 55.0f * float(t), 110);
}

}  // namespace stage

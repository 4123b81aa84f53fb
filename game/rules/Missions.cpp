#include "game/rules/Missions.h"

#include <algorithm>

namespace stage {

bool allDone(const level::Missions& slots) {
    return std::all_of(slots.begin(), slots.end(), [](const level::Mission& m) { return m.count <= 0; });
}

Tally count(level::Missions& slots, int num, int count) {
    Tally t;
    if (allDone(slots)) return t;
    for (size_t k = 0; k < slots.size(); ++k) {
        level::Mission& m = slots[k];
        if (m.num != num) continue;
        t.matched[k] = true;
        // A done slot has nothing left to count, and a slot hidden from the start is never counted: its
        // count stays what its file gave it, down to the integer limit.
        if (m.count < 1) continue;
        if (num == kScore) {
            // The score mission compares; its label keeps the target.
            if (count >= m.count) {
                t.finished[k] = true;
                m.count = 0;
            }
            continue;
        }
        t.advanced[k] = true;
        // Saturates at 0 whatever the event's size.
        const int step = std::max(count, 0);
        if (step >= m.count) {
            t.finished[k] = true;
            m.count = 0;
        } else {
            m.count -= step;
        }
    }
    t.won = allDone(slots);
    return t;
}

}  // namespace stage

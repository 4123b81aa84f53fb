#pragma once
#include <vector>

#include "engine/Template.h"
#include "game/stage/MissionSlots.h"

// The mission bar of the stage game: shows the stage's missions and what the stage controller reports
// counted, greying each mission when it is done (the game itself knows when the stage is won). A
// counted coloured cell sends a small copy of itself flying to its slot.
class MissionManager : public MissionSlots {
public:
    // --- set in the screen layout
    eng::Ref<eng::Object> effectPanel;  // where flying icons live: the board cells' own space
    eng::Template effectTemplate;       // one flying icon, an object with a sprite

    // Reads the missions and lays the bar out; the fault that stopped it, if any.
    std::optional<std::string> setMission();
    // Counts `count` events of mission `num`; `obj` is the cell view whose clearing is counted.
    void checkMission(int num, int count, eng::Object* obj);
    // A saved game's counts, one per slot, over the missions `setMission` has just read: each slot
    // shows what it still misses, and those done turn grey.
    void restoreCounts(const std::vector<int>& counts);

private:
    void fly(const eng::Object& cell, const eng::Object& target);
};

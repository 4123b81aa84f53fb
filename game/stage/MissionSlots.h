#pragma once
#include <array>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Widgets.h"
#include "game/rules/Level.h"

// The four mission slots that the mission bar and the mission preview both show: reading the stage's
// missions from the level loader, laying the row out and drawing one slot. Each panel lays the row out
// with its own spacing and adds what it does with the slots.
class MissionSlots : public eng::Component {
public:
    // --- set in the screen layout
    eng::Ref<eng::Object> m1, m2, m3, m4;
    eng::Ref<eng::Sprite> line;  // separator after a leading score mission
    eng::Ref<eng::Sprite> missionImg_1, missionImg_2, missionImg_3, missionImg_4;
    eng::Ref<eng::Label> missionCountTxt_1, missionCountTxt_2, missionCountTxt_3, missionCountTxt_4;

    // --- filled by reading the missions
    int missionNum_1 = 0, missionNum_2 = 0, missionNum_3 = 0, missionNum_4 = 0;
    // What is still missing (the score mission: the score to reach); 0 when done.
    int missioncount_1 = 0, missioncount_2 = 0, missioncount_3 = 0, missioncount_4 = 0;
    int totalMission = 0;

    // Shows one slot's icon and number: a colour mission shows its colour's block, any other its icon.
    void setImg(int num, const eng::Ref<eng::Sprite>& img, const eng::Ref<eng::Label>& txt, int count);

    // The slots as plain missions, and back.
    level::Missions missions() const;
    void setMissions(const level::Missions& slots);

protected:
    struct Slot {
        eng::Ref<eng::Object>& m;
        eng::Ref<eng::Sprite>& img;
        eng::Ref<eng::Label>& txt;
        int& num;
        int& count;
    };
    Slot slot(size_t k);

    // Undoes the last game's grey, hides `line`, reads "mission1".."mission4" of the loader's missions and
    // counts the shown slots. The fault that stopped it, if any (the slots before it are read).
    std::optional<std::string> readMissions();
    // Places the four slots at these x positions (keeping their y), then shows and draws the non-empty
    // ones and hides the rest.
    void showSlots(const std::array<float, 4>& x);
    // A done slot's icon and number turn grey.
    void grey(size_t k);
};

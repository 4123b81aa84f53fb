/*
 * Holds the state and drawing shared by the panels that show four mission slots. readMissions
 * clears the last game's look and fills the number and count fields from the level loader;
 * showSlots then places the slots and draws the non-empty ones through setImg. The order matters,
 * since setImg relies on the total that readMissions works out.
 */
#include "game/stage/MissionSlots.h"

#include "engine/Object.h"
#include "game/stage/Levels.h"
#include "game/stage/StageRules.h"

namespace {
constexpr eng::Color kDone{0.5f, 0.5f, 0.5f, 1};

void tint(const eng::Ref<eng::Sprite>& img, const eng::Ref<eng::Label>& txt, eng::Color c) {
    if (img) img->color = c;
    if (txt) txt->color = c;
}
}  // namespace

// The returned Slot holds references to the fields, so assigning to its num or count changes the
// component itself. Any index above 2 gives the fourth slot.
MissionSlots::Slot MissionSlots::slot(size_t k) {
    switch (k) {
        case 0:
            return {m1, missionImg_1, missionCountTxt_1, missionNum_1, missioncount_1};
        case 1:
            return {m2, missionImg_2, missionCountTxt_2, missionNum_2, missioncount_2};
        case 2:
            return {m3, missionImg_3, missionCountTxt_3, missionNum_3, missioncount_3};
        default:
            return {m4, missionImg_4, missionCountTxt_4, missionNum_4, missioncount_4};
    }
}

level::Missions MissionSlots::missions() const {
    return {{{missionNum_1, missioncount_1},
             {missionNum_2, missioncount_2},
             {missionNum_3, missioncount_3},
             {missionNum_4, missioncount_4}}};
}

void MissionSlots::setMissions(const level::Missions& slots) {
    for (size_t k = 0; k < slots.size(); ++k) {
        Slot s = slot(k);
        s.num = slots[k].num;
        s.count = slots[k].count;
    }
}

// Without a loader it stops early and leaves the old missions in place. A level's own fault is
// returned only after its slots and total have been filled in.
std::optional<std::string> MissionSlots::readMissions() {
    for (size_t k = 0; k < 4; ++k) {
        Slot s = slot(k);
        tint(s.img, s.txt, eng::Color::white());
    }
    // Hidden on each read because setImg only ever switches the separator on; otherwise it would
    // stay from a stage that needed it.
    if (line) line->object().setActive(false);
    const Levels* levels = Levels::Instance();
    if (!levels) return "no level loader";
    const level::Missions& slots = levels->typedLevel.missions;
    setMissions(slots);
    totalMission = level::totalMission(slots);
    return levels->unplayable;
}

void MissionSlots::showSlots(const std::array<float, 4>& x) {
    for (size_t k = 0; k < 4; ++k) {
        Slot s = slot(k);
        if (s.m) s.m->position = {x[k], s.m->position.y, 0};
    }
    // Hidden slots were placed as well, so positions don't depend on which slots are shown.
    for (size_t k = 0; k < 4; ++k) {
        Slot s = slot(k);
        const bool shown = !level::Mission{s.num, s.count}.empty();
        if (s.img) s.img->object().setActive(shown);
        if (s.txt) s.txt->object().setActive(shown);
        if (shown) setImg(s.num, s.img, s.txt, s.count);
    }
}

void MissionSlots::setImg(int num, const eng::Ref<eng::Sprite>& img, const eng::Ref<eng::Label>& txt,
                          int count) {
    if (img) {
        eng::Object& o = img->object();
        if (num >= 11) {
            // The last digit picks the block picture: mission 13 shows block_3.
            img->spriteName = "block_" + std::to_string(num % 10);
            img->makePixelPerfect();
            o.scale = {0.55f, 0.55f, 1};
        } else {
            img->spriteName = "m_" + std::to_string(num);
            img->makePixelPerfect();
            if (num == stage::kScore) {
                o.scale = {1, 0.65f, 1};
                // Scale and offset are both set here and in the branch below, because the same
                // sprite may have shown another kind of mission on the last stage.
                o.position = {0, 4, 0};
                if (totalMission >= 2 && line) line->object().setActive(true);
            } else {
                o.scale = {0.65f, 0.65f, 1};
                o.position = {0, 0, 0};
            }
        }
    }
    if (txt) txt->text = std::to_string(count);
}

// Changes only the colour; the grey stays until readMissions tints the slot white again.
void MissionSlots::grey(size_t k) {
    Slot s = slot(k);
    tint(s.img, s.txt, kDone);
}

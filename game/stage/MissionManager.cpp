/*
 * Keeps the mission bar in step with play: setMission reads the stage's missions and lays out the
 * row, then checkMission passes a report to the counting rules and redraws the slots that matched.
 * The counts live in the slot fields inherited from MissionSlots. restoreCounts overwrites those
 * counts, so it has to run after setMission.
 */
#include "game/stage/MissionManager.h"

#include "engine/Animation.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "game/board/CUBE.h"
#include "game/stage/StageRules.h"

namespace {
constexpr double kFlight = 0.5;
}  // namespace

std::optional<std::string> MissionManager::setMission() {
    std::optional<std::string> fault = readMissions();
    if (fault) return fault;
    showSlots(stage::barLayout(missions()));
    return std::nullopt;
}

void MissionManager::checkMission(int num, int count, eng::Object* obj) {
    level::Missions slots = missions();
    // The tally works on a copy of the slots, which has to be written back before the loop because
    // slot(k) reads the fields.
    const stage::Tally t = stage::count(slots, num, count);
    setMissions(slots);
    for (size_t k = 0; k < slots.size(); ++k) {
        if (!t.matched[k]) continue;
        Slot s = slot(k);
        // The score slot keeps its target on the label, so it is only greyed when nothing is left,
        // never redrawn.
        if (num == stage::kScore) {
            if (s.count == 0) grey(k);
            continue;
        }
        if (t.advanced[k]) {
            if (num >= 11 && obj && s.m) fly(*obj, *s.m);
            if (s.m)
                if (auto* anim = s.m->get<eng::Animation>()) anim->play("MissionAnim");
        }
        if (s.count == 0) grey(k);
        setImg(num, s.img, s.txt, s.count);
    }
}

void MissionManager::restoreCounts(const std::vector<int>& counts) {
    for (size_t k = 0; k < 4 && k < counts.size(); ++k) {
        Slot s = slot(k);
        // Judged by the count setMission read, before the saved one replaces it, so a mission
        // saved as done still counts as shown and turns grey.
        const bool shown = !level::Mission{s.num, s.count}.empty();
        s.count = counts[k];
        if (!shown) continue;
        // The score mission's label keeps its target.
        if (s.num != stage::kScore) setImg(s.num, s.img, s.txt, s.count);
        if (s.count <= 0) grey(k);
    }
}

void MissionManager::fly(const eng::Object& cell, const eng::Object& target) {
    if (!effectPanel || !effectTemplate) return;
    eng::Runtime& rt = runtime();
    eng::Object& icon = rt.instantiate(effectTemplate, *effectPanel);
    const CUBE* view = cell.get<CUBE>();
    if (auto* sprite = icon.get<eng::Sprite>())
        sprite->spriteName = "block_" + std::to_string(view ? view->blockNum : 0);
    // The slot's place in the effects' space, wherever the screen's shape has put the bar.
    const eng::Object& space = *effectPanel;
    // World position to the panel's own units: with at.x 300, origin.x 100 and scale.x 2, the icon
    // flies to x 100.
    const eng::Vec3 at = target.worldPosition(), origin = space.worldPosition(), scale = space.worldScale();
    const eng::Vec3 to{(at.x - origin.x) / scale.x, (at.y - origin.y) / scale.y, target.position.z};
    icon.position = cell.position;
    rt.tweens().position(icon, cell.position, to, kFlight, eng::Ease::InOut, rt.time());
}

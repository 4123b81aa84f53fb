/*
 * Fills and animates the panel that announces a stage. setMission writes the title, reads the
 * missions and plays the entrance; close plays the exit and schedules hide, which switches the
 * object off.
 */
#include "game/stage/Panel_missionPreview.h"

#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "game/ground/Vars.h"
#include "game/levelgen/Daily.h"
#include "game/stage/StageRules.h"

void Panel_missionPreview::setMission() {
    // A non-zero Vars::daily selects the dated title over the level number.
    if (stageTxt)
        stageTxt->text = Vars::daily ? "DAILY " + levels::dateText(levels::dateOf(Vars::daily))
                                     : "LEVEL " + std::to_string(Vars::level);
    // On a fault the title is already written, but the row is not laid out and no entrance plays.
    if (std::optional<std::string> fault = readMissions()) {
        eng::log("stage " + std::to_string(Vars::level) + ": mission preview stopped: " + *fault);
        return;
    }
    showSlots(stage::previewLayout(missions()));
    if (auto* anim = object().get<eng::Animation>()) anim->play("PreviewInAnim");
}

void Panel_missionPreview::close() {
    if (auto* anim = object().get<eng::Animation>()) anim->play("PreviewOutAnim");
    // Delayed by 0.3 so the exit animation shows before the object goes inactive.
    invoke("hide", 0.3);
}

void Panel_missionPreview::hide() {
    object().setActive(false);
}

const eng::MethodTable* Panel_missionPreview::methods() const {
    static const eng::MethodTable table{
        eng::method("setMission", &Panel_missionPreview::setMission),
        eng::method("close", &Panel_missionPreview::close),
        eng::method("hide", &Panel_missionPreview::hide),
    };
    return &table;
}

#pragma once
#include "game/stage/MissionSlots.h"

// The panel that announces a stage at the start of every game of it: the level number and the
// missions, in a row of its own, animated in and, when closed, out.
class Panel_missionPreview : public MissionSlots {
public:
    eng::Ref<eng::Label> stageTxt;

    void setMission();
    void close();
    void hide();
    const eng::MethodTable* methods() const override;
};

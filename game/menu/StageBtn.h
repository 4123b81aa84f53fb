#pragma once
#include <memory>

#include "engine/Animation.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Template.h"
#include "engine/Widgets.h"

// One button of the stage strip: knows its stage and tells the menu when it is pressed.
class StageBtn : public eng::Component {
public:
    eng::Ref<eng::Sprite> stageImg;
    eng::Ref<eng::Label> stageTxt;
    eng::Ref<eng::Object> waitMark;  // shown while a game of this stage waits to be picked up
    std::shared_ptr<const eng::Template> waitTemplate;  // builds the mark, the first time it is shown
    int stageNum = 0;                                   // 1-based
    std::shared_ptr<const eng::Clip> shakeClip;         // a press of a locked stage shakes the button

    // Open ("bt_level_01"), the current stage ("bt_level_02", a white outlined number set lower) or
    // locked ("bt_level_03"; played only in test mode).
    void stageSet(int num, bool isLock, bool cur);
    // The press: `setStage` by name on "MainManager" with the stage number. A locked stage outside test
    // mode answers with the button cue and a short shake instead, so the press is seen to be refused.
    void btnClick();
    // A game of this stage left in progress waits: the button bears its mark (built on the first).
    void showWaiting(bool on);
    bool waiting() const { return waitMark && waitMark->activeSelf(); }

    // "open", "current" or "locked", from the image the button shows.
    const char* state() const;

    const eng::MethodTable* methods() const override;
};

#include "game/menu/StageBtn.h"

#include <string>

#include "engine/Object.h"
#include "engine/Runtime.h"
#include "game/ground/AudioManager.h"
#include "game/ground/Names.h"
#include "game/ground/Vars.h"

namespace {
// A locked stage's number recedes with its button, so the open stages read first.
constexpr eng::Color kLockedText = eng::Color::rgb(0x8e97c2);
}  // namespace

const eng::MethodTable* StageBtn::methods() const {
    static const eng::MethodTable table{eng::method("btnClick", &StageBtn::btnClick)};
    return &table;
}

void StageBtn::stageSet(int num, bool isLock, bool cur) {
    stageNum = num;
    if (stageTxt) stageTxt->text = std::to_string(num);
    if (isLock) {
        if (stageImg) stageImg->spriteName = "bt_level_03";
        if (stageTxt) stageTxt->color = kLockedText;
        return;
    }
    if (!cur) {
        if (stageImg) stageImg->spriteName = "bt_level_01";
        return;
    }
    if (stageImg) stageImg->spriteName = "bt_level_02";
    if (eng::Label* txt = stageTxt.get()) {
        txt->color = eng::Color::white();
        txt->fontSize = 47;
        txt->object().position = {0, -14, 0};
        txt->outline = 3;
        txt->outlineColor = {0, 0, 0, 1};
    }
}

void StageBtn::btnClick() {
    if (std::string(state()) == "locked" && !Vars::isTest) {
        AudioManager::cue("snd_btn", 1);
        if (!shakeClip) return;
        // Made on the first refused press: the strip's 300 buttons carry no clip player until then.
        eng::Animation* anim = object().get<eng::Animation>();
        if (!anim) {
            anim = &object().add<eng::Animation>();
            anim->addClip(shakeClip);
        }
        // A shake runs to its end, so the button comes back to where it stood.
        if (!anim->isPlaying()) anim->play(shakeClip->name);
        return;
    }
    if (eng::Object* menu = runtime().findOrLog(names::mainManager)) menu->call("setStage", {stageNum});
}

void StageBtn::showWaiting(bool on) {
    if (on && !waitMark && waitTemplate) waitMark = runtime().instantiate(*waitTemplate, object()).ref();
    if (waitMark) waitMark->setActive(on);
}

const char* StageBtn::state() const {
    const std::string& image = stageImg ? stageImg->spriteName : std::string();
    if (image == "bt_level_02") return "current";
    if (image == "bt_level_03") return "locked";
    return "open";
}

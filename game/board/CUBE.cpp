/*
 * Shows one cell's state by switching sprites and playing clips on the inner sprite's object. show
 * and hide set the look, setLock lays the chain over it, and setDelNum plays the clear once until
 * setNum, show or hide rearms it. An anchor entering the cell is reported to the controllers found
 * by name.
 */
#include "game/board/CUBE.h"

#include <string>

#include "engine/Animation.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "game/ground/Names.h"

namespace {
void switchSprite(const eng::Ref<eng::Sprite>& sprite, bool on) {
    if (sprite) sprite->object().setActive(on);
}
}  // namespace

bool CUBE::coordsOf(const std::string& name, int& x, int& y) {
    if (name.size() < 9) return false;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // In "block_3,5" the digits stand at positions 6 and 8, giving 3 and 5. On failure x and y are
    // left untouched.
    if (!digit(name[6]) || !digit(name[8])) return false;
    x = name[6] - '0';
    y = name[8] - '0';
    return true;
}

void CUBE::onTriggerEnter(eng::Object& /*body*/) {
    int x = 0, y = 0;
    if (!coordsOf(object().name, x, y)) return;
    const eng::Args args{x, y, object().ref()};
    const eng::Scene& scene = this->scene();
    for (const char* name : names::gameControllers)
        if (eng::Object* controller = scene.find(name)) controller->call("checkEnableBlock", args);
}

void CUBE::setNum(int num) {
    cleared_ = false;
    if (!inner) return;
    inner->color = eng::Color::white();
    // The sprite number is num + 1 here, whereas show uses num as it is; blockNum keeps its old
    // value.
    inner->spriteName = "block_" + std::to_string(num + 1);
    switchSprite(inner, false);
    switchSprite(lockImg, false);
    inner->object().scale = {0, 0, 0};
}

void CUBE::show(int num) {
    cleared_ = false;
    if (!inner) return;
    inner->color = eng::Color::white();
    blockNum = num;
    inner->spriteName = "block_" + std::to_string(num);
    // The sprite's object is activated before the clip starts on it.
    switchSprite(inner, true);
    play("CUBE_IN");
}

void CUBE::hide() {
    cleared_ = false;
    blockNum = 0;
    if (!inner) return;
    inner->color = eng::Color::white();
    if (auto* anim = inner->object().get<eng::Animation>()) anim->stop();
    switchSprite(inner, false);
    switchSprite(lockImg, false);
    inner->object().scale = {0, 0, 0};
}

void CUBE::setLock(int num) {
    lockNum = num;
    if (!lockImg) return;
    if (num <= 0) {
        switchSprite(lockImg, false);
        return;
    }
    // The count follows a fixed zero, so 3 gives chain_03.
    lockImg->spriteName = "chain_0" + std::to_string(num);
    switchSprite(lockImg, true);
}

void CUBE::setDelNum(int /*num*/) {
    // Done before the repeat check, so a second call still takes off an overlay shown since the
    // first.
    switchSprite(lockImg, false);
    if (cleared_) return;
    cleared_ = true;
    play("CUBE_OUT");
    if (clearEffect) scene().instantiate(clearEffect, object());
}

void CUBE::endMotion() {
    // A cell cleared earlier keeps its colour number but already looks empty: nothing to vanish.
    if (!inner || !inner->object().activeSelf() || inner->object().scale.x <= 0) return;
    play("CUBE_END");
}

void CUBE::play(const char* clip) {
    if (!inner) return;
    if (auto* anim = inner->object().get<eng::Animation>()) anim->play(clip);
}

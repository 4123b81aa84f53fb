#include "game/menu/Settings.h"

#include "engine/Object.h"
#include "engine/Runtime.h"
#include "game/art/Palette.h"
#include "game/ground/AudioManager.h"
#include "game/ground/Names.h"
#include "game/ground/Vars.h"
#include "game/menu/MainManager.h"
#include "game/services/AndroidBridge.h"

namespace {

// A switch as its value stands: 0 is on, as the saved values hold it. Off, the pill is faded and its
// caption muted, so the state reads at a glance and not by the word alone.
void showSwitch(const Settings::Switch& s, int value) {
    const bool on = value == 0;
    if (eng::Sprite* pill = s.pill.get()) pill->alpha = on ? 1.0f : 0.35f;
    if (eng::Label* caption = s.caption.get()) {
        caption->text = on ? "ON" : "OFF";
        caption->color = on ? art::palette::text : art::palette::muted;
    }
}

// Flips a saved switch and writes it at once.
void flip(int& value, const char* key) {
    AudioManager::cue("snd_btn", 1);
    value = value == 0 ? 1 : 0;
    Vars::save(key, value);
}

}  // namespace

bool vibrationAvailable(eng::Runtime& rt) {
    if (rt.isAndroid()) {
        auto bridge = androidBridge(rt);
        return bridge && bridge->hasVibrator();
    }
    return rt.platform().canVibrate();
}

const eng::MethodTable* Settings::methods() const {
    static const eng::MethodTable table{
        eng::method("open", &Settings::open),
        eng::method("close", &Settings::close),
        eng::method("setSfx", &Settings::setSfx),
        eng::method("setMusic", &Settings::setMusic),
        eng::method("setVibrate", &Settings::setVibrate),
        eng::method("howToPlay", &Settings::howToPlay),
    };
    return &table;
}

void Settings::start() {
    if (eng::Object* p = panel.get()) p->setActive(false);
}

bool Settings::isOpen() const {
    return panel && panel->activeSelf();
}

void Settings::open() {
    AudioManager::cue("snd_btn", 1);
    fit(vibrationAvailable(runtime()));
    show();
    if (eng::Object* p = panel.get()) p->setActive(true);
}

void Settings::close() {
    AudioManager::cue("snd_btn", 1);
    if (eng::Object* p = panel.get()) p->setActive(false);
}

void Settings::setSfx() {
    flip(Vars::snd, "snd");
    // The menu's own sound button shows the same switch.
    if (MainManager* menu = runtime().find<MainManager>(names::mainManager)) menu->setSoundImg();
    show();
}

void Settings::setMusic() {
    flip(Vars::music, "music");
    show();
}

void Settings::setVibrate() {
    flip(Vars::vibrate, "vibrate");
    show();
}

void Settings::howToPlay() {
    Vars::guideDone = 0;
    Vars::save("guideDone", 0);
    close();
}

void Settings::fit(bool vibration) {
    if (fitted_ && vibration == withVibration_) return;
    // Laid out with the row; taken out, or put back, once.
    const float shift = !fitted_ ? (vibration ? 0 : rowStep) : (vibration ? -rowStep : rowStep);
    fitted_ = true;
    withVibration_ = vibration;
    if (vibrateRow) vibrateRow->setActive(vibration);
    if (lower) lower->position.y += shift;
    if (eng::Sprite* b = back.get()) {
        b->height -= shift;
        b->object().position.y += shift / 2;
    }
}

void Settings::show() {
    showSwitch(sfx, Vars::snd);
    showSwitch(music, Vars::music);
    showSwitch(vibrate, Vars::vibrate);
}

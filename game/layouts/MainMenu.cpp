/*
 * Runs the start screen: awake does the first start if the width factor is still 0, start then
 * shows the loaded values, and the classic button reaches classicMode by name through the method
 * table.
 */
#include "game/layouts/MainMenu.h"

#include <string>

#include "engine/Object.h"
#include "engine/Runtime.h"
#include "game/shell/AudioManager.h"
#include "game/shell/Vars.h"

void MainMenu::awake() {
    if (Vars::screenWid == 0) Vars::firstStart(true);
}

void MainMenu::start() {
    if (bg) bg->scale = {Vars::screenWid, 1, 1};
    if (bestTxt && Vars::classicBestScore > 0)
        bestTxt->text = "BEST " + std::to_string(Vars::classicBestScore);
}

void MainMenu::classicMode() {
    AudioManager::cue("snd_btn", 1);
    runtime().loadScreen("CLASSIC");
}

const eng::MethodTable* MainMenu::methods() const {
    static const eng::MethodTable table{eng::method("classicMode", &MainMenu::classicMode)};
    return &table;
}

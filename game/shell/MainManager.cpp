/*
 * Fits the menu's background to the screen width at start and after each resize, shows the saved
 * best score, and opens the classic screen when "classicMode" is called by name.
 */
#include "game/shell/MainManager.h"

#include <string>

#include "engine/Object.h"
#include "engine/Runtime.h"
#include "game/shell/AudioManager.h"
#include "game/shell/Names.h"
#include "game/shell/Vars.h"

void MainManager::start() {
    if (bg) bg->scale = {Vars::screenWid, 1, 1};
    // Without a score above 0 the label keeps its layout text.
    if (bestTxt && Vars::classicBestScore > 0)
        bestTxt->text = "BEST " + std::to_string(Vars::classicBestScore);
}

void MainManager::onResize() {
    Vars::followScreen();
    if (bg) bg->scale = {Vars::screenWid, 1, 1};
}

void MainManager::classicMode() {
    AudioManager::cue("snd_btn", 1);
    runtime().loadScreen(names::classicScreen);
}

const eng::MethodTable* MainManager::methods() const {
    static const eng::MethodTable table{eng::method("classicMode", &MainManager::classicMode)};
    return &table;
}

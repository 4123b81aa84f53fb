/*
 * Holds the state shared by the screens, moves part of it in from the saved values, and derives
 * the interface's proportions from the screen's shape. loadVars takes its values through saved(),
 * which replaces bad ones with 0, while save() writes straight to the store. Without a store,
 * reads give 0 and writes do nothing.
 */
#include "game/ground/Vars.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "engine/Controls.h"
#include "engine/Log.h"
#include "engine/Store.h"

namespace {
eng::Prefs* store() {
    eng::Store* saved = eng::Store::current();
    return saved ? &saved->prefs() : nullptr;
}
}  // namespace

#ifndef OCTO_TEST_MODE
#define OCTO_TEST_MODE 0
#endif
const bool Vars::testBuild = OCTO_TEST_MODE;
bool Vars::isTest = Vars::testBuild;

// Touches the fields alone; saved values stay in the store and return with loadVars.
void Vars::reset() {
    screenWid = 0;
    snd = 0;
    music = 0;
    vibrate = 0;
    guideDone = 0;
    maxLevel = 300;
    level = 0;
    daily = 0;
    todayFixed = 0;
    clearLevel = 0;
    classicBestScore = 0;
    blockList.clear();
    soundSource = {};
    playTime = 0;
    isTest = testBuild;
    testMaxLevel = 500;
}

void Vars::save(const std::string& key, int value) {
    if (eng::Prefs* p = store()) p->set(key, value);
}

int Vars::saved(const std::string& key) {
    eng::Prefs* p = store();
    if (!p) return 0;
    int value = p->get(key);
    // "clearLevel" above the number of stages is limited where it is read, as the menu needs it.
    const bool flag =
        key == "snd" || key == "autoLogin" || key == "music" || key == "vibrate" || key == "guideDone";
    // A saved "snd" of 2 is therefore logged and read as 0, while a counter may hold anything from
    // 0 up.
    auto [low, high] = flag ? std::pair(0, 1) : std::pair(0, INT_MAX);
    if (value >= low && value <= high) return value;
    eng::log("saved value " + key + " = " + std::to_string(value) + " is out of its range " +
             std::to_string(low) + " to " + std::to_string(high) + "; using 0");
    return 0;
}

void Vars::countUp(int& counter) {
    if (counter < INT_MAX) ++counter;
}

void Vars::loadVars() {
    classicBestScore = saved("classicBestScore");
    playTime = saved("playTime");
    snd = saved("snd");
    music = saved("music");
    vibrate = saved("vibrate");
    guideDone = saved("guideDone");
    // Must come before the limit below: a saved 400 stays 400 in test mode but otherwise becomes
    // 300.
    if (isTest) maxLevel = testMaxLevel;
    clearLevel = saved("clearLevel");
    if (clearLevel > maxLevel) clearLevel = maxLevel;
}

namespace {
constexpr float kNineBySixteen = 1.7777778f;
}  // namespace

float Vars::screenWidthFactor(int width, int height) {
    if (width <= 0 || height <= 0) return 1;
    return kNineBySixteen / (float(height) / float(width));
}

bool Vars::landscape(float wide) {
    // The factor is 16/9 times width over height, so it passes 16/9 exactly when the width exceeds
    // the height.
    return wide > kNineBySixteen;
}

float Vars::interfaceScale(float wide) {
    if (!landscape(wide)) return std::min(1.0f, wide);
    // Dividing gives width over height: 1200 by 1000 scales by 1.2, and 2400 by 1080 is held at
    // about 1.78.
    return std::min(wide / kNineBySixteen, kNineBySixteen);
}

void Vars::followScreen() {
    const eng::Controls* controls = eng::Controls::current();
    // Zero means no factor has been computed yet, and a resize leaves it so.
    if (controls && screenWid != 0)
        screenWid = screenWidthFactor(controls->screenWidth(), controls->screenHeight());
}

#pragma once
#include <string>
#include <vector>

#include "engine/Handle.h"

class SoundSource;

// Process-wide game state shared by every screen; a few fields mirror saved values.
struct Vars {
    static inline float screenWid = 0;
    static inline int snd = 0;        // saved "snd": 0 the sound effects are on, 1 off
    static inline int music = 0;      // saved "music": 0 the music plays, 1 it is off
    static inline int vibrate = 0;    // saved "vibrate": 0 drops and clears may vibrate, 1 never
    static inline int guideDone = 0;  // saved "guideDone": 1 once a piece has been placed after the guidance
    static inline int maxLevel = 300;
    static inline int level = 0;
    // The daily stage being played, as days since 1970-01-01; 0 when the stage is one of the 300.
    static inline int daily = 0;
    // The day the daily calendar takes for today, fixed at start-up (--today); 0: the clock's.
    static inline int todayFixed = 0;
    static inline int clearLevel = 0;
    static inline int classicBestScore = 0;
    static inline std::vector<int> blockList;
    static inline eng::Ref<SoundSource> soundSource;
    static inline int playTime = 0;
    // Test mode: a build option, also switched on by the start-up option --test.
    static bool isTest;
    static const bool testBuild;
    static inline int testMaxLevel = 500;

    // Every field back to its value at process start (one program run, or one game of a test).
    static void reset();
    // Loads the saved values into the fields above.
    static void loadVars();
    // Writes one saved value at once.
    static void save(const std::string& key, int value);
    // A saved value, checked against the range its key can hold: one outside it (a file edited by
    // hand or by something else) is logged and reads as 0.
    static int saved(const std::string& key);
    // Adds one to a counter, stopping at the integer limit.
    static void countUp(int& counter);

    // 16:9 over the screen's height-to-width proportion: 1 on a 9:16 portrait screen.
    static float screenWidthFactor(int width, int height);
    // After a resize: the factor of the new shape (once the first start has computed one).
    static void followScreen();
    // A window wider than tall, for the factor `wide` of its shape.
    static bool landscape(float wide);
    // The scale of the interface for the factor `wide`: on a portrait screen the factor, at most 1; on
    // a landscape one what gives every control the size it has with the window turned (the width over
    // the height, at most 16:9), so a phone held sideways keeps pieces and buttons as large as upright.
    static float interfaceScale(float wide);
};

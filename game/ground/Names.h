#pragma once
#include <array>

// The names by which screens and their controllers are found. They are part of the interfaces between
// a screen's objects, the services and the scripts, so each is written here once.
namespace names {

// Screens, loaded by name.
inline constexpr const char* moreScreen = "MORE";
inline constexpr const char* mainScreen = "MAIN";
inline constexpr const char* classicScreen = "CLASSIC";
inline constexpr const char* levelScreen = "LEVEL";
inline constexpr const char* dailyScreen = "DAILY";

// The objects that carry the screens' controllers.
inline constexpr const char* mainManager = "MainManager";
inline constexpr const char* moreManager = "MoreManager";
inline constexpr const char* classicManager = "ClassicManager";
inline constexpr const char* levelManager = "LevelManager";
inline constexpr const char* dailyManager = "DailyManager";

// Where a game's controller is looked for, the stage's first.
inline constexpr std::array<const char*, 2> gameControllers = {levelManager, classicManager};

}  // namespace names

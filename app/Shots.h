#pragma once
// The maker's screenshots (`--shots DIR`): every screen state worth a picture, each played headless
// from a fresh data folder and stage files of its own, and each checked against a dump of the frame it
// shows, so a picture never claims a state the game was not in.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Game.h"

namespace app {

// The shots' names, in the order they are written.
std::vector<std::string> shotNames();
// Those also written sideways (844 x 390 and 1180 x 820).
std::vector<std::string> sidewaysShotNames();

// Plays the shot `name` at `w` x `h` and writes its picture to `file`. Returns what went wrong: the
// run, the picture, or how the frame's state differs from what the name says (empty: nothing).
std::vector<std::string> writeShot(const Options& base, const std::string& name, int w, int h,
                                   const std::string& file);

// How `dump` differs from the state the shot `name` claims to show (empty: it is that state).
std::vector<std::string> shotFaults(const std::string& name, const nlohmann::json& dump);

}  // namespace app

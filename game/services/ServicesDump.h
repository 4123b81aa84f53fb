#pragma once
#include <nlohmann/json_fwd.hpp>

// Adds the scripted dump's "ads" and "service" keys: what the player sees of the advertising and
// what the games service has been sent this run.
void servicesDump(nlohmann::json& out);

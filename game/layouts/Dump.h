#pragma once
#include <nlohmann/json_fwd.hpp>

class ClassicManager;
class LevelManager;

namespace layouts {

// The dump keys of a game screen's controller: the board ("nums", "shown", "locks"), the score, the
// flags of the end of a game, the pieces and the end panel.
void dumpController(const ClassicManager& controller, nlohmann::json& out);
// What the stage screen adds: the level, the four mission slots, the preview, the allowed shapes and
// the cleared content.
void dumpStage(const LevelManager& controller, nlohmann::json& out);

}  // namespace layouts

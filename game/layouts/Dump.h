#pragma once
#include <nlohmann/json_fwd.hpp>

class ClassicManager;

namespace layouts {

// The dump keys of a game screen's controller: the board ("nums", "shown", "locks"), the score, the
// flags of the end of a game, the pieces and the end panel.
void dumpController(const ClassicManager& controller, nlohmann::json& out);

}  // namespace layouts

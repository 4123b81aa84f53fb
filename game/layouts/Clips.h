#pragma once
#include <memory>
#include <string>

#include "engine/Animation.h"

namespace layouts {

// The game's animation clips by name: "CUBE_IN", "CUBE_OUT", "CUBE_END", "comboAnim", "clearFlash",
// "MissionAnim", "PreviewInAnim", "PreviewOutAnim".
// Null for an unknown name.
std::shared_ptr<const eng::Clip> clip(const std::string& name);

}  // namespace layouts

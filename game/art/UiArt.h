#pragma once
#include "game/art/Studio.h"

namespace art {

// Background, panels, buttons, stage buttons, sound buttons, badges, plain helpers and ad frames.
void drawUiArt(Studio& studio);

}  // namespace art

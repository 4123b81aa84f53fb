#pragma once
#include "game/art/Studio.h"

namespace art {

// The white button icons (drawn over "btn_disc") and the mission icons.
void drawIconArt(Studio& studio);

}  // namespace art

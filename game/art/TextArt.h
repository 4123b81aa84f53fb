#pragma once
#include "game/art/Studio.h"

namespace art {

// The multi-line combo words and the panel titles.
void drawTextArt(Studio& studio);

}  // namespace art

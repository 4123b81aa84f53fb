#pragma once
#include "game/art/Studio.h"

namespace art {

// The icons of the maker's games on the more-games screen (one per catalogue entry, named by the
// game's short name) and the screen's two badges, "badge_hot" and "badge_installed".
void drawGameIconArt(Studio& studio);

}  // namespace art

#pragma once
#include <vector>

#include "game/art/Studio.h"

namespace art {

// The width of a word's ink in Inter ExtraBold at size 1 with its letters `tracking` apart, as the
// font gives it. The text art's sizes are planned from these, written down with the words, so that a
// start plans the atlas without opening the font.
struct WordInk {
    const char* word;
    float tracking;
    float width;
};
std::vector<WordInk> textArtWords();

// The multi-line combo words and the panel titles.
void drawTextArt(Studio& studio);

}  // namespace art

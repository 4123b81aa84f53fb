#pragma once
// The game's look and sound, made by code: no image or sound file is read.
#include <string>
#include <vector>

#include "engine/Media.h"

namespace art {

struct SpriteArt {
    std::string name;
    // Natural size in canvas units; for a sliced sprite drawn whole at a size it is shown at, that size.
    float width = 0, height = 0;
    // Nine-slice borders in canvas units (left, bottom, right, top); all 0 = stretched whole.
    float border[4] = {0, 0, 0, 0};
    eng::Image image;   // drawn at the requested pixels per canvas unit
    bool flat = false;  // every pixel the same: a filled rectangle of that colour draws it at any size
};

// A size at which a layout shows a sprite, so that it can be drawn for exactly that size and copied
// to the screen 1:1.
struct ShownSize {
    std::string name;
    float width = 0, height = 0;   // the widget's size in canvas units
    float scaleX = 1, scaleY = 1;  // the scale it is shown at: its own times its parents'
    // Only the picture's rows from this many units down its top are shown and drawn (0: all of it).
    // Such a part is painted on a canvas of the size it is shown at, so its paint reads where it lies.
    float from = 0;
};
struct Showing {
    float scale = 1;               // the scale most sprites are shown at (the interface's)
    std::vector<ShownSize> sizes;  // the others: a sprite listed here is drawn at those sizes only
                                   // (a sliced one keeps its slices for any other size)
};

// Every sprite of the game, drawn with antialiasing for a window of `pixelsPerUnit` (window height /
// 1280): at `showing.scale` times its natural size, or at each size listed for it. A sprite may come
// several times, once per size. `fontDir` holds the Inter font files (Inter-ExtraBold.otf,
// Inter-SemiBold.otf) for sprites with text. With `only`, just the pictures of the sprite of that name.
std::vector<SpriteArt> drawAtlas(float pixelsPerUnit, const std::string& fontDir, const Showing& showing = {},
                                 const std::string& only = "");

// One labelled contact sheet of the given sprites (name under each), for makers to look at.
eng::Image contactSheet(const std::vector<SpriteArt>& sprites, const std::string& fontDir);

// The eleven cues, synthesised.
std::vector<eng::SoundData> synthCues(int sampleRate);

// The application icon, `size` pixels square.
eng::Image drawIcon(int size);

}  // namespace art

#pragma once
// The game's look and sound, made by code: no image or sound file is read.
#include <string>
#include <vector>

#include "engine/Media.h"

namespace art {

struct SpriteArt {
    std::string name;
    float width = 0, height = 0;  // natural size in canvas units
    // Nine-slice borders in canvas units (left, bottom, right, top); all 0 = stretched whole.
    float border[4] = {0, 0, 0, 0};
    eng::Image image;  // drawn at the requested pixels per canvas unit
};

// Every sprite of the game, drawn at `pixelsPerUnit` (window height / 1280) with antialiasing.
// `fontDir` holds the Inter font files (Inter-ExtraBold.otf, Inter-SemiBold.otf) for sprites with text.
std::vector<SpriteArt> drawAtlas(float pixelsPerUnit, const std::string& fontDir);

// One labelled contact sheet of the given sprites (name under each), for makers to look at.
eng::Image contactSheet(const std::vector<SpriteArt>& sprites, const std::string& fontDir);

// The eleven cues, synthesised.
std::vector<eng::SoundData> synthCues(int sampleRate);

// The application icon, `size` pixels square.
eng::Image drawIcon(int size);

}  // namespace art

#include "game/art/Studio.h"

namespace art {

Studio::Studio(float pixelsPerUnit, const std::string& fontDir)
    : ppu_(pixelsPerUnit), bold_(fontDir + "/Inter-ExtraBold.otf"), label_(fontDir + "/Inter-SemiBold.otf") {}

void Studio::add(const std::string& name, const Canvas& canvas, std::array<float, 4> border, bool dither) {
    SpriteArt s;
    s.name = name;
    s.width = canvas.width();
    s.height = canvas.height();
    for (int i = 0; i < 4; ++i) s.border[i] = border[i];
    s.image = canvas.toImage(dither);
    sprites_.push_back(std::move(s));
}

}  // namespace art

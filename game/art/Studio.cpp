/*
 * Queues sprite recipes without painting anything: each call appends one, and the stored function
 * runs later, on whatever canvas it is handed. The two variants go through add() first and then
 * set their extra fields.
 */
#include "game/art/Studio.h"

namespace art {

Studio::Studio(const std::string& fontDir)
    : bold_(fontDir + "/Inter-ExtraBold.otf"), label_(fontDir + "/Inter-SemiBold.otf") {}

void Studio::add(const std::string& name, float width, float height,
                 std::function<void(Canvas&, const Fonts&)> paint, std::array<float, 4> border, bool dither) {
    Recipe r;
    r.name = name;
    r.width = width;
    r.height = height;
    r.border = border;
    r.dither = dither;
    r.paint = std::move(paint);
    recipes_.push_back(std::move(r));
}

void Studio::addMasked(const std::string& name, float width, float height,
                       std::function<void(Canvas&, const Fonts&)> paint) {
    add(name, width, height, std::move(paint));
    recipes_.back().masked = true;
}

void Studio::addRows(const std::string& name, float width, float height,
                     std::function<bool(const Canvas&, eng::Image&, int imageTop)> rows, bool mirrored) {
    // The empty braces leave `paint` an empty function, so `rows` is this recipe's only painter;
    // back() is the entry add() has just pushed.
    add(name, width, height, {});
    recipes_.back().rows = std::move(rows);
    recipes_.back().mirrored = mirrored;
}

}  // namespace art

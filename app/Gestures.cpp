#include "app/Gestures.h"

#include <cstdio>

#include "engine/Controls.h"
#include "engine/Object.h"
#include "game/board/BLOCK.h"
#include "game/board/Rules.h"
#include "game/ground/Vars.h"

namespace app {

eng::Vec2 pointerFor(const eng::Controls& controls, const BLOCK& piece, int x, int y) {
    const float W = float(controls.screenWidth()), H = float(controls.screenHeight());
    const float k = Vars::screenWid * 768.0f / W * (H / 1280.0f);
    const eng::Object* space = piece.object().parent();
    const float scale = space && space->scale.y > 0 ? space->scale.y : 1;
    const eng::Vec3 origin = space ? space->position : eng::Vec3{};
    auto [cx, cy] = Rules::cellCenter(x, y);
    const eng::Vec2 anchor = piece.getPointPos();
    return {(scale * (cx - anchor.x) + origin.x) / k, scale * (cy - anchor.y - float(piece.addY)) + origin.y};
}

eng::Vec2 pressFor(const eng::Controls& controls, const BLOCK& piece) {
    return controls.colliderCenter(piece.object());
}

std::string dropLines(const eng::Controls& controls, const BLOCK& piece, int x, int y, double t, double hold,
                      bool release) {
    const eng::Vec2 p = pressFor(controls, piece), m = pointerFor(controls, piece, x, y);
    char buf[256];
    std::snprintf(buf, sizeof buf, "at %.4f press %.4f %.4f\nat %.4f move %.4f %.4f\n", t, double(p.x),
                  double(p.y), t + hold / 2, double(m.x), double(m.y));
    std::string lines = buf;
    if (release) {
        std::snprintf(buf, sizeof buf, "at %.4f release %.4f %.4f\n", t + hold, double(m.x), double(m.y));
        lines += buf;
    }
    return lines;
}

}  // namespace app

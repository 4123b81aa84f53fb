/*
 * Turns a piece and a target cell into the press, move and release lines a script plays; dropLines
 * joins the points that the other two functions work out from the controls and the piece.
 */
#include "app/Gestures.h"

#include <cstdio>

#include "engine/Controls.h"
#include "engine/Object.h"
#include "game/board/BLOCK.h"
#include "game/board/Geometry.h"
#include "game/board/Rules.h"
#include "game/ground/Vars.h"

namespace app {

eng::Vec2 pointerFor(const eng::Controls& controls, const BLOCK& piece, int x, int y) {
    const eng::Object* space = piece.object().parent();
    // A piece without a parent, or whose parent has a y scale of zero or less, is measured at
    // scale 1.
    const DragGeometry drag{Vars::screenWid,
                            float(controls.screenWidth()),
                            float(controls.screenHeight()),
                            space ? space->position : eng::Vec3{},
                            space && space->scale.y > 0 ? space->scale.y : 1,
                            float(piece.addY)};
    auto [cx, cy] = Rules::cellCenter(x, y);
    const eng::Vec2 anchor = piece.getPointPos();
    const eng::Vec2 offset = drag.pointerFor({cx - anchor.x, cy - anchor.y});
    const float perUnit = controls.pixelsPerUnit();
    return {offset.x / perUnit, offset.y / perUnit};
}

eng::Vec2 pressFor(const eng::Controls& controls, const BLOCK& piece) {
    return controls.colliderCenter(piece.object());
}

std::string dropLines(const eng::Controls& controls, const BLOCK& piece, int x, int y, double t, double hold,
                      bool release) {
    // Both points come from where the piece stands at this call, before any line is played. With t
    // = 0.8 and hold = 0.2 the lines fall at 0.8, 0.9 and 1.0.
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

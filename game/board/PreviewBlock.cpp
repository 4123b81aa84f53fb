/*
 * Builds the ghost's cells from num and shifts the ghost into place. The caller fills num before
 * make, which also works out startXp and startYp; setPosition needs them to move from the anchor
 * cell to the shape's centre.
 */
#include "game/board/PreviewBlock.h"

#include <string>

#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Widgets.h"
#include "game/rules/Board.h"

void PreviewBlock::make(int imgNum) {
    eng::Object& o = object();
    for (auto& child : o.children())
        if (child->name.find("grid") != std::string::npos) child->destroy();
    const int h = int(num.size());
    const int w = h > 0 ? int(num[0].size()) : 0;
    // Two entries along x give 42: the first cell lies at -42, and setPosition's shift of +42
    // brings it back onto the anchor.
    startXp = G::r * h / 2 - G::r / 2;
    startYp = G::r * w / 2 - G::r / 2;
    if (!cellTemplate) return;
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < int(num[size_t(i)].size()); ++j) {
            if (num[size_t(i)][size_t(j)] == 0) continue;
            eng::Object& cell = scene().instantiate(cellTemplate, o);
            cell.name = "grid" + std::to_string(i) + std::to_string(j);
            if (auto* sprite = cell.get<eng::Sprite>()) {
                sprite->spriteName = "block_" + std::to_string(imgNum);
                sprite->depth = 1;
                sprite->alpha = 0.3f;
            }
            cell.scale = {kCellScale, kCellScale, 1};
            cell.position = {G::r * i - startXp, G::r * j - startYp, -350};
            if (eng::Object* back = cell.child("back"))
                if (auto* sprite = back->get<eng::Sprite>()) sprite->depth = 0;
        }
    }
}

void PreviewBlock::setPosition() {
    eng::Object& o = object();
    // This adds to the current position, so the caller must set the anchor cell's position anew
    // before each call.
    o.position = {o.position.x + startXp, o.position.y + startYp, o.position.z};
}

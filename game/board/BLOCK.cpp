/*
 * Builds an offered piece from its shape matrix, with one child cell per filled entry, and moves
 * it between its home and the hand. setOriPos has to run first, because reset, resetPos and move
 * read the home it stores in pos_Ori. A deal then calls reset, which rebuilds the cells through
 * makeBlock, and move slides the piece in.
 */
#include "game/board/BLOCK.h"

#include <string>

#include "engine/Clock.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Tween.h"
#include "engine/Widgets.h"
#include "game/board/Geometry.h"
#include "game/ground/Vars.h"
#include "game/rules/Board.h"
#include "game/rules/Rules.h"

template <class F>
void BLOCK::forEachCell(F&& fn) const {
    for (auto& child : object().children()) {
        // Cells are told from the anchor marker and other children by name. The destroyed check
        // keeps cells dropped by reset from being handled along with the new ones.
        if (child->destroyed() || child->name.find("grid") == std::string::npos) continue;
        fn(*child);
    }
}

void BLOCK::setOriPos() {
    eng::Object& o = object();
    // Taken before the position is overwritten, since home() falls back on it.
    tallX = o.position.x;
    o.scale = {kHomeScale, kHomeScale, 1};
    o.position = home();
    pos_Ori = o.position;
}

eng::Vec3 BLOCK::home() const {
    if (slot >= 0 && Vars::landscape(Vars::screenWid)) return {WideGeometry::sideX, WideGeometry::slotY(slot), 0};
    // Below a screenWid of 1 the home drops further: 0.9 gives -600.
    return {tallX, Vars::screenWid > 0 && Vars::screenWid < 1 ? -540 / Vars::screenWid : -540, 0};
}

void BLOCK::rehome() {
    eng::Object& o = object();
    const eng::Vec3 old = pos_Ori;
    pos_Ori = home();
    // A piece away from its old home, such as one being dragged, stays put; resetPos later takes
    // it to the new one.
    if (o.position == old) o.position = pos_Ori;
}

void BLOCK::reset(int shape) {
    type = shape;
    used = false;
    eng::Object& o = object();
    o.position = pos_Ori;
    o.scale = {kHomeScale, kHomeScale, 1};
    if (point) point->setActive(false);
    forEachCell([](eng::Object& cell) { cell.destroy(); });
    score = 0;
    makeBlock();
}

void BLOCK::makeBlock() {
    imgNum = type >= 0 && type < int(BLOCKDATA::color.size()) ? BLOCKDATA::color[size_t(type)] : 0;
    num = BLOCKDATA::get(type);
    score = rules::piecePoints(type);
    const int m = int(num.size());
    const int n = m > 0 ? int(num[0].size()) : 0;
    // The first index runs along x and the second along y, both centred on the origin. Three
    // entries along x give c = 84, so their cells lie at -84, 0 and 84.
    const float c = G::r * m / 2 - G::r / 2;
    const float e = G::r * n / 2 - G::r / 2;
    eng::Object& o = object();
    if (auto* frame = o.get<eng::Sprite>()) frame->width = frame->height = 400;
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < int(num[size_t(i)].size()); ++j) {
            // The marker is placed even when entry [0][0] is empty, since isInArear measures from
            // it.
            if (i == 0 && j == 0 && point) {
                point->setActive(true);
                point->position = {-c, -e, -300};
                addY = int(e + 140);
            }
            if (num[size_t(i)][size_t(j)] == 0) continue;
            if (!cellTemplate) continue;
            eng::Object& cell = scene().instantiate(cellTemplate, o);
            cell.name = "grid" + std::to_string(i) + std::to_string(j);
            if (auto* sprite = cell.get<eng::Sprite>()) {
                sprite->spriteName = "block_" + std::to_string(imgNum);
                sprite->depth = 3;
                sprite->makePixelPerfect();
            }
            cell.position = {G::r * i - c, G::r * j - e, -350};
        }
    }
    resetPos();
}

void BLOCK::resetPos() {
    setAlpah(1);
    eng::Object& o = object();
    o.position = pos_Ori;
    o.scale = {kHomeScale, kHomeScale, 1};
    forEachCell([](eng::Object& cell) { cell.scale = {1, 1, 1}; });
}

void BLOCK::selected() {
    // At full size the cell spacing equals the board's 84 units; only the cells themselves shrink.
    object().scale = {1, 1, 1};
    forEachCell([](eng::Object& cell) { cell.scale = {kHeldCellScale, kHeldCellScale, 1}; });
}

void BLOCK::setAlpah(float alpha) {
    forEachCell([alpha](eng::Object& cell) {
        if (auto* sprite = cell.get<eng::Sprite>()) sprite->alpha = alpha;
    });
}

float BLOCK::alpha() const {
    float a = 1;
    bool found = false;
    forEachCell([&](eng::Object& cell) {
        // The first cell with a sprite answers for the piece, since setAlpah gives them one value.
        auto* sprite = cell.get<eng::Sprite>();
        if (sprite && !found) a = sprite->alpha, found = true;
    });
    return a;
}

void BLOCK::move() {
    eng::Object& o = object();
    eng::Tweens& tweens = scheduler().tweens();
    // An earlier tween would otherwise compete for the position.
    tweens.remove(o);
    tweens.position(o, {pos_Ori.x, pos_Ori.y - 350, 0}, {pos_Ori.x, pos_Ori.y, 0}, 0.3, eng::Ease::In,
                    clock().time());
}

eng::Vec2 BLOCK::getPointPos() const {
    if (!point) return {};
    return {point->position.x, point->position.y};
}

const eng::MethodTable* BLOCK::methods() const {
    // selectBlock and sendBack call by these strings, so the spelling must match on both sides.
    static const eng::MethodTable table{eng::method("selected", &BLOCK::selected),
                                        eng::method("resetPos", &BLOCK::resetPos),
                                        eng::method("setAlpah", &BLOCK::setAlpah)};
    return &table;
}

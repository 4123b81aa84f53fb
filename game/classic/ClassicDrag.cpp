#include "engine/Object.h"
#include "engine/Runtime.h"
#include "game/board/BLOCK.h"
#include "game/board/CUBE.h"
#include "game/board/PreviewBlock.h"
#include "game/classic/ClassicManager.h"
#include "game/ground/AudioManager.h"
#include "game/ground/Vars.h"

void ClassicManager::selectBlock(eng::Object* piece) {
    // touchEnable is dropped on pick-up and raised again by `sendBack` or a new deal, so a second
    // piece cannot be taken while one is held.
    if (runtime().input().touchCount > 1 || !touchEnable || gameEnd) return;
    BLOCK* block = piece ? piece->get<BLOCK>() : nullptr;
    if (!block) return;
    selected = true;
    curBlock = piece->ref();
    piece->call("selected");
    touchEnable = false;
    if (previewBlock) {
        // `make` reads `num`, so the shape goes in first.
        previewBlock->num = block->getNum();
        previewBlock->make(block->imgNum);
    }
}

void ClassicManager::HandleTouchBegan(Finger f) {
    HandleTouchMoved(f);
}

void ClassicManager::HandleTouchMoved(Finger f) {
    const int W = runtime().screenWidth();
    const int H = runtime().screenHeight();
    BLOCK* piece = held();
    if (!piece || W <= 0 || H <= 0) return;
    // The pointer's offset from the middle of the screen is scaled as the interface is, so that on a
    // narrow, tall screen the piece keeps the place beside the finger it has on a 9:16 one. Sideways
    // the interface's origin is off the middle of the screen: the offset is taken from there.
    const eng::Vec3 origin = curBlock->parent() ? curBlock->parent()->position : eng::Vec3{};
    const DragGeometry drag{Vars::screenWid, float(W), float(H), origin, pieceScale(), float(piece->addY)};
    const eng::Vec2 at = drag.pieceAt({f.x - float(W / 2), f.y - float(H / 2)});
    const float x = at.x, y = at.y;
    eng::Object& o = piece->object();
    o.position = {x, y, 0};
    // The piece never rises past the top of the board area.
    if (o.position.y > 350) o.position = {x, 350, 0};
    if (!isInArear()) disAbled();
}

float ClassicManager::pieceScale() const {
    const eng::Object* space = curBlock ? curBlock->parent() : nullptr;
    // Falls back to 1 without a parent or with a scale that is not positive, since the caller
    // divides by the result.
    return space && space->scale.y > 0 ? space->scale.y : 1;
}

// The rect's position is its lower-left corner, and its edges count as inside. With the offsets of
// BoardGeometry it spans x from -336 to 336 and y from -396 to 276.
bool ClassicManager::isInArear() const {
    if (!curBlock || !rect) return false;
    const BLOCK* piece = curBlock->get<BLOCK>();
    if (!piece) return false;
    const eng::Vec2 anchor = piece->getPointPos();
    const float px = curBlock->position.x + anchor.x;
    const float py = curBlock->position.y + anchor.y;
    const eng::Vec3 corner = rect->object().position;
    return corner.x <= px && px <= corner.x + rect->width && corner.y <= py && py <= corner.y + rect->height;
}

void ClassicManager::checkEnableBlock(int x, int y, eng::Object* cell) {
    BLOCK* piece = held();
    if (!piece || !cell) return;
    startpos = {float(x), float(y)};
    piece->setAlpah(1);
    if (previewBlock) {
        eng::Object& ghost = previewBlock->object();
        ghost.setActive(true);
        ghost.position = cell->position;
        previewBlock->setPosition();
    }
    // Judged on the game, which is ahead of the board's views while a clear is still showing.
    isEnable = Rules::fitsAt(game_.nums, piece->getNum(), x, y);
    if (!isEnable) {
        disAbled();
        return;
    }
    prePark();
}

void ClassicManager::prePark() {
    preCheck = true;
    Values copy = game_.nums;
    setMarks(false);
    if (!isEnable) return;
    BLOCK* piece = curBlock ? curBlock->get<BLOCK>() : nullptr;
    if (!piece) return;
    const std::vector<Index> P = Rules::placedCells(piece->getNum(), int(startpos.x), int(startpos.y));
    for (const Index& c : P) copy[size_t(c.row)][size_t(c.col)] = piece->imgNum;
    for (const auto& group : getArr(copy, P))
        for (const Index& c : group)
            if (CUBE* view = cubeAt(c.row, c.col); view && view->preCheck)
                view->preCheck->object().setActive(true);
}

void ClassicManager::disAbled() {
    if (previewBlock) previewBlock->object().setActive(false);
    // `HandleTouchMoved` calls this on every move outside the board area; the flag saves walking
    // all the cells when no marks were set.
    if (preCheck) {
        preCheck = false;
        setMarks(false);
    }
}

void ClassicManager::HandleTouchEnded(Finger /*f*/) {
    if (isEnable) {
        if (held()) parkBlock();
    } else if (BLOCK* piece = held()) {
        sendBack(*piece);
    }
    // Reset so that the next release cannot act on this drag's answer.
    isEnable = false;
}

void ClassicManager::sendBack(BLOCK& piece) {
    AudioManager::cue("snd_incorrect");
    piece.object().call("resetPos");
    // `checkEnableBlock` made the piece opaque during the drag, so one that fits nowhere has to be
    // dimmed again.
    if (!enableBlock(piece)) piece.setAlpah(0.5f);
    touchEnable = true;
}

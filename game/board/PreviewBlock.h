#pragma once
#include "engine/Component.h"
#include "engine/Template.h"
#include "game/rules/BLOCKDATA.h"

// The landing ghost: a faint copy of the held piece's shape laid on the board where it would land.
// Its cells are centred on its origin, so `setPosition` shifts it from the anchor cell's centre.
class PreviewBlock : public eng::Component {
public:
    static constexpr float kCellScale = 0.85f;  // the ghost's cells, a little smaller than the board's
    BLOCKDATA::Matrix num;
    eng::Template cellTemplate;  // a sprite with a child sprite named "back"
    float startXp = 0;
    float startYp = 0;

    void make(int imgNum);
    void setPosition();
};

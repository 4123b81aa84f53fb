#pragma once
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Template.h"
#include "engine/Vec.h"
#include "game/rules/BLOCKDATA.h"

// One of the three offered pieces. The object is reused for every deal: a deal gives it a new shape
// drawn from `Vars::blockList` and rebuilds the cells. Shown small in its slot, enlarged while held, dimmed
// when it fits nowhere.
class BLOCK : public eng::Component {
public:
    static constexpr float kHomeScale = 0.42f;
    static constexpr float kHeldCellScale = 0.9f;  // the cells of a held piece, leaving gaps between them

    eng::Ref<eng::Object> point;  // the anchor marker, on matrix entry [0][0]
    BLOCKDATA::Matrix num;
    eng::Template cellTemplate;  // one cell: an object with a sprite
    int addY = 0;                // lift above the pointer while held
    bool used = false;
    eng::Vec3 pos_Ori;
    int score = 0;
    int type = 0;
    int imgNum = 0;
    // Which of the three slots the piece waits in, 0 to 2: in a window wider than tall the slots stand
    // in a column of their own. -1 keeps the piece where it was built whatever the shape.
    int slot = -1;

    void setOriPos();
    // The home position for the screen's new shape; a piece waiting at home moves there.
    void rehome();
    // The given shape (0 for none), rebuilt at home.
    void reset(int shape);
    void makeBlock();
    const BLOCKDATA::Matrix& getNum() const { return num; }
    void selected();
    void setAlpah(float alpha);
    void resetPos();
    void move();
    eng::Vec2 getPointPos() const;
    // The opacity of the cells (1 when there are none).
    float alpha() const;

    const eng::MethodTable* methods() const override;

private:
    float tallX = 0;  // the home's x on a portrait screen, where it was built
    eng::Vec3 home() const;

    template <class F>
    void forEachCell(F&& fn) const;
};

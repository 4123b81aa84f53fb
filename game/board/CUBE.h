#pragma once
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Template.h"
#include "engine/Widgets.h"

// The view of one board cell: its colour sprite with the appear, clear and game-over clips, the chain
// overlay of a locked cell and the mark of a cell about to clear. It reports the held piece's anchor
// entering the cell to the game controller. Whether the cell is filled is the board model's business.
class CUBE : public eng::Component {
public:
    eng::Ref<eng::Sprite> inner;  // carries an Animation with "CUBE_IN", "CUBE_OUT", "CUBE_END"
    eng::Ref<eng::Sprite> lockImg;
    int blockNum = 0;  // colour last shown; kept through a clear
    int lockNum = 0;
    eng::Ref<eng::Sprite> preCheck;
    eng::Template clearEffect;  // optional burst left where the cell clears

    void onTriggerEnter(eng::Object& body) override;

    void setNum(int num);
    void show(int num);
    void hide();
    void setLock(int num);
    void setDelNum(int num);
    void endMotion();

    // The coordinates held in a cell view's name, "block_" + x + "," + y.
    static bool coordsOf(const std::string& name, int& x, int& y);

private:
    void play(const char* clip);
    // Cleared since last shown: a cell on two cleared lines is cleared twice and must vanish once.
    bool cleared_ = false;
};

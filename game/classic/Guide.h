#pragma once
#include <array>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Template.h"
#include "engine/Vec.h"
#include "game/rules/Board.h"

class ClassicManager;

// The first-play guidance, on the object named "guide" of both game screens: while no piece has ever
// been placed (the saved "guideDone" is 0), a hand drags the first waiting piece that fits to the
// place nearest the board's middle where it fits, the cells it would cover glow faintly, and two rows
// of text say what to do. It stands aside while a piece is held, a panel or card is up or the stage's
// preview shows; the first placement ends it for good (see Moments::dropped).
class Guide : public eng::Component {
public:
    static constexpr const char* kObjectName = "guide";
    // One drag of the hand: it shows at the piece, moves to its place, rests there and fades.
    static constexpr double kLoop = 2.4;

    // --- set in the screen layout
    eng::Ref<ClassicManager> game;
    eng::Ref<eng::Object> hand;          // the hand's sprite object, its fingertip at its top
    eng::Ref<eng::Object> caption;       // the rows of text
    eng::Ref<eng::Object> marks;         // parent of the marks on the cells the piece would cover
    eng::Template mark;                  // one such mark: a faint block
    eng::Ref<eng::Object> blocker;       // while this is up (the stage's preview) the guidance waits
    eng::Ref<eng::Object> settingsCard;  // and while the settings card is open
    int onlyLevel = 0;                   // above 0: shown on that stage only

    // The guidance is on screen.
    bool showing() const { return showing_; }

    void start() override;
    void update() override;

private:
    bool wanted() const;
    // The piece to drag and where to: false when no waiting piece fits.
    bool aim();
    void show(bool on);

    bool showing_ = false;
    // What the aim was taken on, and the slot it chose (-1: none fits).
    bool aimed_ = false;
    Values board_{};
    std::array<int, 3> waiting_{};
    int slot_ = -1;
    eng::Vec3 from_, to_;
    double since_ = 0;
};

#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Task.h"
#include "engine/Template.h"
#include "engine/Vec.h"
#include "engine/Widgets.h"
#include "game/board/Rules.h"

namespace eng {
class Runtime;
}  // namespace eng

class ClassicManager;

// What makes a game's good moments felt, on the object named "moments" of both game screens: the
// "+N" that floats up where lines clear, a few sparks from every emptied cell, the clear cue that
// climbs with the number of lines cleared at once, the new best's celebration (once a game), the
// stage clear's score and confetti, the continue offer's count and the vibration taps. The
// controllers tell it what happened; it changes nothing of the game.
class Moments : public eng::Component {
public:
    static constexpr const char* kObjectName = "moments";

    // --- set in the screen layout
    eng::Ref<ClassicManager> game;
    eng::Ref<eng::Object> effects;       // where pops and sparks live: the board cells' own space
    eng::Template pop;                   // a "+N" label that pops, rises and fades, then goes
    eng::Template spark;                 // a small block that flies out and fades, then goes
    eng::Template confetto;              // a scrap of confetti that tumbles down and fades
    eng::Ref<eng::Object> bestBanner;    // the new best's celebration, hidden in between
    eng::Ref<eng::Object> confettiAt;    // where the stage clear's confetti falls: the end panel's card
    eng::Ref<eng::Label> continueTxt;    // the continue offer: how many are left
    eng::Ref<eng::Label> stageScoreTxt;  // the stage clear: the stage's score
    eng::Ref<eng::Object> stageClear;    // the end panel's cleared content
    // Whether the device can vibrate (asked once, at the first tap).
    bool (*canVibrate)(eng::Runtime&) = nullptr;

    // The continues a game may take (the offer is made while fewer have been taken).
    static constexpr int kContinues = 3;
    // Vibration: a short tap on a drop, a stronger buzz on a multi-line clear.
    static constexpr int kDropTap = 15, kMultiLineBuzz = 45;

    // The moments of the screen that is up, if it has them.
    static Moments* of(eng::Runtime& rt);

    // A piece was dropped onto the board.
    void dropped();
    // A placement completed `lines` lines, found as these clear groups, centred on `centre`: they are
    // about to clear, a group every `interval` seconds.
    void cleared(int lines, const Rules::Groups& groups, eng::Vec3 centre, double interval);
    // The score passed the best; `bestBefore` is the best when this game began. A game celebrates
    // only its first new best, and a game that began with no best (a first game) none.
    void newBest(int bestBefore);
    // The stage is won: its panel opens in `delay` seconds.
    void stageCleared(double delay);

    void update() override;

    // The continue offer's line for `taken` continues taken so far.
    static std::string continuesLeft(int taken);

private:
    void vibrate(int milliseconds);
    eng::Task sparks(std::vector<std::vector<std::pair<eng::Vec3, int>>> groups, double interval);
    eng::Task celebrate();
    eng::Task confetti(double delay);
    void burst(eng::Object& parent, eng::Vec3 from, int pieces, float spread, int depth);

    int celebratedGame_ = -1;  // `Vars::playTime` of the game that had its celebration
    int vibration_ = -1;       // whether the device can vibrate: -1 not asked yet
    unsigned scatter_ = 0;     // the sparks' and confetti's own scatter: the game's random source is not used
};

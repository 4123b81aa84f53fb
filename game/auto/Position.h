#pragma once
// A game as the automatic player sees it: the board, the colour each filled cell shows, the chains,
// the score and the missions. `place` plays one placement by the game's rules: the piece is written,
// the complete lines through it clear (a chained cell loses one chain per clear group it stands in
// instead of emptying), the score rises and every counted event goes to the missions.
#include <array>

#include "game/auto/Masks.h"
#include "game/rules/Missions.h"
#include "game/rules/Rules.h"

namespace autoplay {

struct Position {
    Mask filled = 0;
    // colour[c]: the filled cells showing colour c (1..7). Kept only when a colour mission needs it.
    std::array<Mask, 8> colour{};
    // The chain count of every cell in binary, one bit plane per binary digit (counts 0..9).
    std::array<Mask, 4> chainBits{};
    int score = 0;
    // The mission slots as the mission bar counts them (what is still missing; the score mission holds
    // its target until it is reached), and each slot's target.
    level::Missions missions{};
    std::array<int, 4> targets{};
    bool hasMissions = false;  // a stage; classic games have none and are never won
    bool tracksColour = false;

    // An empty classic board, or classic board values (any value above 0 is filled).
    static Position classic(const Values& values = {});
    // A stage start: cell codes as a level file gives them (c >= 10 filled with colour c / 10 and
    // c % 10 chains) and the four mission slots.
    static Position stage(const level::Codes& codes, const level::Missions& missions);

    Mask chained() const { return chainBits[0] | chainBits[1] | chainBits[2] | chainBits[3]; }
    int chainsAt(int x, int y) const;
    int colourAt(int x, int y) const;
    // Every slot is done: the stage is won.
    bool won() const;
};

struct PlaceResult {
    int lines = 0;   // complete lines cleared
    int points = 0;  // score gained
};

// Plays the shape `s` at the placement `cells` (one of s.placements, which must fit).
PlaceResult place(Position& p, const ShapeMasks& s, Mask cells);

// The shape fits somewhere on the board.
inline bool fitsAnywhere(const Position& p, int shapeNum) {
    return fittingAnchors(shape(shapeNum), p.filled) != 0;
}

}  // namespace autoplay

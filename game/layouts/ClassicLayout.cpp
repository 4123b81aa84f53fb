#include "game/classic/ClassicManager.h"
#include "game/ground/Names.h"
#include "game/layouts/Depths.h"
#include "game/layouts/GameScreen.h"
#include "game/layouts/Layouts.h"
#include "game/ui/Kit.h"

namespace layouts {

using namespace ui;

namespace {

// The best score beside the score, with its crown and the badge of a new best.
// Sideways they stand under the score in the left column.
void buildBest(eng::Object& ui, eng::Object& header, ClassicManager& cm) {
    placeSideways(ui, sprite(header, "crown", "ic_crown", {288, 44, 0}, depth::label, {48, 36}).object(),
                  {0, -30, 0});
    cm.bestTxt = eng::refOf(
        label(header, "bestTxt", "0", {288, 0, 0}, 44, eng::Font::Bold, colour::gold, depth::label));
    placeSideways(ui, cm.bestTxt->object(), {0, -74, 0});
    eng::Sprite& badge = sprite(header, "bestImg", "badge_newbest", {288, -60, 0}, depth::label, {150, 56});
    badge.object().scale = {0.8f, 0.8f, 1};
    placeSideways(ui, badge.object(), {0, -134, 0}, 0.8f);
    badge.object().setActive(false);
    cm.bestImg = eng::refOf(badge);
}

// The end panel's title over the game's score and the best score.
void buildResult(eng::Object& card, ClassicManager& cm) {
    // Placed from the card's centre: the title's top edge is at 300 + 45 = 345, inside the card's
    // 370.
    eng::Sprite& title = sprite(card, "resultImg", "txt_pause", {0, 300, 0}, depth::content, {400, 90});
    cm.resultImg = eng::refOf(title);
    label(card, "scoreCaption", "SCORE", {0, 200, 0}, 28, eng::Font::SemiBold, colour::muted, depth::content);
    cm.gameOverScoreTxt = eng::refOf(
        label(card, "gameOverScoreTxt", "0", {0, 132, 0}, 96, eng::Font::Bold, colour::text, depth::content));
    sprite(card, "crown", "ic_crown", {0, 52, 0}, depth::content, {48, 36});
    cm.gameOverBestTxt = eng::refOf(
        label(card, "gameOverBestTxt", "0", {0, 4, 0}, 52, eng::Font::Bold, colour::gold, depth::content));
}

}  // namespace

void buildClassic(eng::Runtime& rt) {
    const auto start = startScreen<ClassicManager>(rt, names::classicManager, "gameUi");
    ClassicManager& cm = start.controller;
    const GameScreen screen = buildGameScreen(rt, cm, start.root, start.ui);
    buildBest(screen.ui, screen.header, cm);
    buildResult(screen.card, cm);
    placeForShape(rt, screen.ui);
}

}  // namespace layouts

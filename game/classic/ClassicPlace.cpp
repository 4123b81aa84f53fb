/*
 * Takes a dropped piece from its release to the settled score. `parkBlock` asks the rules to make
 * the drop, saves the game as it will settle and starts `checkMatch`, which runs the placement's
 * remaining steps at their times and has `showStep` paint each one. The rules change `game_`
 * first; `grid`, `score` and the labels follow step by step. Placements can overlap, so a sequence
 * keeps its own flight number, line count and centre and does not rely on the shared fields.
 */
#include <algorithm>
#include <string>

#include "engine/Animation.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"
#include "game/board/BLOCK.h"
#include "game/board/CUBE.h"
#include "game/board/PreviewBlock.h"
#include "game/classic/ClassicManager.h"
#include "game/classic/GameRecords.h"
#include "game/classic/Moments.h"
#include "game/ground/AudioManager.h"
#include "game/ground/Vars.h"
#include "game/services/AdMobManager.h"

void ClassicManager::parkBlock() {
    if (previewBlock) previewBlock->object().setActive(false);
    BLOCK* piece = curBlock ? curBlock->get<BLOCK>() : nullptr;
    if (!piece) return;
    if (!isInArear()) {
        sendBack(*piece);
        curBlock.reset();
        return;
    }
    AudioManager::cue("snd_drop", 1);
    if (isEnable) {
        // The drop is the game's first step of the placement; the rest follow on its timeline.
        const std::array<BLOCK*, 3> set = pieces();
        // The slot is the piece's index in layout order, 0 to 2, or 3 when it is in none of them.
        const int slot = int(std::find(set.begin(), set.end(), piece) - set.begin());
        const int x = int(startpos.x), y = int(startpos.y);
        // Asked before the drop, which puts a flight of its own into the game and would make this
        // true each time.
        const bool overlapping = !game_.flights.empty();
        // Null means the rules refused the drop; the piece then goes back to its slot.
        if (const rules::Flight* placed = rules::drop(game_, stage().level, slot, x, y)) {
            if (Moments* moments = Moments::of(runtime())) moments->dropped();
            for (const Index& c : placed->placed) {
                // The colour shows at once, while the points wait for the landing step.
                if (CUBE* view = cubeAt(c.row, c.col)) view->show(placed->colour);
                grid.nums[c.row][c.col] = placed->colour;
            }
            // Copied because `placed` points at the game's own flight, which later steps change;
            // the sequence needs one it owns.
            rules::Flight flight = *placed;
            // Recorded and kept at once as it will settle: a program or a page that dies while the
            // piece lands comes back with the move, and the best score written on the way never runs
            // ahead of the saved game.
            const SavedGame ahead = captureGame();
            GameRecords::placed(slot, x, y, ahead.score, runtime().time(), overlapping);
            saveGame(ahead);
            // `curBlock` stays set here, since `checkMatch` takes its piece from it; the landing
            // step lets go of it.
            startCoroutine(checkMatch(std::move(flight)));
        } else {
            sendBack(*piece);
            curBlock.reset();
        }
    }
    if (preCheck) {
        preCheck = false;
        setMarks(false);
    }
}

eng::Task ClassicManager::checkMatch(rules::Flight placed) {
    const int number = placed.number;
    // Declared early so that it covers each way out of the sequence, being stopped during a wait
    // included.
    const Holding holding(game_, number);
    const eng::Ref<eng::Object> pieceObject = curBlock;
    eng::Runtime& rt = runtime();
    // This placement's own count and centre: a piece held or dropped meanwhile writes the shared
    // fields, not these.
    const int lines = placed.lines;
    const eng::Vec3 centre = centreOf(placed.groups);

    // Glide onto the ghost.
    if (eng::Object* piece = pieceObject.get(); piece && previewBlock) {
        // An earlier tween on the piece would pull against the new one. The ghost is already
        // hidden, but its position still marks the target.
        rt.tweens().remove(*piece);
        rt.tweens().position(*piece, piece->position, previewBlock->object().position, 0.1, eng::Ease::Out,
                             rt.time());
    }
    // The first pass uses the copy handed in; after each step the flight is looked up again by
    // number, as the step has changed it. The loop ends when the game no longer has it.
    for (const rules::Flight* f = &placed; f; f = rules::flight(game_, number)) {
        if (const double wait = rules::waitBefore(*f); wait > 0) co_await eng::wait(wait);
        // A record being replayed says when the step comes among the other placements'.
        while (!GameRecords::mayStep(number)) co_await eng::wait(0);
        const rules::Stepped done = rules::step(game_, stage().level, number);
        // The game had no step to run for this number, so there is nothing to paint.
        if (!done.ran) co_return;
        GameRecords::stepped(number, rt.time());
        showStep(done, pieceObject, lines, centre);
    }
}

void ClassicManager::showStep(const rules::Stepped& done, const eng::Ref<eng::Object>& pieceObject, int lines,
                              eng::Vec3 centre) {
    // The mission events in the order the game counted them, each shown as its moment comes.
    size_t event = 0;
    auto showEvent = [&](eng::Object* cell) {
        // Steps may ask for more events than were counted; the surplus calls do nothing.
        if (event >= done.counted.size()) return;
        const auto [num, count] = done.counted[event];
        showCount(num, count, cell);
        // `wonAt` is an index into `counted`: with three events and `wonAt` 2, `onWon` follows the
        // third, after its count has been shown.
        if (int(event++) == done.wonAt) onWon();
    };
    switch (done.phase) {
        case rules::Phase::land:
            // Landed: the piece's points; the hand is free again.
            score += done.points;
            setText(scoreTxt, score);
            if (keepsBest()) bestScoreCheck();
            if (BLOCK* piece = pieceObject ? pieceObject->get<BLOCK>() : nullptr) {
                piece->used = true;
                piece->object().setActive(false);
            }
            touchEnable = true;
            // Another piece may have been picked up during the glide, and that one must stay in
            // hand.
            if (curBlock == pieceObject) curBlock.reset();
            break;
        case rules::Phase::lines:
            corrcetLineCount = lines;
            comboPos = centre;
            // Comes before the test for lines, because a set can run out on a drop that clears
            // nothing.
            if (done.deal) blockReset();
            if (lines == 0) break;
            AudioManager::cue("snd_correct");
            // The label is not written here; these points appear with the next score shown, at the
            // latest in the settle step.
            score += done.points;
            while (event < done.counted.size()) showEvent(nullptr);
            if (const rules::Flight* f = rules::flight(game_, done.number))
                if (Moments* moments = Moments::of(runtime())) moments->cleared(lines, f->groups, centre, 0.03);
            break;
        case rules::Phase::group:
            for (const rules::Entry& e : done.entries) {
                const int a = e.cell.row, b = e.cell.col;
                CUBE* view = cubeAt(a, b);
                // A chained cell loses a chain but keeps its value, so it is neither emptied nor
                // given a mission event: with `chainsLeft` 1 it stays on the board showing 1.
                if (e.did == rules::Clearing::BreaksChain) {
                    if (view) {
                        view->setLock(e.chainsLeft);
                        showChainBroken(*view);
                    }
                    continue;
                }
                showEvent(view ? &view->object() : nullptr);
                emptyCell(a, b);
            }
            break;
        case rules::Phase::settle:
            if (lines > 0) {
                // Set again because a placement overlapping this one may have written both fields
                // since the lines step, and `showComboEffect` reads `comboPos`.
                corrcetLineCount = lines;
                comboPos = centre;
                showComboEffect(lines);
            }
            score += done.points;
            setText(scoreTxt, score);
            onScoreSettled();
            showEvent(nullptr);
            // Settled: kept before the lose test, so a loss is met again after a restart.
            saveGame();
            // Comes after the save, since `canSave` refuses as soon as `gameEnd` is set.
            if (done.judged) checkLose();
            break;
    }
}

eng::Vec3 ClassicManager::centreOf(const Rules::Groups& groups) const {
    // No lines found: the origin stands in, and the division below never meets a zero count.
    if (groups.empty() || groups[0].empty()) return {0, 0, 0};
    int sx = 0, sy = 0;
    for (const Index& c : groups[0]) {
        eng::Vec3 at;
        if (CUBE* view = cubeAt(c.row, c.col)) {
            at = view->object().position;
        } else {
            auto [x, y] = Rules::cellCenter(c.row, c.col);
            at = {x, y, 0};
        }
        // Whole units throughout: x positions 10.6, 20.6 and 31.6 add up as 10 + 20 + 31 = 61, and
        // 61 / 3 gives 20.
        sx += int(at.x);
        sy += int(at.y);
    }
    const int n = int(groups[0].size());
    return {float(sx / n), float(sy / n), 0};
}

Rules::Groups ClassicManager::getArr(const Values& values, const std::vector<Index>& P) {
    int lines = 0;
    Rules::Groups groups = Rules::getArr(values, P, lines);
    comboPos = centreOf(groups);
    // Added, not set: with 1 already there, a call that finds 2 lines leaves 3.
    corrcetLineCount += lines;
    return groups;
}

std::vector<bool> ClassicManager::checkArr(int n) const {
    return Rules::checkArr(n);
}

bool ClassicManager::rowCheck(const Values& values, int a) const {
    return Rules::rowCheck(values, a);
}

bool ClassicManager::colCheck(const Values& values, int b) const {
    return Rules::colCheck(values, b);
}

void ClassicManager::removeBlock(int a, int b) {
    grid.resetGrid(a, b);
}

void ClassicManager::emptyCell(int a, int b) {
    // Touches just the views; the rules took the cell's value out of `game_` when the step ran.
    grid.resetNum(a, b);
    removeBlock(a, b);
    if (CUBE* view = cubeAt(a, b)) view->setDelNum(0);
}

void ClassicManager::showComboEffect(int n) {
    // A single line gets no effect; the pictures start at "combo_2".
    if (n < 2 || !comboEffect) return;
    auto* sprite = comboEffect->get<eng::Sprite>();
    if (!sprite) return;
    sprite->spriteName = "combo_" + std::to_string(n);
    sprite->makePixelPerfect();
    comboEffect->position = comboPos;
    // Read after `makePixelPerfect`, which fits the width to the picture just chosen.
    const int h = int(sprite->width) / 2;
    // Keeps the picture from running off the side: 200 wide gives h = 100, so a centre at x = 150
    // reaches 250 and is moved to half the board's width less 100. The left side mirrors this.
    if (comboPos.x + float(h) > 230) {
        comboEffect->position = {BoardGeometry::width / 2 - float(h), comboPos.y, 0};
    } else if (comboPos.x - float(h) < -230) {
        comboEffect->position = {float(h) - BoardGeometry::width / 2, comboPos.y, 0};
    }
    if (auto* anim = comboEffect->get<eng::Animation>()) anim->play("comboAnim");
}

// ---------------------------------------------------------------- the best score

void ClassicManager::onScoreSettled() {
    if (keepsBest()) bestScoreCheck();
}

void ClassicManager::bestScoreCheck() {
    const int best = Vars::classicBestScore;
    // Equalling the best is not a new best. Both the landing and the settle step come through
    // here, so one placement can raise it twice.
    if (score <= best) return;
    // Needs the best as it was before the raise below; a negative result means no achievement.
    if (const int n = Rules::scoreAchievement(best, score); n >= 0)
        if (auto* ads = AdMobManager::Instance()) ads->achivementComplete(n);
    Vars::classicBestScore = score;
    Vars::save("classicBestScore", score);
    setText(bestTxt, score);
    if (bestImg) bestImg->object().setActive(true);
    // `bestAtStart` stays the same through the game, unlike the best score, which has just moved.
    if (Moments* moments = Moments::of(runtime())) moments->newBest(game_.bestAtStart);
}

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
        if (Moments* moments = Moments::of(runtime())) moments->dropped();
        ++parkBlockCount;
        std::vector<Index> P = Rules::placedCells(piece->getNum(), int(startpos.x), int(startpos.y));
        for (const Index& c : P) {
            if (CUBE* view = cubeAt(c.row, c.col)) view->show(piece->imgNum);
            grid.nums[c.row][c.col] = piece->imgNum;
        }
        startCoroutine(checkMatch(std::move(P)));
        // Recorded as dropped, with the score it will settle at.
        const std::array<BLOCK*, 3> set = pieces();
        const int slot = int(std::find(set.begin(), set.end(), piece) - set.begin());
        GameRecords::placed(slot, int(startpos.x), int(startpos.y), captureGame().score);
        // Kept at once as it will settle: a program or a page that dies while the piece lands comes back
        // with the move, and the best score written on the way never runs ahead of the saved game.
        saveGame();
    }
    if (preCheck) {
        preCheck = false;
        setMarks(false);
    }
}

eng::Task ClassicManager::checkMatch(std::vector<Index> P) {
    const Landing landing(landings_);
    const eng::Ref<eng::Object> pieceObject = curBlock;
    // Whether this placement completes the set is fixed at the drop: a quicker next drop must not make
    // an earlier sequence deal under a piece that is still landing.
    const bool lastOfSet = parkBlockCount == 3;
    eng::Runtime& rt = runtime();
    // The lines this drop completes are taken as the board stands now, with this placement's own count
    // and centre. Another placement rippling meanwhile may empty cells of these lines before they are
    // due here, and a piece held or dropped meanwhile writes the shared fields, not these.
    int lines = 0;
    eng::Vec3 centre;
    const Rules::Groups groups = findLines(grid.nums, P, lines, centre);
    // What this placement owes the game until its end, for a save taken on the way.
    const Owing owing(owed_);
    owing->groups = groups;
    owing->points = (pieceObject && pieceObject->get<BLOCK>() ? pieceObject->get<BLOCK>()->score : 0) +
                    rules::lineScore(lines);
    owing->deal = lastOfSet;
    owing->lines = lines;
    owing->piece = pieceObject;

    // Glide onto the ghost.
    if (eng::Object* piece = pieceObject.get(); piece && previewBlock) {
        rt.tweens().remove(*piece);
        rt.tweens().position(*piece, piece->position, previewBlock->object().position, 0.1, eng::Ease::Out,
                             rt.time());
    }
    co_await eng::wait(0.1);

    // Landed: the piece's points; the hand is free again.
    BLOCK* piece = pieceObject ? pieceObject->get<BLOCK>() : nullptr;
    if (piece) score += piece->score;
    setText(scoreTxt, score);
    onPieceScored();
    if (piece) {
        piece->used = true;
        piece->object().setActive(false);
    }
    touchEnable = true;
    if (curBlock == pieceObject) curBlock.reset();
    owing->points = rules::lineScore(lines);
    owing->piece.reset();
    co_await eng::wait(0.1);

    corrcetLineCount = lines;
    comboPos = centre;
    if (lastOfSet && parkBlockCount == 3) blockReset();
    owing->deal = false;
    if (lines > 0) {
        AudioManager::cue("snd_correct");
        score += rules::lineBonus(lines);
        onLinesCompleted(lines);
        if (Moments* moments = Moments::of(rt)) moments->cleared(lines, groups, centre, 0.03);
        owing->lines = 0;
        owing->points = rules::linePoints(lines);
        for (const auto& group : groups) {
            for (const Index& c : group) clearCell(c.row, c.col);
            ++owing->cleared;
            co_await eng::wait(0.03);
        }
        corrcetLineCount = lines;
        comboPos = centre;
        showComboEffect(lines);
    }

    score += rules::linePoints(lines);
    owing->points = 0;
    setText(scoreTxt, score);
    onScoreSettled();
    // Settled: kept before the lose test, so a loss is met again after a restart.
    saveGame();
    // A later drop still on its way will judge the board when its lines are gone.
    if (landings_ == 1) checkLose();
}

Rules::Groups ClassicManager::findLines(const Values& values, const std::vector<Index>& P, int& lines,
                                        eng::Vec3& centre) const {
    Rules::Groups groups = Rules::getArr(values, P, lines);
    centre = {0, 0, 0};
    if (groups.empty() || groups[0].empty()) return groups;
    int sx = 0, sy = 0;
    for (const Index& c : groups[0]) {
        eng::Vec3 at;
        if (CUBE* view = cubeAt(c.row, c.col)) {
            at = view->object().position;
        } else {
            auto [x, y] = Rules::cellCenter(c.row, c.col);
            at = {x, y, 0};
        }
        sx += int(at.x);
        sy += int(at.y);
    }
    const int n = int(groups[0].size());
    centre = {float(sx / n), float(sy / n), 0};
    return groups;
}

Rules::Groups ClassicManager::getArr(const Values& values, const std::vector<Index>& P) {
    int lines = 0;
    Rules::Groups groups = findLines(values, P, lines, comboPos);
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

void ClassicManager::clearCell(int a, int b) {
    CUBE* view = cubeAt(a, b);
    if (view && rules::clearEntry(view->lockNum) == rules::Clearing::BreaksChain) {
        view->setLock(view->lockNum - 1);
        return;
    }
    emptyCell(a, b);
}

void ClassicManager::emptyCell(int a, int b) {
    grid.resetNum(a, b);
    removeBlock(a, b);
    if (CUBE* view = cubeAt(a, b)) view->setDelNum(0);
}

void ClassicManager::showComboEffect(int n) {
    if (n < 2 || !comboEffect) return;
    auto* sprite = comboEffect->get<eng::Sprite>();
    if (!sprite) return;
    sprite->spriteName = "combo_" + std::to_string(n);
    sprite->makePixelPerfect();
    comboEffect->position = comboPos;
    const int h = int(sprite->width) / 2;
    if (comboPos.x + float(h) > 230) {
        comboEffect->position = {BoardGeometry::width / 2 - float(h), comboPos.y, 0};
    } else if (comboPos.x - float(h) < -230) {
        comboEffect->position = {float(h) - BoardGeometry::width / 2, comboPos.y, 0};
    }
    if (auto* anim = comboEffect->get<eng::Animation>()) anim->play("comboAnim");
}

// ---------------------------------------------------------------- scoring hooks and the best score

void ClassicManager::onPieceScored() {
    bestScoreCheck();
}

void ClassicManager::onScoreSettled() {
    bestScoreCheck();
}

void ClassicManager::bestScoreCheck() {
    const int best = Vars::classicBestScore;
    if (score <= best) return;
    if (const int n = Rules::scoreAchievement(best, score); n >= 0)
        if (auto* ads = AdMobManager::Instance()) ads->achivementComplete(n);
    Vars::classicBestScore = score;
    Vars::save("classicBestScore", score);
    setText(bestTxt, score);
    if (bestImg) bestImg->object().setActive(true);
    if (Moments* moments = Moments::of(runtime())) moments->newBest(bestAtStart_);
}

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
#include "game/rules/Missions.h"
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
        // The game takes the placement whole at the drop; the views follow on the sequence's timeline.
        if (Moments* moments = Moments::of(runtime())) moments->dropped();
        const std::array<BLOCK*, 3> set = pieces();
        const int slot = int(std::find(set.begin(), set.end(), piece) - set.begin());
        const int x = int(startpos.x), y = int(startpos.y);
        rules::Outcome placed = rules::placeAndClear(game_, stage().level, slot, x, y);
        if (placed.legal) {
            won_ |= placed.won;
            const int placement = ++placements_;
            for (const Index& c : placed.placed) {
                paints(placement, c.row, c.col);
                if (CUBE* view = cubeAt(c.row, c.col)) view->show(placed.colour);
                grid.nums[c.row][c.col] = placed.colour;
            }
            GameRecords::placed(slot, x, y, game_.score);
            // Kept at once as it will settle: a program or a page that dies while the piece lands comes
            // back with the move, and the best score written on the way never runs ahead of the saved
            // game.
            saveGame();
            startCoroutine(checkMatch(std::move(placed)));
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

bool ClassicManager::paints(int placement, int x, int y) {
    int& by = paintedBy_[size_t(x)][size_t(y)];
    if (by > placement) return false;
    by = placement;
    return true;
}

eng::Task ClassicManager::checkMatch(rules::Outcome placed) {
    const Landing landing(landings_);
    const int placement = placements_;
    const eng::Ref<eng::Object> pieceObject = curBlock;
    eng::Runtime& rt = runtime();
    // This placement's own count and centre: a piece held or dropped meanwhile writes the shared
    // fields, not these.
    const int lines = placed.lines;
    const eng::Vec3 centre = centreOf(cellsOf(placed.groups));
    // The mission events in the order the game counted them; each is shown as its moment comes.
    size_t event = 0;
    auto showEvent = [&](eng::Object* cell) {
        if (event >= placed.counted.size()) return;
        const auto [num, count] = placed.counted[event];
        showCount(num, count, cell);
        if (int(event++) == placed.wonAt) onWon();
    };

    // Glide onto the ghost.
    if (eng::Object* piece = pieceObject.get(); piece && previewBlock) {
        rt.tweens().remove(*piece);
        rt.tweens().position(*piece, piece->position, previewBlock->object().position, 0.1, eng::Ease::Out,
                             rt.time());
    }
    co_await eng::wait(0.1);

    // Landed: the piece's points; the hand is free again.
    score += placed.piecePoints;
    setText(scoreTxt, score);
    if (keepsBest()) bestScoreCheck();
    if (BLOCK* piece = pieceObject ? pieceObject->get<BLOCK>() : nullptr) {
        piece->used = true;
        piece->object().setActive(false);
    }
    touchEnable = true;
    if (curBlock == pieceObject) curBlock.reset();
    co_await eng::wait(0.1);

    corrcetLineCount = lines;
    comboPos = centre;
    if (placed.setDone && parkBlockCount == 3) blockReset();
    if (lines > 0) {
        AudioManager::cue("snd_correct");
        score += rules::lineBonus(lines);
        showEvent(nullptr);
        if (stage::multiLineMission(lines)) showEvent(nullptr);
        if (Moments* moments = Moments::of(rt)) moments->cleared(lines, cellsOf(placed.groups), centre, 0.03);
        for (const std::vector<rules::Entry>& group : placed.groups) {
            for (const rules::Entry& e : group) {
                const int a = e.cell.row, b = e.cell.col;
                CUBE* view = cubeAt(a, b);
                const bool mine = paints(placement, a, b);
                if (e.did == rules::Clearing::BreaksChain) {
                    if (view && mine) view->setLock(e.chainsLeft);
                    if (view) showChainBroken(*view);
                    continue;
                }
                if (mine) emptyCell(a, b);
                showEvent(view ? &view->object() : nullptr);
            }
            co_await eng::wait(0.03);
        }
        corrcetLineCount = lines;
        comboPos = centre;
        showComboEffect(lines);
    }

    score += rules::linePoints(lines);
    setText(scoreTxt, score);
    onScoreSettled();
    showEvent(nullptr);
    // Settled: kept before the lose test, so a loss is met again after a restart.
    saveGame();
    // A later drop still on its way judges the board when it ends.
    if (landings_ == 1) checkLose();
}

eng::Vec3 ClassicManager::centreOf(const Rules::Groups& groups) const {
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
        sx += int(at.x);
        sy += int(at.y);
    }
    const int n = int(groups[0].size());
    return {float(sx / n), float(sy / n), 0};
}

Rules::Groups ClassicManager::cellsOf(const std::vector<std::vector<rules::Entry>>& groups) {
    Rules::Groups cells;
    for (const std::vector<rules::Entry>& group : groups) {
        std::vector<Index>& in = cells.emplace_back();
        for (const rules::Entry& e : group) in.push_back(e.cell);
    }
    return cells;
}

Rules::Groups ClassicManager::getArr(const Values& values, const std::vector<Index>& P) {
    int lines = 0;
    Rules::Groups groups = Rules::getArr(values, P, lines);
    comboPos = centreOf(groups);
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

// ---------------------------------------------------------------- the best score

void ClassicManager::onScoreSettled() {
    if (keepsBest()) bestScoreCheck();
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
    if (Moments* moments = Moments::of(runtime())) moments->newBest(game_.bestAtStart);
}

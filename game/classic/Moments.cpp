/*
 * The game's controllers call in here when something happens, and each call plays its sounds and
 * vibration at once and leaves longer effects to coroutines. Those coroutines look their objects
 * up again after a wait, since the screen may have changed meanwhile. Sparks and confetti share
 * one counter, scatter_, which is hashed into varied directions and distances. update() separately
 * keeps two labels in step with the game's continue count and score.
 */
#include "game/classic/Moments.h"

#include <algorithm>
#include <cmath>

#include "engine/Animation.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"
#include "game/art/Art.h"
#include "game/art/Palette.h"
#include "game/board/CUBE.h"
#include "game/classic/ClassicManager.h"
#include "game/ground/AudioManager.h"
#include "game/ground/Vars.h"
#include "game/services/AndroidBridge.h"

namespace {

constexpr int kSparksPerCell = 3;
constexpr double kSparkFlight = 0.45;
constexpr int kConfettiPieces = 36;
constexpr double kConfettiFall = 1.3;
constexpr double kBannerTime = 1.6;

// Owned by the object itself, so it ends with it.
eng::Task removeAfter(eng::Ref<eng::Object> o, double seconds) {
    co_await eng::wait(seconds);
    // The object may have been destroyed during the wait, which leaves the reference empty.
    if (o) o->destroy();
}

// The moments' cue of that name, at full volume (none while the effects are off).
void play(eng::Runtime& rt, const std::string& name) {
    if (AudioManager* player = AudioManager::Instance()) player->Play(rt.clip(name), 1);
}

}  // namespace

Moments* Moments::of(eng::Runtime& rt) {
    return rt.find<Moments>(kObjectName);
}

// With 3 continues allowed, 0 taken gives "3 continues left" and 2 taken gives "Last continue".
// The floor of 1 keeps that last text when all 3 are taken, rather than counting down to 0.
std::string Moments::continuesLeft(int taken) {
    const int left = std::max(1, kContinues - taken);
    if (left == 1) return "Last continue";
    return std::to_string(left) + " continues left";
}

void Moments::dropped() {
    vibrate(kDropTap);
    // The first placement ends the first-play guidance for good.
    if (Vars::guideDone == 0) {
        Vars::guideDone = 1;
        Vars::save("guideDone", 1);
    }
}

// Must be called before the cells are emptied, because the spark colours are read from them here.
// A single line gets neither the cue nor the buzz.
void Moments::cleared(int lines, const Rules::Groups& groups, eng::Vec3 centre, double interval) {
    if (lines < 1) return;
    if (lines >= 2) {
        play(runtime(), "snd_lines_" + std::to_string(std::min(lines, art::kMostLinesAtOnce)));
        vibrate(kMultiLineBuzz);
    }
    // The points where the lines cross, beside the word of a multi-line clear that stands there.
    if (eng::Object* at = effects.get(); at && pop) {
        eng::Object& o = runtime().instantiate(pop, *at);
        if (auto* label = o.get<eng::Label>()) label->text = "+" + std::to_string(rules::lineScore(lines));
        // Clear of the word, which rises as the points do: under it, or over it near the board's foot.
        const float halfBoard = BoardGeometry::width / 2 - 70;
        float y = centre.y;
        // With the centre less than 160 above cornerY, the points go 120 above it instead of 120
        // below.
        if (lines >= 2) y = centre.y - 120 < BoardGeometry::cornerY + 40 ? centre.y + 120 : centre.y - 120;
        o.position = {std::clamp(centre.x, -halfBoard, halfBoard), y, 0};
        if (auto* anim = o.get<eng::Animation>()) anim->play("scorePop");
    }
    // What each group empties, taken now: the cells still show their colours.
    std::vector<std::vector<std::pair<eng::Vec3, int>>> cells;
    if (ClassicManager* cm = game.get()) {
        for (const auto& group : groups) {
            // Each group gets its list even if no cell qualifies, so that sparks() still waits one
            // interval for it and later groups stay in time with the clearing.
            auto& out = cells.emplace_back();
            for (const Index& c : group) {
                const CUBE* view = cm->grid.cubes[size_t(c.row)][size_t(c.col)].get();
                // A chained cell only loses a chain; its own effect shows that.
                if (view && view->blockNum > 0 && view->lockNum < 1)
                    out.emplace_back(view->object().position, view->blockNum);
            }
        }
    }
    startCoroutine(sparks(std::move(cells), interval));
}

// Takes the groups by value: the coroutine outlives the call that started it, so it has to own
// them.
eng::Task Moments::sparks(std::vector<std::vector<std::pair<eng::Vec3, int>>> groups, double interval) {
    eng::Runtime& rt = runtime();
    for (const auto& group : groups) {
        for (const auto& [at, colour] : group) {
            // Looked up for every cell, as the effects object can disappear during a wait between
            // groups.
            eng::Object* parent = effects.get();
            if (!parent || !spark) co_return;
            for (int i = 0; i < kSparksPerCell; ++i) {
                eng::Object& o = rt.instantiate(spark, *parent);
                if (auto* s = o.get<eng::Sprite>()) s->spriteName = "block_" + std::to_string(colour);
                // Spread round the cell, each a little differently.
                const unsigned h = (++scatter_) * 2654435761u;
                // 2.094 radians is a third of a turn, so a cell's three sparks fly roughly 120
                // degrees apart, each with its own extra turn; the reach is 50 to 89.
                const float angle = float(i) * 2.094f + float(h % 628) / 100.0f;
                const float reach = 50 + float((h >> 10) % 40);
                const eng::Vec3 to{at.x + reach * std::cos(angle), at.y + reach * std::sin(angle), 0};
                o.position = at;
                rt.tweens().position(o, at, to, kSparkFlight, eng::Ease::Out, rt.time());
                if (auto* anim = o.get<eng::Animation>()) anim->play("spark");
            }
        }
        co_await eng::wait(interval);
    }
}

void Moments::newBest(int bestBefore) {
    // The score can pass the old best again and again in one game; playTime tells the games apart,
    // and storing it before the coroutine starts makes later calls return here.
    if (bestBefore <= 0 || celebratedGame_ == Vars::playTime) return;
    celebratedGame_ = Vars::playTime;
    startCoroutine(celebrate());
}

eng::Task Moments::celebrate() {
    eng::Object* banner = bestBanner.get();
    if (!banner) co_return;
    banner->setActive(true);
    if (auto* anim = banner->get<eng::Animation>()) anim->play("bestAnim");
    play(runtime(), "snd_best");
    if (eng::Object* parent = banner->parent())
        burst(*parent, banner->position, kConfettiPieces / 2, 1.5f, 25);
    co_await eng::wait(kBannerTime);
    // Fetched again, since the banner may have gone during the wait.
    if (eng::Object* b = bestBanner.get()) b->setActive(false);
}

void Moments::stageCleared(double delay) {
    startCoroutine(confetti(delay));
}

eng::Task Moments::confetti(double delay) {
    // The small extra delay lets the panel, due to open at `delay`, be up before the check below
    // looks for it.
    co_await eng::wait(delay + 0.05);
    // A replay or the next stage may have come first.
    if (!stageClear || !stageClear->activeInHierarchy()) co_return;
    if (eng::Object* at = confettiAt.get()) burst(*at, {0, 380, 0}, kConfettiPieces, 1, 130);
}

// Throws `pieces` scraps from around `from`, in `parent`'s own space. `spread` scales how far they
// go sideways: 1 reaches about 280 either way, 1.5 about 420.
void Moments::burst(eng::Object& parent, eng::Vec3 from, int pieces, float spread, int depth) {
    if (!confetto) return;
    eng::Runtime& rt = runtime();
    for (int i = 0; i < pieces; ++i) {
        eng::Object& o = rt.instantiate(confetto, parent);
        const unsigned h = (++scatter_) * 2654435761u;
        if (auto* s = o.get<eng::Sprite>()) {
            // Cycles through palette entries 1 to 7; entry 0 is not used.
            s->color = eng::Color::rgb(art::palette::kBlock[1 + i % 7]);
            s->depth = depth;
        }
        // If h % 1000 is 750 and spread is 1, dx is 0.5 * 280 = 140: the scrap starts 21 to the
        // side and lands 140 to the side, so the burst fans out as it falls.
        const float dx = (float(h % 1000) / 500.0f - 1) * 280 * spread;
        const float fall = 260 + float((h >> 12) % 240);
        const eng::Vec3 start{from.x + dx * 0.15f, from.y + float((h >> 8) % 60), 0};
        o.position = start;
        rt.tweens().position(o, start, {from.x + dx, from.y - fall, 0}, kConfettiFall, eng::Ease::Out,
                             rt.time());
        if (auto* anim = o.get<eng::Animation>()) anim->play("confetto");
        // The scrap is removed after the same time its fall takes, so the two must change
        // together.
        rt.startTask(o, removeAfter(o.ref(), kConfettiFall));
    }
}

void Moments::update() {
    const ClassicManager* cm = game.get();
    if (!cm) return;
    const auto write = [](eng::Label* t, std::string text) {
        // Writes only to a label that is on screen and whose text differs, so an unchanged count
        // or score does not touch it each frame.
        if (t && t->object().activeInHierarchy() && t->text != text) t->text = std::move(text);
    };
    write(continueTxt.get(), continuesLeft(cm->continueTime));
    write(stageScoreTxt.get(), "SCORE " + std::to_string(cm->score));
}

void Moments::vibrate(int milliseconds) {
    if (Vars::vibrate != 0) return;
    eng::Runtime& rt = runtime();
    // The answer is kept for this object's life. With no canVibrate set it becomes 0, and later
    // taps do nothing.
    if (vibration_ < 0) vibration_ = canVibrate && canVibrate(rt) ? 1 : 0;
    if (vibration_ == 0) return;
    // Android vibrates through its bridge, and without a bridge the tap is dropped; it does not
    // fall through to the platform call.
    if (rt.isAndroid()) {
        if (auto bridge = androidBridge(rt)) bridge->vibrate(milliseconds);
        return;
    }
    rt.platform().vibrate(milliseconds);
}

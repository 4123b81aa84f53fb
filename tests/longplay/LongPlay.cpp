/*
 * Plays whole games from a seed and reports the first broken rule as text, or nothing when the
 * game ran through. One kind of game drives the real application headless, frame by frame, with
 * scripted drags; the other applies the rules to plain values without a screen. Both keep the
 * automatic player's model beside the game, make the same move in each, and compare board, chains,
 * colours, score and missions after the placement. A seed fixes the kind of game, the way moves
 * are chosen and the pieces dealt, so the order of random draws is part of what a seed means.
 * Results are summed up in Figures.
 */
#include "tests/longplay/LongPlay.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "app/Game.h"
#include "app/Gestures.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Script.h"
#include "game/auto/AutoPlayer.h"
#include "game/auto/Position.h"
#include "game/board/BLOCK.h"
#include "game/board/CUBE.h"
#include "game/classic/ClassicManager.h"
#include "game/ground/Names.h"
#include "game/ground/Vars.h"
#include "game/layouts/Screens.h"
#include "game/services/DesktopAdClient.h"
#include "game/stage/LevelManager.h"
#include "game/stage/MissionManager.h"
#include "game/stage/StageRules.h"

namespace longplay {

// Merges the figures of another run: the counts add up, while the best score is the larger of the
// two.
void Figures::add(const Figures& o) {
    games += o.games;
    byRules += o.byRules;
    classicGames += o.classicGames;
    stageGames += o.stageGames;
    stagesWon += o.stagesWon;
    gamesLost += o.gamesLost;
    continues += o.continues;
    placements += o.placements;
    linesCleared += o.linesCleared;
    frames += o.frames;
    bestScore = std::max(bestScore, o.bestScore);
}

// Games through the running game are what remains after taking byRules from the total. Frames
// become minutes at 60 frames a second: 5400 frames print as 1.5. Games through the rules add no
// frames.
std::string Figures::text() const {
    std::ostringstream s;
    s << games << " games (" << games - byRules << " through the running game, " << byRules
      << " through the rules; " << classicGames << " classic, " << stageGames << " stages, " << stagesWon
      << " stages won, " << gamesLost << " games lost, " << continues << " continues), " << placements
      << " placements, " << linesCleared << " lines cleared, best score " << bestScore << ", " << frames
      << " frames (" << frames / 3600.0 << " game minutes)";
    return s.str();
}

namespace {

namespace fs = std::filesystem;
using autoplay::Mask;

// How a game's moves are chosen: the automatic player for its first placements (none, or up to a
// limit drawn from the seed), then the plain player (the first fit) or random fitting placements, which
// lose soon, so games end at every stage of the board's filling.
class Players {
public:
    // One game in four gets no automatic moves at all; the others get a limit from 0 to 199 in a
    // stage or 0 to 119 in a classic game. The generator is the game's own, so these draws shift
    // the ones that follow.
    Players(std::mt19937& random, bool staged) : random_(random) {
        autoMoves_ = pick(4) == 0 ? 0 : int(pick(staged ? 200 : 120));
        randomly_ = pick(2) == 0;
    }

    // `moves` is the number of placements made so far in the whole game, continues included, so a
    // continue does not bring the automatic player back. Returns nothing when no piece of the hand
    // fits.
    std::optional<autoplay::Move> choose(const autoplay::Position& p, const autoplay::Hand& h, int moves) {
        if (moves < autoMoves_) return auto_.choose(p, h);
        if (!randomly_) return plain_.choose(p, h);
        std::vector<autoplay::Move> fits;
        for (int slot = 0; slot < 3; ++slot) {
            if (h[size_t(slot)] == 0) continue;
            // Walks the set bits of the anchor mask from the lowest up, a &= a - 1 dropping one
            // each time. Bit 19 stands for the anchor (2, 3), as 19 / 8 is 2 and 19 % 8 is 3.
            for (Mask a = autoplay::fittingAnchors(autoplay::shape(h[size_t(slot)]), p.filled); a;
                 a &= a - 1) {
                const int bit = std::countr_zero(a);
                fits.push_back({slot, bit / 8, bit % 8});
            }
        }
        // Must come before the draw: pick(0) would wrap n - 1 round to the largest size_t.
        if (fits.empty()) return std::nullopt;
        return fits[pick(fits.size())];
    }

private:
    // The bounds are inclusive, hence n - 1; n must be at least 1.
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

    // Refers to the owning game's generator, which must outlive this object.
    std::mt19937& random_;
    autoplay::AutoPlayer auto_;
    autoplay::PlainPlayer plain_;
    int autoMoves_ = 0;
    bool randomly_ = false;
};

// One game in the real application. play() sets up and removes its data directory, run() starts
// the game, and playOut(), place(), lost() and won() drive it. Checks return text on failure and
// nothing on success, and each caller passes a failure straight up, so the first broken rule ends
// the game.
class LongGame {
public:
    LongGame(uint32_t seed, Figures& figures, std::string assetsDir)
        : random_(seed), seed_(seed), figures_(figures), assets_(std::move(assetsDir)) {}

    // Process id and seed name the data directory, so runs side by side do not share one. It is
    // emptied first, as a leftover from an earlier process with the same id could hold a saved
    // game. Vars is reset before and after because its state is static and would leak into the
    // next game. The application lives inside run(), so it is closed before the directory goes.
    std::optional<std::string> play() {
        data_ = (fs::temp_directory_path() /
                 ("octogrid-longplay-" + std::to_string(::getpid()) + "-" + std::to_string(seed_)))
                    .string();
        std::error_code ec;
        fs::remove_all(data_, ec);
        fs::create_directories(data_, ec);
        Vars::reset();
        auto failure = run();
        Vars::reset();
        fs::remove_all(data_, ec);
        return failure;
    }

private:
    std::optional<std::string> run() {
        // Two games in three are stages: they are short, and their rules (chains, colours, missions)
        // have more to get wrong.
        const bool staged = pick(3) != 0;
        app::Options o;
        o.headless = true;
        // Small windows keep the software drawing cheap; the pointer lines follow the layout.
        const std::pair<int, int> sizes[] = {{90, 160}, {72, 156}, {120, 160}};
        std::tie(o.width, o.height) = sizes[pick(3)];
        // The game draws its pieces from the same seed number, but this class makes its own
        // choices with random_.
        o.seed = seed_;
        o.platform = 0;
        o.dataDir = data_;
        o.assetsDir = assets_;
        o.out = &sink_;
        if (staged) {
            o.screen = names::levelScreen;
            // Levels run from 1 to Vars::maxLevel, both included.
            o.level = 1 + int(pick(size_t(Vars::maxLevel)));
        } else {
            o.screen = names::classicScreen;
        }
        players_.emplace(random_, staged);
        // Two games in three never take a continue; the others take an offered one with a chance
        // of 0.7.
        continueChance_ = pick(3) == 0 ? 0.7 : 0.0;

        app::Game game(o);
        // Plain text and not at(), because at() reads rt_, which is not set yet.
        if (!game.ok()) return "the game did not start";
        // Points into the local `game`, so rt_ is good only until run() returns. The failure texts
        // below are built by at() before `game` is destroyed.
        rt_ = &game.runtime();
        if (auto broken = begin()) return at(*broken);
        ++figures_.games;
        ++(staged ? figures_.stageGames : figures_.classicGames);
        auto result = playOut();
        // Taken before the result is looked at, so a game that fails still counts for the best
        // score.
        figures_.bestScore = std::max<long>(figures_.bestScore, lastScore_);
        if (result) return at(*result);
        rt_ = nullptr;
        return std::nullopt;
    }

    // Adds what is needed to replay and place a failure: seed, frame, screen, stage number and
    // placements, then the last eight log lines. With 20 lines logged it starts at index 12; with
    // eight or fewer it starts at 0.
    std::string at(const std::string& what) const {
        std::string text = "seed " + std::to_string(seed_) + ", frame " + std::to_string(rt_->frameCount()) +
                           " on " + rt_->screenName() +
                           (Vars::level > 0 && stage() ? " " + std::to_string(Vars::level) : "") +
                           ", after " + std::to_string(moves_) + " placements: " + what;
        const auto& lines = logs_.lines();
        for (size_t i = lines.size() > 8 ? lines.size() - 8 : 0; i < lines.size(); ++i)
            text += "\n  log: " + lines[i];
        return text;
    }

    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

    // The game's controller; a game stays on its screen, so it is looked up once.
    ClassicManager* cm() const {
        // Searches on each call until a controller turns up, then keeps the raw pointer. The
        // handle stored with it is how frame() learns that the object has died, since the pointer
        // alone cannot tell. stage_ stays null in a classic game, where the cast fails.
        if (!cm_)
            for (const char* name : names::gameControllers)
                if (auto* c = rt_->find<ClassicManager>(name)) {
                    cm_ = c;
                    controllerObject_ = c->object().handle();
                    stage_ = dynamic_cast<LevelManager*>(c);
                }
        return cm_;
    }
    // The stage controller, or null in a classic game, so callers use it as the test for a stage.
    // It goes through cm() to have the lookup done first.
    LevelManager* stage() const { return rt_ && cm() ? stage_ : nullptr; }

    // --- frames, with the invariants after each
    std::optional<std::string> frame() {
        // Advances the game by one frame, then checks what must hold even in the middle of an
        // animation: no logged fault, a live controller, board values from 0 to 7, a score that
        // does not fall, and missions that only count down. Comparison with the model waits until
        // a placement has settled.
        rt_->frame();
        ++figures_.frames;
        // Empties the captured output each frame, or it would grow through the whole game.
        sink_.str("");
        // seenLogs_ remembers how far the log has been read, so each line is looked at once. A
        // match at position 0 means the line starts with "fault in ".
        for (; seenLogs_ < logs_.lines().size(); ++seenLogs_)
            if (logs_.lines()[seenLogs_].rfind("fault in ", 0) == 0) return logs_.lines()[seenLogs_];
        ClassicManager* c = cm();
        // Must stand before the first use of c, because the cached pointer may outlive its object.
        if (!c || !controllerObject_.alive()) return "the game's controller is gone";
        for (int x = 0; x < G::rows; ++x)
            for (int y = 0; y < G::cols; ++y)
                if (const int v = c->grid.nums[x][y]; v < 0 || v > 7)
                    return "board value " + std::to_string(v) + " at " + cell(x, y);
        if (c->score < lastScore_)
            return "the score fell from " + std::to_string(lastScore_) + " to " + std::to_string(c->score);
        lastScore_ = c->score;
        if (LevelManager* s = stage(); s && s->mission) {
            const level::Missions now = s->mission->missions();
            for (size_t k = 0; k < now.size(); ++k) {
                if (now[k].count < 0) return "mission " + std::to_string(k + 1) + " counts below 0";
                // Compared only after begin() has stored the first real missions. Before that
                // lastMissions_ is all zeros, and a fresh mission would look like a count that
                // rose.
                if (started_ && (now[k].num != lastMissions_[k].num || now[k].count > lastMissions_[k].count))
                    return "mission " + std::to_string(k + 1) + " went from " + mission(lastMissions_[k]) +
                           " to " + mission(now[k]);
            }
            lastMissions_ = now;
        }
        return std::nullopt;
    }
    // Runs frames for a stretch of game time, not real time. The small tolerance keeps rounding in
    // the summed frame times from adding one frame too many.
    std::optional<std::string> frames(double seconds) {
        const double end = rt_->time() + seconds;
        while (rt_->time() + 1e-6 < end)
            if (auto broken = frame()) return broken;
        return std::nullopt;
    }
    // Frames until `done` holds, at most `seconds` of game time; `what` names what never came.
    std::optional<std::string> until(double seconds, const std::string& what,
                                     const std::function<bool()>& done) {
        // The condition is tested before the first frame, so nothing runs when it already holds.
        // It is also tested before the time limit, so a condition that comes true on the last
        // frame still counts.
        const double end = rt_->time() + seconds;
        while (!done()) {
            if (rt_->time() > end) return what + " did not happen within " + std::to_string(seconds) + " s";
            if (auto broken = frame()) return broken;
        }
        return std::nullopt;
    }

    // --- the start: the stage's preview closed, the first set dealt and in its slots
    std::optional<std::string> begin() {
        // The controller must be there after this one frame, or frame() reports it gone; that lets
        // the code below use stage() and hand() freely.
        if (auto broken = frame()) return broken;
        if (LevelManager* s = stage()) {
            if (auto broken = until(5, "the mission preview", [&] { return s->isShowPreview; }))
                return broken;
            s->skipPreview();
        }
        if (auto broken = until(5, "the first deal", [&] { return hand() != autoplay::Hand{}; }))
            return broken;
        if (auto broken = frames(0.4)) return broken;
        // Read only now, with the set dealt and settled. From here on the model advances by its
        // own rules and is rebuilt from the game only after a continue.
        model_ = fromGame();
        if (LevelManager* s = stage(); s && s->mission) lastMissions_ = s->mission->missions();
        // Set last, once lastMissions_ holds the real start values, as it switches on the mission
        // check in frame().
        started_ = true;
        return std::nullopt;
    }

    // The offered pieces still to place, by shape number (0: placed).
    autoplay::Hand hand() const {
        // Keeps each piece at its slot's index, because a move names the slot. A missing, used or
        // hidden piece leaves 0 there.
        autoplay::Hand h{};
        const auto set = cm()->pieces();
        for (size_t i = 0; i < set.size(); ++i)
            if (set[i] && !set[i]->used && set[i]->object().activeSelf()) h[i] = set[i]->type;
        return h;
    }

    // The game as the automatic player sees it, read from the board's views and the mission bar.
    autoplay::Position fromGame() const {
        ClassicManager& c = *cm();
        if (LevelManager* s = stage()) {
            level::Codes codes{};
            for (int x = 0; x < G::rows; ++x)
                for (int y = 0; y < G::cols; ++y)
                    if (c.grid.nums[x][y] > 0) {
                        const CUBE* view = c.grid.cubes[x][y].get();
                        // Packs a cell as colour times ten plus chains, so colour 3 with two
                        // chains is 32. A filled cell without a view is taken as 10: colour 1, no
                        // chains.
                        codes[size_t(x)][size_t(y)] = view ? view->blockNum * 10 + view->lockNum : 10;
                    }
            autoplay::Position p = autoplay::Position::stage(codes, s->mission->missions());
            p.score = c.score;
            return p;
        }
        autoplay::Position p = autoplay::Position::classic(c.grid.nums);
        p.score = c.score;
        return p;
    }

    // The model and the settled game agree.
    std::optional<std::string> compare() const {
        // Returns the first difference found. Call it only when the board has settled, as the
        // model already holds the end of the placement while the game is still animating. Colours
        // and chains are compared only on filled cells of a stage, and colours only while the
        // model tracks them.
        ClassicManager& c = *cm();
        const LevelManager* s = stage();
        for (int x = 0; x < G::rows; ++x)
            for (int y = 0; y < G::cols; ++y) {
                const bool filled = c.grid.nums[x][y] > 0;
                if (filled != bool(model_.filled & autoplay::cellMask(x, y)))
                    return std::string("the cell ") + cell(x, y) + " is " + (filled ? "filled" : "empty") +
                           " in the game, not in the automatic player's model";
                if (!s || !filled) continue;
                const CUBE* view = c.grid.cubes[x][y].get();
                if (view && view->lockNum != model_.chainsAt(x, y))
                    return "the cell " + cell(x, y) + " holds " + std::to_string(view->lockNum) +
                           " chains in the game, " + std::to_string(model_.chainsAt(x, y)) + " in the model";
                if (view && model_.tracksColour && view->blockNum != model_.colourAt(x, y))
                    return "the cell " + cell(x, y) + " shows colour " + std::to_string(view->blockNum) +
                           " in the game, " + std::to_string(model_.colourAt(x, y)) + " in the model";
            }
        if (c.score != model_.score)
            return "the score is " + std::to_string(c.score) + " in the game, " +
                   std::to_string(model_.score) + " in the model";
        if (s && s->mission) {
            const level::Missions bar = s->mission->missions();
            for (size_t k = 0; k < bar.size(); ++k)
                if (bar[k].num != model_.missions[k].num || bar[k].count != model_.missions[k].count)
                    return "mission " + std::to_string(k + 1) + " is " + mission(bar[k]) + " on the bar, " +
                           mission(model_.missions[k]) + " in the model";
        }
        return std::nullopt;
    }

    // Plays script lines whose times count from now, to their end.
    std::optional<std::string> script(const std::string& lines) {
        // Rewrites each time from "after now" to game time: at 12.5 seconds, "at 0.6 tap x"
        // becomes "at 13.100000 tap x". The rest of the line is copied as it stands, its leading
        // space included.
        std::stringstream in(lines), shifted;
        for (std::string word, t, rest; in >> word >> t && std::getline(in, rest);) {
            char time[40];
            std::snprintf(time, sizeof time, "at %.6f", rt_->time() + std::stod(t));
            shifted << time << rest << "\n";
        }
        auto parsed = eng::Script::parse(shifted.str(), sink_);
        if (!parsed) return "the script lines do not read: " + lines;
        // Ownership moves to the runtime below, so this plain pointer is kept to ask whether the
        // script has finished.
        eng::Script* running = parsed.get();
        layouts::installScriptCommands(*parsed);
        rt_->setScript(std::move(parsed));
        return until(5, "the end of the script lines " + lines, [&] { return running->finished(); });
    }

    std::optional<autoplay::Move> choose(const autoplay::Hand& h) {
        return players_->choose(model_, h, moves_);
    }

    // Places pieces until the game ends. The end is looked at before the hand, since a game that
    // has ended need not offer pieces. When no move is found, lost() checks that the game agrees;
    // after a continue, lost() calls back into this method and its result becomes the result here.
    std::optional<std::string> playOut() {
        for (;;) {
            ClassicManager& c = *cm();
            if (c.gameEnd) return model_.won() ? won() : lost();  // the placement ended the game
            const autoplay::Hand h = hand();
            if (h == autoplay::Hand{}) return "no piece is offered in a game still going";
            const std::optional<autoplay::Move> move = choose(h);
            if (!move) return lost();
            if (auto broken = place(*move, h)) return broken;
            if (model_.won()) return won();
        }
    }

    // Makes the move in the model first and then with the pointer in the game, waits until the
    // game has settled, and compares the two. `h` is the hand before the move: if its sum equals
    // the placed shape, that was the last piece, as with {0, 7, 0} and slot 1, and the next set
    // gets time to slide in.
    std::optional<std::string> place(const autoplay::Move& move, const autoplay::Hand& h) {
        ClassicManager& c = *cm();
        BLOCK* piece = c.pieces()[size_t(move.slot)];
        const autoplay::ShapeMasks& s = autoplay::shape(h[size_t(move.slot)]);
        const Mask cells = s.base << autoplay::bitOf(move.x, move.y);
        // Changes model_ at once, so the waits below can ask model_.won() whether an ended game is
        // a win or a loss.
        const autoplay::PlaceResult r = autoplay::place(model_, s, cells);
        ++moves_;
        ++figures_.placements;
        figures_.linesCleared += r.lines;

        // A quick finger or a slow one: the hold is part of what the game must take.
        const double hold = 0.05 + 0.05 * double(pick(4));
        if (auto broken = script(app::dropLines(*rt_, *piece, move.x, move.y, 0, hold))) return broken;
        const std::string where = "shape " + std::to_string(s.num) + " at " + cell(move.x, move.y);
        // A drag that misses its target leaves the piece unused, so a refused drop shows up here
        // as a timeout.
        if (auto broken = until(2, "the placement of " + where, [&] { return piece->used; })) return broken;
        // Settled: the clears are done and the score is in (what a save would keep is what is shown).
        if (auto broken = until(3, "the end of the clear after " + where, [&] {
                const SavedGame g = c.captureGame();
                return (c.gameEnd && !model_.won()) || (g.nums == c.grid.nums && g.score == c.score);
            }))
            return broken;
        // A stage counts its score mission at the very end of the placement, a moment after a placement
        // without lines has shown its points.
        if (stage() && !c.gameEnd)
            if (auto broken = frames(0.12)) return broken;
        if (c.gameEnd && !model_.won()) {
            // The game ended: only right when nothing of the hand fits any more.
            if (auto broken = compare()) return *broken + " (after " + where + ", which ended the game)";
            // The piece just placed is already 0 here, so only the pieces left over are tried
            // against the model's board.
            const autoplay::Hand left = hand();
            for (int shapeNum : left)
                if (shapeNum && autoplay::fitsAnywhere(model_, shapeNum))
                    return "the game ended after " + where + " though shape " + std::to_string(shapeNum) +
                           " still fits" + board();
            return std::nullopt;
        }
        if (auto broken = compare()) return *broken + " (after " + where + ")";
        // A new set slides in before it can be picked up.
        if (h[0] + h[1] + h[2] == h[size_t(move.slot)])
            if (auto broken = frames(0.4)) return broken;
        return std::nullopt;
    }

    // Nothing fits: the game must end, and then offer a continue or show the result.
    std::optional<std::string> lost() {
        // Also reached when the placement itself ended the game; then gameEnd already holds and
        // the first wait takes no frame.
        ClassicManager& c = *cm();
        if (auto broken = until(3, "the end of a game where nothing fits", [&] { return c.gameEnd; }))
            return broken;
        // The panel opens once the board has vanished, with the continue offer or the result.
        auto shown = [](const eng::Ref<eng::Object>& o) { return o && o->activeInHierarchy(); };
        if (auto broken = until(8, "the end panel", [&] {
                return shown(c.gameOverPanel) && (shown(c.continueObj) || shown(c.gameOverObj));
            }))
            return broken;
        if (shown(c.continueObj) && shown(c.gameOverObj))
            return "the end panel shows the offer and the result";
        // The chance is drawn only when a continue is offered, so the sequence of random draws
        // depends on what the game shows.
        if (shown(c.continueObj) && chance(continueChance_)) {
            // Watch the video to its end and close it: the game goes on from a fresh board with its score.
            if (auto* ads = rt_->find<DesktopAdClient>(DesktopAdClient::kObjectName)) {
                // Shortened so that the 0.6 seconds waited below cover the whole video before it
                // is closed.
                ads->videoLength = 0.3;
                ads->loadDelay = 0.1;
            }
            const int scoreBefore = c.score;
            const int continuesBefore = c.continueTime;
            if (auto broken = script("at 0 tap showRewardAds\n")) return broken;
            if (auto broken = frames(0.6)) return broken;
            if (auto broken = script("at 0 tap adClose\n")) return broken;
            if (auto broken = until(3, "the continue after the video", [&] { return !c.gameEnd; }))
                return broken;
            if (c.continueTime != continuesBefore + 1) return "a continue that does not count";
            if (c.score != scoreBefore) return "the continue changed the score";
            ++figures_.continues;
            if (auto broken = frames(0.4)) return broken;
            // The board is new while the score and mission counts carry on, so the model is read
            // again from the game instead of being advanced.
            model_ = fromGame();
            // Plays on as the same game: neither the game count nor the loss count rises for the
            // continued part.
            return playOut();
        }
        ++figures_.gamesLost;
        if (shown(c.continueObj))
            if (auto broken = script("at 0 tap closeContinue\n")) return broken;
        return frames(0.5);
    }

    // Called when the model says the stage is won; the running game must reach the same verdict
    // within the time limit. A classic game has no missions to win by, so arriving here with one
    // is itself a failure.
    std::optional<std::string> won() {
        LevelManager* s = stage();
        if (!s) return "a classic game counted as won";
        if (auto broken =
                until(3, "the cleared panel of a won stage", [&] { return s->gameEnd && s->state == 1; }))
            return broken;
        ++figures_.stagesWon;
        return frames(0.5);
    }

    // The board's values and the hand, for a report.
    std::string board() const {
        // One text line for each x, one digit for each y. A single digit is enough because frame()
        // has already refused values outside 0 to 7.
        std::string text = "\n  board (x down, y across):";
        for (int x = 0; x < G::rows; ++x) {
            text += "\n    ";
            for (int y = 0; y < G::cols; ++y) text += char('0' + cm()->grid.nums[x][y]);
        }
        text += "\n  hand:";
        for (BLOCK* piece : cm()->pieces())
            if (piece)
                text += " " + std::to_string(piece->type) + (piece->used ? " (placed)" : "") +
                        (piece->object().activeSelf() ? "" : " (hidden)");
        return text;
    }

    static std::string cell(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }
    static std::string mission(const level::Mission& m) {
        return "#" + std::to_string(m.num) + " x" + std::to_string(m.count);
    }

    // Declared before players_, which keeps a reference to it.
    std::mt19937 random_;
    uint32_t seed_;
    Figures& figures_;
    std::string assets_;
    std::string data_;
    std::stringstream sink_;
    eng::LogCapture logs_;
    size_t seenLogs_ = 0;
    // Set only while run() has the application alive, and null before that and after a game that
    // went through.
    eng::Runtime* rt_ = nullptr;
    mutable ClassicManager* cm_ = nullptr;
    mutable LevelManager* stage_ = nullptr;
    mutable eng::ObjectHandle controllerObject_;

    std::optional<Players> players_;
    double continueChance_ = 0;

    // The automatic player's own view of the game, advanced by autoplay::place and held against
    // the real one after each placement.
    autoplay::Position model_;
    bool started_ = false;
    // Counts through continues, since Players compares it with its limit for the whole game.
    int moves_ = 0;
    int lastScore_ = 0;
    level::Missions lastMissions_{};
};

// --- games through the rules alone: the game's rules over plain values, applied in the order the
// controllers apply them (the piece's cells, the multi-line bonus and the line count, each clear group's
// cells, the line points, the score mission), beside the automatic player's model of them.
class Referee {
public:
    Values nums{};     // board values: a piece's colour, 1 for a stage's pre-filled cell
    Values colours{};  // the colour each cell shows (kept through a clear)
    Values locks{};    // chains left
    int score = 0;
    bool staged = false;
    level::Missions missions{};
    level::Codes start{};
    std::vector<int> pool;
    // Sets drawn so far, including those drawn and thrown away within one deal. Only classic games
    // count them.
    int deals = 0;
    autoplay::Hand hand{};

    // Lays out the start board: for a stage, code 32 gives board value 1, colour 3 and two chains,
    // and a code below 10 leaves the cell empty. Score, missions, pool and the count of deals are
    // left alone, which is why a continue can call it too.
    void startBoard() {
        for (int x = 0; x < G::rows; ++x)
            for (int y = 0; y < G::cols; ++y) {
                const int code = start[size_t(x)][size_t(y)];
                nums[x][y] = staged && code >= 10 ? 1 : 0;
                colours[x][y] = staged ? level::colourOf(code) : 0;
                locks[x][y] = staged ? level::chainsOf(code) : 0;
            }
    }

    // A new set, as blockReset deals it: every set drawn counts, and the classic tiers widen after.
    void deal(eng::Random& random) {
        const Rules::Deal d = Rules::dealShapes(pool, random);
        hand = d.shapes;
        // A stage keeps the shapes its file allows for the whole game.
        if (staged) return;
        deals += d.rounds;
        // The pool changes after the set has been drawn, so the set that brings the count to 5
        // still comes from the first tier.
        if (deals == 5) pool = Rules::tierShapes(2);
        if (deals == 10) pool = Rules::tierShapes(3);
        if (deals == 30) pool = Rules::tierShapes(4);
    }

    // Plays the piece in `slot` anchored at (x, y); the lines completed, or nothing when it does not fit.
    std::optional<int> place(int slot, int x, int y) {
        const int shapeNum = hand[size_t(slot)];
        const BLOCKDATA::Matrix& matrix = BLOCKDATA::get(shapeNum);
        // Checked before anything is written, so a refused move leaves the board, hand and score
        // untouched.
        if (!Rules::fitsAt(nums, matrix, x, y)) return std::nullopt;
        const std::vector<Index> P = Rules::placedCells(matrix, x, y);
        const int colour = BLOCKDATA::color[size_t(shapeNum)];
        for (const Index& c : P) nums[c.row][c.col] = colours[c.row][c.col] = colour;
        hand[size_t(slot)] = 0;
        int lines = 0;
        const Rules::Groups groups = Rules::getArr(nums, P, lines);
        // One point for each cell placed. A single cell that completes one line brings 1, then
        // lineBonus(1), then 10 further down.
        score += int(P.size());
        if (lines > 0) {
            if (staged) stage::count(missions, stage::kLines, lines);
            score += Rules::lineBonus(lines);
            if (const int multi = stage::multiLineMission(lines); staged && multi)
                stage::count(missions, multi, 1);
            for (const auto& group : groups)
                for (const Index& c : group) {
                    // A chained cell loses one chain and stays filled with its colour uncounted:
                    // two chains become one. Only a cell without chains counts for its colour
                    // mission and empties. Classic cells have no chains, so there they all empty.
                    if (stage::clearEntry(locks[c.row][c.col]) == stage::Clearing::BreaksChain) {
                        --locks[c.row][c.col];
                        continue;
                    }
                    if (staged) stage::count(missions, stage::kColour + colours[c.row][c.col], 1);
                    nums[c.row][c.col] = 0;
                }
        }
        score += 10 * lines;
        // Comes last because the mission is measured against the whole score, the line points
        // included.
        if (staged) stage::count(missions, stage::kScore, score);
        return lines;
    }

    // True if at least one piece still in hand fits somewhere. Slots already played hold 0 and are
    // passed over, so an empty hand gives false.
    bool anyFits() const {
        for (int shapeNum : hand)
            if (shapeNum && Rules::enableBlock(nums, BLOCKDATA::get(shapeNum))) return true;
        return false;
    }
};

// A stage's start board, shapes and missions, read from its file with the game's own reader.
std::optional<std::string> readStage(const std::string& path, Referee& r) {
    // Fills the referee step by step and stops at the first fault, with the path in front of the
    // message. After a fault the referee may be half filled, so the caller must give it up.
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read " + path;
    std::stringstream text;
    text << in.rdbuf();
    level::File file;
    if (auto fault = level::parse(text.str(), file)) return path + ": " + *fault;
    if (auto fault = level::allowedShapes(file.removeBlock, r.pool)) return path + ": " + *fault;
    if (auto fault = level::readMissions(file.mission, r.missions)) return path + ": " + *fault;
    r.start = file.cubes;
    return std::nullopt;
}

// One game through the rules alone. The referee and the automatic player's model get the same
// moves, and each placement is checked in both; no files are written and no frames run.
class RulesGame {
public:
    RulesGame(uint32_t seed, const std::string& mapDir, Figures& figures)
        : random_(seed), seed_(seed), mapDir_(mapDir), figures_(figures) {}

    std::optional<std::string> play() {
        r_.staged = pick(3) != 0;
        if (r_.staged) {
            level_ = 1 + int(pick(size_t(Vars::maxLevel)));
            if (auto fault = readStage(mapDir_ + "/" + std::to_string(level_) + ".txt", r_))
                return at(*fault);
        } else {
            r_.pool = Rules::tierShapes(1);
        }
        players_.emplace(random_, r_.staged);
        const double continueChance = pick(3) == 0 ? 0.7 : 0.0;
        // Dealing has its own generator, so the draws made for choosing moves do not change which
        // pieces come.
        dealing_.seed(seed_);
        r_.startBoard();
        r_.deal(dealing_);
        model_ = modelOf(r_);
        // Kept from the start, because after a continue the model is built from missions already
        // partly counted down and would take those smaller counts as its targets.
        targets_ = model_.targets;
        ++figures_.games;
        ++figures_.byRules;
        ++(r_.staged ? figures_.stageGames : figures_.classicGames);
        for (int continues = 0;;) {
            if (auto broken = playOut()) return at(*broken);
            if (won_) {
                ++figures_.stagesWon;
                break;
            }
            // The continue is offered up to three times (with a video loaded, here always).
            if (continues < 3 && chance(continueChance)) {
                ++continues;
                ++figures_.continues;
                // A continue brings back the start board and a new set, while score, mission
                // counts, pool and deals go on as they were.
                r_.startBoard();
                r_.deal(dealing_);
                model_ = modelOf(r_);
                model_.targets = targets_;
                continue;
            }
            ++figures_.gamesLost;
            break;
        }
        figures_.bestScore = std::max<long>(figures_.bestScore, r_.score);
        return std::nullopt;
    }

private:
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

    std::string at(const std::string& what) const {
        return "seed " + std::to_string(seed_) + " (through the rules, " +
               (r_.staged ? "stage " + std::to_string(level_) : std::string("classic")) + "), after " +
               std::to_string(moves_) + " placements: " + what;
    }

    // Builds the model from the referee's values. Only filled cells get a code, because an emptied
    // cell keeps its old colour in r.colours and would otherwise come back as filled.
    static autoplay::Position modelOf(const Referee& r) {
        autoplay::Position p;
        if (r.staged) {
            level::Codes codes{};
            for (int x = 0; x < G::rows; ++x)
                for (int y = 0; y < G::cols; ++y)
                    if (r.nums[x][y] > 0) codes[size_t(x)][size_t(y)] = r.colours[x][y] * 10 + r.locks[x][y];
            p = autoplay::Position::stage(codes, r.missions);
        } else {
            p = autoplay::Position::classic(r.nums);
        }
        p.score = r.score;
        return p;
    }

    // Plays until the stage is won or nothing fits.
    std::optional<std::string> playOut() {
        // Referee and model must agree both ways: when nothing fits by the rules the player may
        // find no move, and when something fits it must find one.
        for (;;) {
            if (!r_.anyFits()) {
                if (players_->choose(model_, r_.hand, moves_))
                    return "nothing fits by the rules, but the automatic player's model finds a move";
                return std::nullopt;
            }
            const std::optional<autoplay::Move> move = players_->choose(model_, r_.hand, moves_);
            if (!move) return "a piece fits by the rules, but the automatic player's model finds no move";
            // Looked up before r_.place, which sets this slot of the hand to 0.
            const autoplay::ShapeMasks& s = autoplay::shape(r_.hand[size_t(move->slot)]);
            // Score and missions are copied before the move so that check() can see that the score
            // did not fall and no mission counted up.
            const int scoreBefore = r_.score;
            const level::Missions missionsBefore = r_.missions;
            const std::optional<int> lines = r_.place(move->slot, move->x, move->y);
            const std::string where = "shape " + std::to_string(s.num) + " at (" + std::to_string(move->x) +
                                      ", " + std::to_string(move->y) + ")";
            if (!lines) return "the automatic player's move " + where + " does not fit by the rules";
            const autoplay::PlaceResult m =
                autoplay::place(model_, s, s.base << autoplay::bitOf(move->x, move->y));
            ++moves_;
            ++figures_.placements;
            figures_.linesCleared += *lines;
            if (m.lines != *lines)
                return where + " completes " + std::to_string(*lines) + " lines by the rules, " +
                       std::to_string(m.lines) + " in the model";
            if (auto broken = check(scoreBefore, missionsBefore)) return *broken + " (after " + where + ")";
            if (r_.staged && stage::allDone(r_.missions)) {
                won_ = true;
                return std::nullopt;
            }
            // Comes after the win test, so a won stage deals no further set. The model holds no
            // hand and needs no update.
            if (r_.hand == autoplay::Hand{}) r_.deal(dealing_);
        }
    }

    // Checks the referee by itself first: values from 0 to 7, chains from 0 to 9 and none on an
    // empty cell. Then it compares the cell with the model, leaving out chains and colours where
    // the cell is empty. Returns the first fault found.
    std::optional<std::string> check(int scoreBefore, const level::Missions& missionsBefore) const {
        for (int x = 0; x < G::rows; ++x)
            for (int y = 0; y < G::cols; ++y) {
                const int v = r_.nums[x][y], chains = r_.locks[x][y];
                const std::string cell = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                if (v < 0 || v > 7) return "board value " + std::to_string(v) + " at " + cell;
                if (chains < 0 || chains > 9 || (chains > 0 && v == 0))
                    return std::to_string(chains) + " chains on the cell " + cell + " of value " +
                           std::to_string(v);
                if ((v > 0) != bool(model_.filled & autoplay::cellMask(x, y)))
                    return "the cell " + cell + " is " + (v > 0 ? "filled" : "empty") +
                           " by the rules, not in the model";
                if (v > 0 && chains != model_.chainsAt(x, y))
                    return "the cell " + cell + " holds " + std::to_string(chains) +
                           " chains by the rules, " + std::to_string(model_.chainsAt(x, y)) + " in the model";
                if (v > 0 && model_.tracksColour && r_.colours[x][y] != model_.colourAt(x, y))
                    return "the cell " + cell + " shows colour " + std::to_string(r_.colours[x][y]) +
                           " by the rules, " + std::to_string(model_.colourAt(x, y)) + " in the model";
            }
        if (r_.score < scoreBefore)
            return "the score fell from " + std::to_string(scoreBefore) + " to " + std::to_string(r_.score);
        if (r_.score != model_.score)
            return "the score is " + std::to_string(r_.score) + " by the rules, " +
                   std::to_string(model_.score) + " in the model";
        for (size_t k = 0; k < r_.missions.size(); ++k) {
            const level::Mission &now = r_.missions[k], &was = missionsBefore[k];
            if (now.count < 0 || now.num != was.num || now.count > was.count)
                return "mission " + std::to_string(k + 1) + " went from #" + std::to_string(was.num) + " x" +
                       std::to_string(was.count) + " to #" + std::to_string(now.num) + " x" +
                       std::to_string(now.count);
            if (now.num != model_.missions[k].num || now.count != model_.missions[k].count)
                return "mission " + std::to_string(k + 1) + " counts " + std::to_string(now.count) +
                       " by the rules, " + std::to_string(model_.missions[k].count) + " in the model";
        }
        return std::nullopt;
    }

    std::mt19937 random_;
    uint32_t seed_;
    std::string mapDir_;
    Figures& figures_;
    eng::Random dealing_;
    Referee r_;
    int level_ = 0;
    std::optional<Players> players_;
    autoplay::Position model_;
    std::array<int, 4> targets_{};
    int moves_ = 0;
    bool won_ = false;
};

}  // namespace

// Returns nothing when the game went through, otherwise the failure text. `figures` is added to,
// not reset, and keeps what was counted before a failure.
std::optional<std::string> play(uint32_t seed, Figures& figures, const std::string& assetsDir) {
    LongGame game(seed, figures, assetsDir);
    return game.play();
}

// Reads stages from mapDir as the level number followed by ".txt"; a classic game does not touch
// that directory.
std::optional<std::string> playByRules(uint32_t seed, const std::string& mapDir, Figures& figures) {
    RulesGame game(seed, mapDir, figures);
    return game.play();
}

}  // namespace longplay

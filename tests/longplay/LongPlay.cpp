#include "tests/longplay/LongPlay.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <filesystem>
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
#include "game/layouts/Screens.h"
#include "game/services/DesktopAdClient.h"
#include "game/shell/Names.h"
#include "game/shell/Vars.h"
#include "game/stage/LevelManager.h"
#include "game/stage/MissionManager.h"

namespace longplay {

void Figures::add(const Figures& o) {
    games += o.games;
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

std::string Figures::text() const {
    std::ostringstream s;
    s << games << " games (" << classicGames << " classic, " << stageGames << " stages, " << stagesWon
      << " stages won, " << gamesLost << " games lost, " << continues << " continues), " << placements
      << " placements, " << linesCleared << " lines cleared, best score " << bestScore << ", " << frames
      << " frames (" << frames / 3600.0 << " game minutes)";
    return s.str();
}

namespace {

namespace fs = std::filesystem;
using autoplay::Mask;

// How a game's moves are chosen: the automatic player for its first `autoMoves` placements, then
// the plain player (the first fit) or random fitting placements, which lose soon.
enum class Then { Plain, Random };

class LongGame {
public:
    LongGame(uint32_t seed, Figures& figures) : random_(seed), seed_(seed), figures_(figures) {}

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
        o.seed = seed_;
        o.platform = 0;
        o.dataDir = data_;
        o.out = &sink_;
        if (staged) {
            o.screen = names::levelScreen;
            o.level = 1 + int(pick(size_t(Vars::maxLevel)));
        } else {
            o.screen = names::classicScreen;
        }
        autoMoves_ = pick(4) == 0 ? 0 : int(pick(staged ? 200 : 120));
        then_ = pick(2) ? Then::Plain : Then::Random;
        continueChance_ = pick(3) == 0 ? 0.7 : 0.0;

        app::Game game(o);
        if (!game.ok()) return "the game did not start";
        rt_ = &game.runtime();
        if (auto broken = begin()) return at(*broken);
        ++figures_.games;
        ++(staged ? figures_.stageGames : figures_.classicGames);
        auto result = playOut();
        figures_.bestScore = std::max<long>(figures_.bestScore, lastScore_);
        if (result) return at(*result);
        rt_ = nullptr;
        return std::nullopt;
    }

    std::string at(const std::string& what) const {
        std::string text = "seed " + std::to_string(seed_) + ", frame " + std::to_string(rt_->frameCount()) +
                           " on " + rt_->screenName() +
                           (Vars::level > 0 && stage() ? " " + std::to_string(Vars::level) : "") + ", after " +
                           std::to_string(moves_) + " placements: " + what;
        const auto& lines = logs_.lines();
        for (size_t i = lines.size() > 8 ? lines.size() - 8 : 0; i < lines.size(); ++i)
            text += "\n  log: " + lines[i];
        return text;
    }

    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

    // The game's controller; a game stays on its screen, so it is looked up once.
    ClassicManager* cm() const {
        if (!cm_)
            for (const char* name : names::gameControllers)
                if (auto* c = rt_->find<ClassicManager>(name)) {
                    cm_ = c;
                    controllerObject_ = c->object().handle();
                    stage_ = dynamic_cast<LevelManager*>(c);
                }
        return cm_;
    }
    LevelManager* stage() const { return rt_ && cm() ? stage_ : nullptr; }

    // --- frames, with the invariants after each
    std::optional<std::string> frame() {
        rt_->frame();
        ++figures_.frames;
        sink_.str("");
        for (; seenLogs_ < logs_.lines().size(); ++seenLogs_)
            if (logs_.lines()[seenLogs_].rfind("fault in ", 0) == 0) return logs_.lines()[seenLogs_];
        ClassicManager* c = cm();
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
                if (started_ && (now[k].num != lastMissions_[k].num || now[k].count > lastMissions_[k].count))
                    return "mission " + std::to_string(k + 1) + " went from " + mission(lastMissions_[k]) +
                           " to " + mission(now[k]);
            }
            lastMissions_ = now;
        }
        return std::nullopt;
    }
    std::optional<std::string> frames(double seconds) {
        const double end = rt_->time() + seconds;
        while (rt_->time() + 1e-6 < end)
            if (auto broken = frame()) return broken;
        return std::nullopt;
    }
    // Frames until `done` holds, at most `seconds` of game time; `what` names what never came.
    std::optional<std::string> until(double seconds, const std::string& what, const std::function<bool()>& done) {
        const double end = rt_->time() + seconds;
        while (!done()) {
            if (rt_->time() > end) return what + " did not happen within " + std::to_string(seconds) + " s";
            if (auto broken = frame()) return broken;
        }
        return std::nullopt;
    }

    // --- the start: the stage's preview closed, the first set dealt and in its slots
    std::optional<std::string> begin() {
        if (auto broken = frame()) return broken;
        if (LevelManager* s = stage()) {
            if (auto broken = until(5, "the mission preview", [&] { return s->isShowPreview; })) return broken;
            s->skipPreview();
        }
        if (auto broken = until(5, "the first deal", [&] { return hand() != autoplay::Hand{}; })) return broken;
        if (auto broken = frames(0.4)) return broken;
        model_ = fromGame();
        if (LevelManager* s = stage(); s && s->mission) lastMissions_ = s->mission->missions();
        started_ = true;
        return std::nullopt;
    }

    // The offered pieces still to place, by shape number (0: placed).
    autoplay::Hand hand() const {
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
            return "the score is " + std::to_string(c.score) + " in the game, " + std::to_string(model_.score) +
                   " in the model";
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
        std::stringstream in(lines), shifted;
        for (std::string word, t, rest; in >> word >> t && std::getline(in, rest);) {
            char time[40];
            std::snprintf(time, sizeof time, "at %.6f", rt_->time() + std::stod(t));
            shifted << time << rest << "\n";
        }
        auto parsed = eng::Script::parse(shifted.str(), sink_);
        if (!parsed) return "the script lines do not read: " + lines;
        eng::Script* running = parsed.get();
        layouts::installScriptCommands(*parsed);
        rt_->setScript(std::move(parsed));
        return until(5, "the end of the script lines " + lines, [&] { return running->finished(); });
    }

    std::optional<autoplay::Move> choose(const autoplay::Hand& h) {
        if (moves_ < autoMoves_) return auto_.choose(model_, h);
        if (then_ == Then::Plain) return plain_.choose(model_, h);
        std::vector<autoplay::Move> fits;
        for (int slot = 0; slot < 3; ++slot) {
            if (h[size_t(slot)] == 0) continue;
            for (Mask a = autoplay::fittingAnchors(autoplay::shape(h[size_t(slot)]), model_.filled); a; a &= a - 1) {
                const int bit = std::countr_zero(a);
                fits.push_back({slot, bit / 8, bit % 8});
            }
        }
        if (fits.empty()) return std::nullopt;
        return fits[pick(fits.size())];
    }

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

    std::optional<std::string> place(const autoplay::Move& move, const autoplay::Hand& h) {
        ClassicManager& c = *cm();
        BLOCK* piece = c.pieces()[size_t(move.slot)];
        const autoplay::ShapeMasks& s = autoplay::shape(h[size_t(move.slot)]);
        const Mask cells = s.base << autoplay::bitOf(move.x, move.y);
        const autoplay::PlaceResult r = autoplay::place(model_, s, cells);
        ++moves_;
        ++figures_.placements;
        figures_.linesCleared += r.lines;

        // A quick finger or a slow one: the hold is part of what the game must take.
        const double hold = 0.05 + 0.05 * double(pick(4));
        if (auto broken = script(app::dropLines(*rt_, *piece, move.x, move.y, 0, hold))) return broken;
        const std::string where = "shape " + std::to_string(s.num) + " at " + cell(move.x, move.y);
        if (auto broken = until(2, "the placement of " + where, [&] { return piece->used; })) return broken;
        // Settled: the clears are done and the score is in (what a save would keep is what is shown).
        if (auto broken = until(3, "the end of the clear after " + where, [&] {
                const SavedGame g = c.captureGame();
                return (c.gameEnd && !model_.won()) || (g.nums == c.grid.nums && g.score == c.score);
            }))
            return broken;
        if (c.gameEnd && !model_.won()) {
            // The game ended: only right when nothing of the hand fits any more.
            if (auto broken = compare()) return *broken + " (after " + where + ", which ended the game)";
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
        ClassicManager& c = *cm();
        if (auto broken = until(3, "the end of a game where nothing fits", [&] { return c.gameEnd; }))
            return broken;
        // The panel opens once the board has vanished, with the continue offer or the result.
        auto shown = [](const eng::Ref<eng::Object>& o) { return o && o->activeInHierarchy(); };
        if (auto broken = until(8, "the end panel", [&] {
                return shown(c.gameOverPanel) && (shown(c.continueObj) || shown(c.gameOverObj));
            }))
            return broken;
        if (shown(c.continueObj) && shown(c.gameOverObj)) return "the end panel shows the offer and the result";
        if (shown(c.continueObj) && chance(continueChance_)) {
            // Watch the video to its end and close it: the game goes on from a fresh board with its score.
            if (auto* ads = rt_->find<DesktopAdClient>(DesktopAdClient::kObjectName)) {
                ads->videoLength = 0.3;
                ads->loadDelay = 0.1;
            }
            const int scoreBefore = c.score;
            const int continuesBefore = c.continueTime;
            if (auto broken = script("at 0 tap showRewardAds\n")) return broken;
            if (auto broken = frames(0.6)) return broken;
            if (auto broken = script("at 0 tap adClose\n")) return broken;
            if (auto broken = until(3, "the continue after the video", [&] { return !c.gameEnd; })) return broken;
            if (c.continueTime != continuesBefore + 1) return "a continue that does not count";
            if (c.score != scoreBefore) return "the continue changed the score";
            ++figures_.continues;
            if (auto broken = frames(0.4)) return broken;
            model_ = fromGame();
            return playOut();
        }
        ++figures_.gamesLost;
        if (shown(c.continueObj))
            if (auto broken = script("at 0 tap closeContinue\n")) return broken;
        return frames(0.5);
    }

    std::optional<std::string> won() {
        LevelManager* s = stage();
        if (!s) return "a classic game counted as won";
        if (auto broken = until(3, "the cleared panel of a won stage", [&] { return s->gameEnd && s->state == 1; }))
            return broken;
        ++figures_.stagesWon;
        return frames(0.5);
    }

    // The board's values and the hand, for a report.
    std::string board() const {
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

    std::mt19937 random_;
    uint32_t seed_;
    Figures& figures_;
    std::string data_;
    std::stringstream sink_;
    eng::LogCapture logs_;
    size_t seenLogs_ = 0;
    eng::Runtime* rt_ = nullptr;
    mutable ClassicManager* cm_ = nullptr;
    mutable LevelManager* stage_ = nullptr;
    mutable eng::ObjectHandle controllerObject_;

    autoplay::AutoPlayer auto_;
    autoplay::PlainPlayer plain_;
    int autoMoves_ = 0;
    Then then_ = Then::Plain;
    double continueChance_ = 0;

    autoplay::Position model_;
    bool started_ = false;
    int moves_ = 0;
    int lastScore_ = 0;
    level::Missions lastMissions_{};
};

}  // namespace

std::optional<std::string> play(uint32_t seed, Figures& figures) {
    LongGame game(seed, figures);
    return game.play();
}

}  // namespace longplay


/*
 * Plays the game with random input and checks its state after each frame. play() builds a Monkey,
 * which prepares a data folder with a few saved values, starts a headless game in it and loops:
 * when no script is running and no pause is left, act() chooses an action and hands it to the
 * runtime as a short script. The runtime then runs one frame, the new log lines are searched for
 * faults, and check() compares the state with what the previous frame left behind. The choices
 * come from one seeded generator, so the order of the draws is part of what a seed reproduces.
 */
#include "tests/monkey/Monkey.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "app/Game.h"
#include "app/Gestures.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Script.h"
#include "game/board/BLOCK.h"
#include "game/classic/ClassicManager.h"
#include "game/ground/Names.h"
#include "game/ground/Vars.h"
#include "game/layouts/Screens.h"
#include "game/menu/MainManager.h"
#include "game/menu/StageBtn.h"
#include "game/services/DesktopAdClient.h"
#include "game/services/DesktopGamesClient.h"
#include "game/stage/LevelManager.h"
#include "game/stage/Levels.h"

namespace monkey {

// Adds field by field, so a new counter has to be added here and in text() as well, or it is lost
// from the sums.
void Figures::add(const Figures& o) {
    frames += o.frames;
    runs += o.runs;
    screenLoads += o.screenLoads;
    newGames += o.newGames;
    gameOvers += o.gameOvers;
    continueOffers += o.continueOffers;
    continues += o.continues;
    videosClosedEarly += o.videosClosedEarly;
}

std::string Figures::text() const {
    std::ostringstream s;
    // 3600 frames make a game minute at 60 frames a second: 5400 frames are printed as 1.5.
    s << runs << " runs, " << frames << " frames (" << frames / 3600.0 << " game minutes), " << screenLoads
      << " screen loads, " << newGames << " new games, " << gameOvers << " games lost, " << continueOffers
      << " continue offers, " << continues << " continues, " << videosClosedEarly << " videos closed early";
    return s.str();
}

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Buttons that lead somewhere worth going (the end panel, the video, the menus): tapped more often.
const std::set<std::string> kWayfinders = {"showRewardAds", "closeContinue", "adClose",  "replay",
                                           "resumeGame",    "pauseGame",     "goHome",   "classicMode",
                                           "showGameView",  "closeGameView", "setSound", "exitNo"};

// A board on which only one-cell pieces fit, with a hole at (0, 0) whose filling completes nothing.
const char* kAlmostFull[8] = {"02345671", "34567123", "45671234", "56712345",
                              "67123456", "71234567", "12345672", "03456710"};

// The state of a single run. The log position and the values of the last frame are not set back
// between runs, so one object serves one call of play().
class Monkey {
public:
    Monkey(uint32_t seed, Figures& figures, std::string assetsDir)
        : random_(seed), seed_(seed), figures_(figures), assets_(std::move(assetsDir)) {}

    std::optional<std::string> play(long frames) {
        // Process id and seed together name the folder, so that two monkeys running at once, or
        // two seeds of one process, do not read each other's saved values.
        data_ = (fs::temp_directory_path() /
                 ("octogrid-monkey-" + std::to_string(::getpid()) + "-" + std::to_string(seed_)))
                    .string();
        std::error_code ec;
        fs::remove_all(data_, ec);
        fs::create_directories(data_, ec);
        // Vars is static and outlives a game. It is reset before the run, so that an earlier game
        // in this process cannot influence this one, and again after it for whatever runs next.
        // The saved values have to be written before run() starts the game on that folder.
        Vars::reset();
        saveSomeValues();
        auto failure = run(frames);
        Vars::reset();
        fs::remove_all(data_, ec);
        return failure;
    }

private:
    std::optional<std::string> run(long frames) {
        app::Options o;
        o.headless = true;
        // Small windows, so that the frames are cheap to draw: 9 : 16, a tall phone, a tablet, and now
        // and then the default size.
        const std::pair<int, int> sizes[] = {{180, 320}, {180, 320}, {144, 312}, {240, 320}, {540, 960}};
        // The smallest phone size stands in the list twice, so two runs in five get 180 x 320.
        std::tie(o.width, o.height) = sizes[pick(5)];
        o.seed = seed_;
        o.platform = int(pick(2));
        o.dataDir = data_;
        o.assetsDir = assets_;
        std::stringstream out;
        o.out = &out;
        // The capture is opened before the game and closed after it, as locals are destroyed in
        // reverse order. The lines logged while the game starts are therefore searched too, on the
        // first frame.
        eng::LogCapture logs;
        app::Game game(o);  // the first screen is the menu; it is left through its buttons
        if (!game.ok()) return "the game did not start";
        rt_ = &game.runtime();
        if (chance(0.5)) rt_->loadScreen(rt_->screenList()[pick(rt_->screenList().size())]);
        ++figures_.runs;
        for (long frame = 0; frame < frames && !rt_->quitting(); ++frame) {
            // True on frame 0 as well, so the services are already shuffled before the first
            // input; after that every 180 frames, three seconds at 60 a second.
            if (frame % 180 == 0) shuffleServices();
            // A pause is counted down even while a script is running. A new action needs both the
            // pause used up and the last script finished, so one action does not cut off another.
            if (idle_ > 0)
                --idle_;
            else if (!rt_->script() || rt_->script()->finished())
                act();
            rt_->frame();
            ++figures_.frames;
            // Emptied each frame, or the game's output would pile up in memory over a long run.
            out.str("");
            // seenLogs_ carries on from the last frame, so a line is looked at once. rfind with
            // position 0 tests whether the line starts with the words, not whether it contains
            // them.
            for (; seenLogs_ < logs.lines().size(); ++seenLogs_)
                if (logs.lines()[seenLogs_].rfind("fault in ", 0) == 0)
                    return at(logs.lines()[seenLogs_], logs);
            if (auto broken = check()) return at(*broken, logs);
        }
        rt_ = nullptr;
        return std::nullopt;
    }

    // What broke, where, and the last log lines before it.
    std::string at(const std::string& what, const eng::LogCapture& logs) const {
        std::string text =
            "frame " + std::to_string(rt_->frameCount()) + " on " + rt_->screenName() + ": " + what;
        const auto& lines = logs.lines();
        // The last eight lines at most: of 20 lines those from index 12, of 5 lines all of them.
        // The sizes are unsigned, so subtracting 8 from a smaller one would wrap round.
        for (size_t i = lines.size() > 8 ? lines.size() - 8 : 0; i < lines.size(); ++i)
            text += "\n  log: " + lines[i];
        return text;
    }

    // --- randomness
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
    // pick(), chance() and uniform() all advance the same generator. One draw added or left out
    // anywhere changes everything that follows it, and a seed noted earlier then plays another
    // game. pick(n) needs n of at least 1, as n - 1 is its upper bound.
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random_); }

    // Each value is written in some of the runs and missing in the others, so the game also starts
    // without it. The Prefs object is gone again before the game opens the same folder.
    void saveSomeValues() {
        eng::LogCapture quiet;
        eng::Prefs prefs(data_);
        if (chance(0.5)) prefs.set("classicBestScore", int(pick(3000)));
        if (chance(0.3)) prefs.set("snd", 1);
        if (chance(0.3)) prefs.set("playTime", int(pick(4)));
        if (chance(0.3)) prefs.set("autoLogin", 1);
    }

    // The stand-ins for the ad network and the games service answer differently from time to time.
    void shuffleServices() {
        if (auto* ads = rt_->find<DesktopAdClient>(DesktopAdClient::kObjectName)) {
            ads->failBanners = chance(0.3);
            ads->failInterstitials = chance(0.3);
            ads->failRewardedVideos = chance(0.25);
            ads->loadDelay = uniform(0.05, 1.5);
            ads->videoLength = uniform(0.3, 4.0);
        }
        if (auto* games = rt_->find<DesktopGamesClient>(DesktopGamesClient::kObjectName))
            games->refuseSignIn = chance(0.4);
    }

    // --- input: each action is a short script whose times count from now
    void script(const std::vector<std::pair<double, std::string>>& lines) {
        // Turns times counted from now into the absolute ones a script line carries: at time 12.5
        // the pair (0.25, "touches -1") becomes "at 12.750000 touches -1". If the text does not
        // parse, the runtime keeps the script it has.
        std::string text;
        char time[40];
        for (const auto& [t, line] : lines) {
            std::snprintf(time, sizeof time, "at %.6f ", rt_->time() + t);
            text += time + line + "\n";
        }
        auto s = eng::Script::parse(text, sink_);
        if (!s) return;
        layouts::installScriptCommands(*s);
        rt_->setScript(std::move(s));
    }

    // Looked up anew at each use, because a frame may have changed the screen and taken the
    // controller with it. Null on a screen without a game, which the callers have to expect.
    ClassicManager* controller() const {
        for (const char* name : names::gameControllers)
            if (auto* cm = rt_->find<ClassicManager>(name)) return cm;
        return nullptr;
    }

    void act() {
        // A follow-up comes before any other choice, as it relies on the board its first half has
        // laid. It is taken off the list before it is called.
        if (!pending_.empty()) {
            auto next = std::move(pending_.back());
            pending_.pop_back();
            script(next());
            return;
        }
        ClassicManager* cm = controller();
        // A continue offer is rare enough that the monkey takes it half the time it stands open, and
        // mostly watches the video to its end.
        if (cm && cm->isContinueOpen && chance(0.5)) {
            script({{0, "tap showRewardAds"}});
            return;
        }
        if (auto* ads = rt_->find<DesktopAdClient>(DesktopAdClient::kObjectName);
            ads && ads->overlay() == "reward" && chance(0.8)) {
            // Waits up to 29 frames and then decides again. The one time in five that this branch
            // is passed over, the roll below may tap the close button or do something else while
            // the video plays.
            idle_ = int(pick(30));
            return;
        }
        // The branches are tested in order, and one that needs a game falls through to the next
        // without it. A roll of 0.4 drags a piece in a game but makes a random gesture on the
        // menu; a roll of 0.9 steers to the end in a running game and otherwise reshapes the
        // window or sends the game away.
        const double roll = uniform(0, 1);
        if (roll < 0.30) {
            tapSomething();
        } else if (roll < 0.55 && cm) {
            // Targets run from -1 to 8, one cell beyond the board on either side, so drops that
            // have to be refused are tried too.
            dragPiece(*cm, int(pick(10)) - 1, int(pick(10)) - 1);
        } else if (roll < 0.67) {
            randomGesture();
        } else if (roll < 0.77) {
            const char* keys[] = {"back", "back", "a", "a", "0"};
            script({{0, std::string("key ") + keys[pick(5)]}});
        } else if (roll < 0.85) {
            idle_ = int(pick(90));
        } else if (roll < 0.95 && cm && !cm->gameEnd) {
            steerToTheEnd();
        } else if (roll < 0.97) {
            // The window reshaped (kept small, as the frames are drawn) or the game sent away and back.
            if (chance(0.5))
                script({{0, "resize " + std::to_string(120 + pick(200)) + " " +
                                std::to_string(200 + pick(240))}});
            else
                script({{0, "background"}, {uniform(0.02, 1.0), "foreground"}});
        } else {
            shuffleServices();
            idle_ = int(pick(10));
        }
    }

    // Collects the names of the buttons that can be tapped and picks one evenly; a name entered
    // several times is that much likelier. With showRewardAds (12), replay (4) and one plain
    // button (1) on the screen, the first is tapped 12 times in 17.
    void tapSomething() {
        // The menu's hundreds of stage buttons count as one way to go, or they would leave the menu
        // through the odd open stage only, and the classic game would hardly be reached from it.
        // The daily calendar's days likewise.
        const std::string kStageGroup = "a stage", kDayGroup = "a day";
        std::vector<std::string> names, stages, days;
        rt_->forEachObject([&](eng::Object& o) {
            if (!o.activeInHierarchy() || !o.get<eng::Button>()) return;
            const auto* box = o.get<eng::BoxCollider>();
            if (!box || !box->enabled) return;
            if (o.get<StageBtn>()) {
                // The group's name goes in with the first stage found and not again, so it weighs
                // 4 whether there is one stage button or hundreds. Which stage is tapped is drawn
                // further down.
                if (stages.empty()) names.insert(names.end(), 4, kStageGroup);
                stages.push_back(o.name);
                return;
            }
            if (o.name.starts_with("DAY ")) {
                if (days.empty()) names.insert(names.end(), 4, kDayGroup);
                days.push_back(o.name);
                return;
            }
            const int weight = o.name == "showRewardAds" ? 12 : kWayfinders.count(o.name) ? 4 : 1;
            for (int i = 0; i < weight; ++i) names.push_back(o.name);
        });
        // Has to come before the pick, which cannot choose from an empty list.
        if (names.empty()) return randomGesture();
        std::string name = names[pick(names.size())];
        if (name == kStageGroup) name = stages[pick(stages.size())];
        if (name == kDayGroup) name = days[pick(days.size())];
        // Counted when the tap is scripted, not when the video is seen to close.
        if (name == "adClose") ++figures_.videosClosedEarly;
        script({{0, "tap " + name}});
    }

    void dragPiece(ClassicManager& cm, int x, int y) {
        BLOCK* piece = cm.pieces()[pick(3)];
        if (!piece) return;
        std::string lines = app::dropLines(*rt_, *piece, x, y, 0, uniform(0.05, 0.8));
        std::vector<std::pair<double, std::string>> out;
        std::stringstream in(lines);
        // Takes a line such as "at 0.25 move 10 20" apart into 0.25 and "move 10 20"; substr(1)
        // drops the space after the time. script() puts the "at" back with the current time added.
        for (std::string at, t, rest; in >> at >> t && std::getline(in, rest);)
            out.push_back({std::stod(t), rest.substr(1)});
        if (chance(0.15) && out.size() > 1) {  // a second finger for a moment
            // In the line after this one back() is already the "touches 2" entry. With a first
            // line at 0 the second finger comes at 0.02 and goes between 0.04 and 0.32, often in
            // the middle of the drag.
            out.push_back({out[0].first + 0.02, "touches 2"});
            out.push_back({out.back().first + uniform(0.02, 0.3), "touches -1"});
        }
        script(out);
    }

    void randomGesture() {
        auto point = [&] {
            return std::to_string(int(uniform(-420, 420))) + " " + std::to_string(int(uniform(-680, 680)));
        };
        std::vector<std::pair<double, std::string>> lines = {{0, "press " + point()}};
        double t = 0;
        // pick(8) is drawn once, for none to seven moves. With none, the press is followed
        // directly by a release, usually at another point.
        for (size_t i = pick(8); i > 0; --i) {
            t += uniform(0.01, 0.15);
            lines.push_back({t, "move " + point()});
            if (chance(0.1)) lines.push_back({t, "touches " + std::to_string(2 + pick(3))});
            if (chance(0.1)) lines.push_back({t, "touches -1"});
        }
        lines.push_back({t + uniform(0.01, 0.2), "release " + point()});
        // Later than the release, which comes at most 0.2 after the last move, so no changed
        // number of touches is left over for the next action.
        lines.push_back({t + 0.25, "touches -1"});
        script(lines);
    }

    // A board where only one-cell pieces fit and a deal that leaves one, then a drop into the hole:
    // the lose test finds nothing that fits, and the continue offer or the game over follows.
    void steerToTheEnd() {
        std::string board = "board";
        // Only the zeros of kAlmostFull matter; the other digits are replaced by random values
        // from 1 to 7. The holes are the first digit of the first string and the first and last
        // digits of the last one. Filling the last string's first digit leaves a hole both in its
        // row and in its column, so no line is cleared to make room.
        for (const char* line : kAlmostFull) {
            board += " ";
            for (const char* c = line; *c; ++c) board += *c == '0' ? '0' : char('1' + pick(7));
        }
        script({{0, board}, {0, "deal 7 8 8"}});
        idle_ = 30;  // the slide-in
        // The drop is worked out when the pause is over, not now: the piece is dealt by the script
        // set above, which has not run yet. By then the screen may have changed or the slot be
        // empty, and an empty list makes a script that does nothing.
        pending_.push_back([this]() -> std::vector<std::pair<double, std::string>> {
            ClassicManager* cm = controller();
            if (!cm || !cm->pieces()[0]) return {};
            std::vector<std::pair<double, std::string>> out;
            std::stringstream in(app::dropLines(*rt_, *cm->pieces()[0], 0, 0, 0, 0.2));
            for (std::string at, t, rest; in >> at >> t && std::getline(in, rest);)
                out.push_back({std::stod(t), rest.substr(1)});
            return out;
        });
    }

    // --- invariants
    std::optional<std::string> check() {
        // No object of a screen outlives it: once every root has changed, the old ones are all gone.
        std::vector<eng::ObjectHandle> roots;
        for (const auto& r : rt_->roots()) roots.push_back(r->handle());
        // No root of the last frame is left among the present ones. This also notices a screen
        // loaded again under its own name; the very first frame has no earlier roots and is
        // recognised by its new name instead.
        const bool loaded =
            !lastRoots_.empty() && std::none_of(lastRoots_.begin(), lastRoots_.end(), [&](auto h) {
                return std::find(roots.begin(), roots.end(), h) != roots.end();
            });
        const bool fresh = loaded || rt_->screenName() != lastScreen_;
        if (fresh) {
            for (const auto& h : screenObjects_)
                if (h.alive()) return "an object of the previous screen is still there: " + h.get()->name;
            ++figures_.screenLoads;
            // The new screen's game is not compared with the old one's: a score of 0 after 500
            // would otherwise look like a fall.
            lastScore_ = -1;
            lastEnd_ = false;
            lastState_ = 0;
            if (controller()) ++figures_.newGames;
        }
        lastScreen_ = rt_->screenName();
        lastRoots_ = std::move(roots);
        // Gathered again each frame, so objects made while the screen was up are also expected to
        // be gone after the next load.
        screenObjects_.clear();
        std::function<void(eng::Object&)> collect = [&](eng::Object& o) {
            screenObjects_.push_back(o.handle());
            for (auto& c : o.children()) collect(*c);
        };
        for (const auto& r : rt_->roots()) collect(*r);

        if (auto broken = checkMenu()) return broken;
        ClassicManager* cm = controller();
        if (!cm) return std::nullopt;
        bool empty = true;
        for (int x = 0; x < G::rows; ++x)
            for (int y = 0; y < G::cols; ++y) {
                const int v = cm->grid.nums[x][y];
                if (v < 0 || v > 7) return "board value " + std::to_string(v) + " at " + cell(x, y);
                empty &= v == 0;
            }
        if (cm->score < 0) return "negative score " + std::to_string(cm->score);
        // Within a game the score may only rise. A fall to 0 with an empty board or the stage's
        // start board is a new game on the same screen: 120 to 0 is then counted, 120 to 80 is a
        // failure. A restart at score 0 is no fall and is not counted.
        if (lastScore_ >= 0 && cm->score < lastScore_) {
            if (cm->score != 0 || !(empty || onStartBoard(*cm)))
                return "the score fell from " + std::to_string(lastScore_) + " to " +
                       std::to_string(cm->score) + " within a game";
            ++figures_.newGames;
        }
        lastScore_ = cm->score;
        std::string contents;
        for (const auto* panel : {&cm->pauseObj, &cm->continueObj, &cm->gameOverObj})
            if (*panel && (*panel)->activeSelf())
                contents += (contents.empty() ? "" : " and ") + (*panel)->name;
        // The joining word is in the text as soon as two panels are active, so finding it is the
        // test for more than one.
        if (contents.find(" and ") != std::string::npos)
            return "panel contents shown at once: " + contents + " (state " + std::to_string(cm->state) +
                   ", gameEnd " + std::to_string(cm->gameEnd) + ", isPause " + std::to_string(cm->isPause) +
                   ")";
        if (cm->state < 0 || cm->state > 3) return "end-panel state " + std::to_string(cm->state);
        // On the frame of its load a screen's controller has not started yet, and a stage whose file
        // could not be read never starts: nothing is dealt. A deal gives all three pieces a shape.
        bool dealt = false;
        // Types 5, 0 and 12 fail, as a deal has happened and one piece has no shape; 0, 0 and 0
        // pass as not dealt yet. Empty slots are skipped.
        for (BLOCK* piece : cm->pieces()) dealt |= piece && piece->type != 0;
        for (BLOCK* piece : cm->pieces())
            if (piece && !fresh && dealt && (piece->type < 1 || piece->type > 35))
                return "a piece of shape " + std::to_string(piece->type);
        // Each of these counts a change since the last frame, or a panel standing open would be
        // counted on every frame. Leaving the end of a game is a continue only if continueTime has
        // risen; a replay leaves it too.
        if (cm->gameEnd && !lastEnd_) ++figures_.gameOvers;
        if (!cm->gameEnd && lastEnd_ && cm->continueTime > lastContinues_) ++figures_.continues;
        if (cm->state == 2 && lastState_ != 2) ++figures_.continueOffers;
        lastEnd_ = cm->gameEnd;
        lastState_ = cm->state;
        lastContinues_ = cm->continueTime;
        return std::nullopt;
    }

    // The menu's strip: one button a stage, open up to the highest cleared one, then the current one,
    // then locked, and the strip where the scroll area can take it.
    std::optional<std::string> checkMenu() const {
        auto* menu = rt_->find<MainManager>(names::mainManager);
        // Before it has started, the menu may not have made its buttons, so nothing is asked of
        // it.
        if (!menu || !menu->started()) return std::nullopt;
        if (int(menu->stagebtns.size()) != Vars::maxLevel)
            return std::to_string(menu->stagebtns.size()) + " stage buttons for " +
                   std::to_string(Vars::maxLevel) + " stages";
        // With clearLevel 3, buttons 1 to 3 are open, 4 is current and the rest are locked. With
        // all stages cleared there is no current one.
        for (int i = 0; i < Vars::maxLevel; ++i) {
            const StageBtn* stage = menu->stagebtns[size_t(i)].get();
            if (!stage) return "stage button " + std::to_string(i + 1) + " is gone";
            const std::string want = i < Vars::clearLevel    ? "open"
                                     : i == Vars::clearLevel ? "current"
                                                             : "locked";
            if (stage->state() != want)
                return "stage " + std::to_string(i + 1) + " is " + stage->state() + ", not " + want +
                       " at clearLevel " + std::to_string(Vars::clearLevel);
        }
        if (const eng::Object* strip = menu->btns.get(); strip && !std::isfinite(strip->position.y))
            return "the stage strip is at " + std::to_string(strip->position.y);
        return std::nullopt;
    }

    // A stage game starts again on its stage's prepared board, not on an empty one.
    static bool onStartBoard(const ClassicManager& cm) {
        const Levels* levels = Levels::Instance();
        if (!levels || !dynamic_cast<const LevelManager*>(&cm)) return false;
        // A cell must hold 1 where the stage's cube is 10 or more and 0 elsewhere: a cube of 12
        // wants 1, a cube of 4 wants 0. One differing cell is enough for this not to be a fresh
        // start.
        for (int x = 0; x < G::rows; ++x)
            for (int y = 0; y < G::cols; ++y)
                if (cm.grid.nums[x][y] != (levels->cubes[size_t(x)][size_t(y)] >= 10 ? 1 : 0)) return false;
        return true;
    }

    static std::string cell(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

    std::mt19937 random_;
    uint32_t seed_;
    Figures& figures_;
    std::string assets_;
    std::string data_;
    // Points into the game that is local to run(), so it may be used only while that game exists.
    eng::Runtime* rt_ = nullptr;
    // Handed to each parsed script by reference; as a member it outlives the script the runtime
    // keeps.
    std::stringstream sink_;
    size_t seenLogs_ = 0;
    int idle_ = 0;
    // Second halves of actions in two steps, kept as functions so that they see the game as it is
    // when their turn comes.
    std::vector<std::function<std::vector<std::pair<double, std::string>>()>> pending_;

    std::string lastScreen_;
    std::vector<eng::ObjectHandle> lastRoots_, screenObjects_;
    // A lastScore_ of -1 means that no score has been seen on this screen, which switches the
    // comparison off for one frame.
    int lastScore_ = -1, lastState_ = 0, lastContinues_ = 0;
    bool lastEnd_ = false;
};

}  // namespace

// The counts are added to the caller's figures, so several seeds can share one object and be
// summed up at the end.
std::optional<std::string> play(uint32_t seed, long frames, Figures& figures, const std::string& assetsDir) {
    Monkey monkey(seed, figures, assetsDir);
    return monkey.play(frames);
}

}  // namespace monkey

// Game records: a classic game with a continue and a stage game with chains are recorded as they are
// played, replayed through the running game and verified by the tool with the rules alone, all three
// ending in the same board, score and missions; a record with an illegal move, an edited score or a
// foreign level file is refused with the step or the reason.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>

#include "engine/Log.h"
#include "engine/Tween.h"
#include "game/board/BLOCK.h"
#include "game/board/Rules.h"
#include "game/classic/GameRecords.h"
#include "game/levelgen/Daily.h"
#include "game/rules/Record.h"
#include "game/services/AdMobManager.h"
#include "tests/game/stage/StageAssets.h"
#include "tests/support/Scenario.h"

namespace {

using scenario::Json;
namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeAll(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

struct Tool {
    int status = 0;
    std::string out;
};

// The verifier, as a player or a server runs it.
Tool verifyWithTool(const std::string& record, const std::string& maps = "") {
    std::string command = std::string(OCTO_VERIFY) + " " + record + (maps.empty() ? "" : " --maps " + maps);
    Tool t;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return t;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) t.out += buf;
    const int status = ::pclose(p);
    t.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return t;
}

using scenario::Choice;
using scenario::chooseMove;
using scenario::playMoves;

// The lines the move `c` completes on the board as it shows.
int linesOf(ClassicManager& cm, const Choice& c) {
    const BLOCKDATA::Matrix m = BLOCKDATA::get(cm.pieces()[size_t(c.slot)]->type);
    Values after = cm.grid.nums;
    const std::vector<Index> P = Rules::placedCells(m, c.x, c.y);
    for (const Index& cell : P) after[size_t(cell.row)][size_t(cell.col)] = 1;
    int lines = 0;
    Rules::getArr(after, P, lines);
    return lines;
}

// Whether a placement on its way has cell `c` still to clear.
bool stillClearing(const rules::Game& g, Index c) {
    for (const rules::Flight& f : g.flights) {
        const size_t from = f.next == rules::Phase::group ? f.group
                            : f.next == rules::Phase::settle ? f.groups.size()
                                                              : 0;
        for (size_t k = from; k < f.groups.size(); ++k)
            if (std::find(f.groups[k].begin(), f.groups[k].end(), c) != f.groups[k].end()) return true;
    }
    return false;
}

// A move for the hand while another placement is on its way: legal on the board as it is, and
// completing a line through a cell still to clear where one does (`through`), else the most lines.
struct Meanwhile : Choice {
    int lines = -1;
    bool through = false;
};
Meanwhile whileClearing(ClassicManager& cm) {
    Meanwhile best;
    const rules::Game& g = cm.game();
    for (int slot = 0; slot < 3; ++slot) {
        if (g.pieces[size_t(slot)].used) continue;
        const BLOCKDATA::Matrix m = BLOCKDATA::get(g.pieces[size_t(slot)].type);
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y) {
                if (!Rules::fitsAt(g.nums, m, x, y)) continue;
                Values after = g.nums;
                const std::vector<Index> P = Rules::placedCells(m, x, y);
                for (const Index& c : P) after[size_t(c.row)][size_t(c.col)] = 1;
                int lines = 0;
                bool through = false;
                for (const auto& group : Rules::getArr(after, P, lines))
                    for (const Index& c : group) through |= stillClearing(g, c);
                if (std::pair(through, lines) <= std::pair(best.through, best.lines)) continue;
                best.slot = slot, best.x = x, best.y = y, best.lines = lines, best.through = through;
            }
    }
    return best;
}

// How a second drop met the placement before it.
struct Overlap {
    bool dropped = false;       // while the first was still on its way
    bool duringGroups = false;  // once the first's groups had begun to clear
    bool through = false;       // completing a line through a cell the first had still to clear
    bool sharedCount = false;   // its lines counted before the first's line points settled
};

// Drops the piece of `first`, then the moment the hand is free again (the piece has landed) picks up
// the move whileClearing finds and drops it `hold` seconds later, while the first is on its way.
// `meanwhile` looks at the game right after the second drop.
Overlap dropTwiceQuickly(scenario::Game& game, const Choice& first, double hold,
                         const std::function<void()>& meanwhile = {}) {
    Overlap o;
    ClassicManager& cm = game.cm();
    game.play(game.dropLines(first.slot, first.x, first.y));
    const int one = cm.game().placements;
    while (!cm.touchEnable) game.rt().frame();
    const Meanwhile second = whileClearing(cm);
    if (second.slot >= 0) {
        game.play(game.dropLines(second.slot, second.x, second.y, 0, hold));
        const rules::Flight* f = rules::flight(cm.game(), one);
        o.dropped = f && cm.game().placements == one + 1;
        o.duringGroups = o.dropped && (f->next == rules::Phase::settle || f->group > 0);
        o.through = o.dropped && second.through;
        if (o.dropped && meanwhile) meanwhile();
        while (o.dropped && rules::flight(cm.game(), one + 1) &&
               rules::flight(cm.game(), one + 1)->next <= rules::Phase::lines)
            game.rt().frame();
        o.sharedCount = o.dropped && rules::flight(cm.game(), one);
    }
    game.wait(0.9);
    return o;
}

rules::Verdict verified(const std::string& record, const std::optional<std::string>& level = std::nullopt) {
    std::string why;
    const std::optional<rules::Record> r = rules::Record::parse(readAll(record), why);
    EXPECT_TRUE(r) << why;
    return r ? rules::verify(*r, level) : rules::Verdict{};
}

// The board, score and missions a dump shows, beside the verifier's.
void expectSame(const Json& d, const rules::Game& g) {
    EXPECT_EQ(d["score"], g.score);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) {
            EXPECT_EQ(d["nums"][size_t(x)][size_t(y)], g.nums[size_t(x)][size_t(y)]) << x << "," << y;
            EXPECT_EQ(d["locks"][size_t(x)][size_t(y)], g.locks[size_t(x)][size_t(y)]) << x << "," << y;
        }
    for (size_t k = 0; k < g.missions.size(); ++k) EXPECT_EQ(d["missions"][k]["count"], g.missions[k]);
}

// A record's steps edited: the text of step `n` (1-based) replaced.
std::string withStep(const std::string& text, size_t n, const std::string& line) {
    std::stringstream in(text);
    std::string out, l;
    for (size_t i = 0; std::getline(in, l); ++i) out += (i == n ? line : l) + "\n";
    return out;
}

class Record : public ::testing::Test {
protected:
    scenario::DataDir data, elsewhere;
    std::string file() const { return data.path() + "/played.json"; }
};

TEST_F(Record, AClassicGameWithAContinueReplaysAndVerifiesToTheSameEnd) {
    Json end;
    {
        scenario::Game game(scenario::Start().in(data.path()).recording(file()));
        AdMobManager::Instance()->isRewardLoaded = true;
        game.wait(0.4);
        playMoves(game, 80, false);
        ASSERT_TRUE(game.cm().gameEnd) << "lost by filling the board";
        game.wait(3);
        ASSERT_EQ(game.dump()["isContinueOpen"], true);
        game.rt().find("ClassicManager")->call("continueGame");  // the video's reward
        game.wait(0.5);
        playMoves(game, 6, true);
        end = game.dump();
    }
    ASSERT_EQ(end["continueTime"], 1);

    const rules::Verdict v = verified(file());
    ASSERT_TRUE(v.valid) << v.why;
    EXPECT_EQ(v.state, "playing");
    EXPECT_EQ(v.game.continueTime, 1);
    expectSame(end, v.game);
    const Tool tool = verifyWithTool(file());
    EXPECT_EQ(tool.status, 0) << tool.out;
    EXPECT_NE(tool.out.find("valid: classic, score " + std::to_string(v.game.score) + ", playing"),
              std::string::npos)
        << tool.out;
    EXPECT_EQ(readAll(data.path() + "/records/game-1.json"), readAll(file())) << "kept in the data folder";

    const std::vector<Json> replayed = scenario::runScript("at 0.2 dump\n", elsewhere.path(),
                                                           scenario::Start().on("MAIN").replaying(file()));
    ASSERT_FALSE(replayed.empty());
    expectSame(replayed.back(), v.game);
    EXPECT_EQ(replayed.back()["continueTime"], 1);
    EXPECT_EQ(replayed.back()["screen"], "CLASSIC");

    // Tampered: a placement moved onto the first one's cells, and a score raised.
    const std::string text = readAll(file());
    std::string why;
    const rules::Record r = *rules::Record::parse(text, why);
    const rules::Step first = r.steps[0];
    writeAll(file(), withStep(text, 2,
                              rules::Record::line({rules::Step::place, r.steps[1].slot, first.x, first.y,
                                                   r.steps[1].score})));
    const Tool illegal = verifyWithTool(file());
    EXPECT_EQ(illegal.status, 1);
    EXPECT_NE(illegal.out.find("refused: step 2: slot"), std::string::npos) << illegal.out;
    EXPECT_NE(illegal.out.find("is not a legal placement"), std::string::npos) << illegal.out;
    rules::Step raised = r.steps[3];
    raised.score += 100;
    writeAll(file(), withStep(text, 4, rules::Record::line(raised)));
    const Tool edited = verifyWithTool(file());
    EXPECT_EQ(edited.status, 1);
    EXPECT_NE(edited.out.find("refused: step 4: the record says score " + std::to_string(raised.score)),
              std::string::npos)
        << edited.out;
}

// A second drop while the first placement's groups are clearing, completing a line through a cell
// the first has still to clear: that line is complete, as the board shows it. The running game, its
// record verified with the rules alone and its replay through the running game (at the replaying
// hand's own pace) end on the same board and score; the record holds the order in which the steps
// ran, and one whose times break a wait is refused with the step.
TEST_F(Record, ADropThroughACellStillClearingReplaysAndVerifiesToTheSameEnd) {
    Json end;
    {
        scenario::Game game(scenario::Start().in(data.path()).recording(file()).seeded(5));
        game.wait(0.4);
        Overlap overlap;
        for (int move = 0; move < 80 && !(overlap.through && overlap.duringGroups) && !game.cm().gameEnd;
             ++move) {
            const Choice c = chooseMove(game.cm(), true);
            ASSERT_GE(c.slot, 0);
            // The last piece of a set leaves nothing to drop until the next set has come.
            if (linesOf(game.cm(), c) > 0 && game.cm().parkBlockCount < 2) {
                overlap = dropTwiceQuickly(game, c, 0.12);
            } else {
                game.play(game.dropLines(c.slot, c.x, c.y));
                game.wait(0.9);
            }
        }
        ASSERT_TRUE(overlap.through && overlap.duringGroups) << "a drop through a cell still clearing";
        playMoves(game, 3, true);
        end = game.dump();
    }
    const std::string text = readAll(file());
    ASSERT_NE(text.find("\"ran\""), std::string::npos) << text;

    const rules::Verdict v = verified(file());
    ASSERT_TRUE(v.valid) << v.why;
    expectSame(end, v.game);
    const Tool tool = verifyWithTool(file());
    EXPECT_EQ(tool.status, 0) << tool.out;
    const std::vector<Json> replayed = scenario::runScript("at 0.2 dump\n", elsewhere.path(),
                                                           scenario::Start().on("MAIN").replaying(file()));
    ASSERT_FALSE(replayed.empty());
    expectSame(replayed.back(), v.game);

    // The drop that overlapped lists the first placement's steps from its landing on; edited, the
    // record is refused with the step.
    std::string why;
    const rules::Record r = *rules::Record::parse(text, why);
    size_t k = 0;
    while (k < r.steps.size() && !(r.steps[k].ran && !r.steps[k].ran->empty())) ++k;
    ASSERT_LT(k, r.steps.size());
    const rules::Step& overlapping = r.steps[k];
    const int first = r.steps[k].ran.value().front().placement;
    size_t itsLine = 0;
    for (int seen = 0; itsLine < r.steps.size(); ++itsLine)
        if (r.steps[itsLine].kind == rules::Step::place && ++seen == first) break;
    ASSERT_LT(itsLine, r.steps.size());
    const long long dropped = *r.steps[itsLine].at;
    struct Edit {
        const char* name;
        std::function<void(rules::Step&)> edit;
        std::string refusal;
    };
    const std::string n = std::to_string(first);
    const std::vector<Edit> edits = {
        {"landed sooner than the glide", [&](rules::Step& s) { s.ran->front().ms = dropped + 40; },
         "placement " + n + "'s landing at " + std::to_string(dropped + 40) +
             " ms, sooner than its wait allows (due at " + std::to_string(dropped + 100) + " ms)"},
        {"dropped before the piece before it landed", [](rules::Step& s) { s.ran->clear(); },
         "a drop before placement " + n + "'s piece had landed"},
        {"a step of a placement not on its way", [](rules::Step& s) { s.ran->front().placement = 99; },
         "a step of placement 99, which is not on its way"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        rules::Step edited = overlapping;
        e.edit(edited);
        writeAll(file(), withStep(text, k + 1, rules::Record::line(edited)));
        const rules::Verdict refused = verified(file());
        EXPECT_FALSE(refused.valid);
        EXPECT_EQ(refused.why, "step " + std::to_string(k + 1) + ": " + e.refusal);
    }
}

// A bottom row of chained cells that one cell at x = 7 completes, and missions that outlast the game.
const std::string kChains =
    stagetest::levelText("", {"1_5000", "13_30", "2_40", "3_9"}, {"32,31,30,31,30,32,30,0,"});

TEST_F(Record, AStageGameWithChainsReplaysAndVerifiesToTheSameEnd) {
    stagetest::StageAssets assets;
    assets.level(9, kChains);
    Json end;
    {
        scenario::Game game(
            scenario::Start().stage(9).assetsAt(assets.dir()).in(data.path()).recording(file()));
        game.play("at 0 key back\n");
        game.wait(0.4);
        playMoves(game, 14, true);
        end = game.dump();
    }
    int chains = 0;
    for (const auto& line : end["locks"])
        for (const auto& n : line) chains += n.get<int>();
    ASSERT_LT(chains, 6) << "chains broke on the way";

    const std::string maps = assets.dir() + "/map";
    const rules::Verdict v = verified(file(), readAll(maps + "/9.txt"));
    ASSERT_TRUE(v.valid) << v.why;
    expectSame(end, v.game);
    const Tool tool = verifyWithTool(file(), maps);
    EXPECT_EQ(tool.status, 0) << tool.out;
    EXPECT_NE(tool.out.find("valid: stage 9, score " + std::to_string(v.game.score)), std::string::npos)
        << tool.out;

    const std::vector<Json> replayed =
        scenario::runScript("at 0.2 dump\n", elsewhere.path(),
                            scenario::Start().on("MAIN").assetsAt(assets.dir()).replaying(file()));
    ASSERT_FALSE(replayed.empty());
    EXPECT_EQ(replayed.back()["screen"], "LEVEL");
    EXPECT_EQ(replayed.back()["level"], 9);
    expectSame(replayed.back(), v.game);

    // A level file other than the one played is refused.
    assets.level(9,
                 stagetest::levelText("", {"1_5000", "13_30", "2_40", "3_9"}, {"32,31,30,31,30,32,20,0,"}));
    const Tool foreign = verifyWithTool(file(), maps);
    EXPECT_EQ(foreign.status, 1);
    EXPECT_NE(foreign.out.find("refused: the level file of stage 9 is not the one it was played on"),
              std::string::npos)
        << foreign.out;
}

// What the games service does with a daily record: it makes the day's stage again from the date alone
// and replays the record on it; another day's stage is refused.
TEST_F(Record, ADailyGameVerifiesOnItsDaysStageMadeAgainAndOnNoOther) {
    Json end;
    {
        scenario::Start start;
        start.daily = int(levels::dayNumber({2027, 1, 9}));
        scenario::Game game(start.in(data.path()).recording(file()));
        game.play("at 0 key back\n");
        game.wait(0.4);
        playMoves(game, 6, true);
        end = game.dump();
    }
    std::string why;
    const std::optional<rules::Record> record = rules::Record::parse(readAll(file()), why);
    ASSERT_TRUE(record) << why;
    EXPECT_EQ(record->mode, "daily");
    EXPECT_EQ(record->level, 20270109);

    const rules::Verdict v = verified(file(), levels::dailyLevelText({2027, 1, 9}));
    ASSERT_TRUE(v.valid) << v.why;
    expectSame(end, v.game);
    const rules::Verdict other = verified(file(), levels::dailyLevelText({2027, 1, 8}));
    EXPECT_FALSE(other.valid);
    EXPECT_NE(other.why.find("is not the one it was played on"), std::string::npos) << other.why;
    const Tool tool = verifyWithTool(file());
    EXPECT_EQ(tool.status, 0) << tool.out;
    EXPECT_NE(tool.out.find("valid: daily 20270109, score " + std::to_string(v.game.score)), std::string::npos)
        << tool.out;

    const std::vector<Json> replayed =
        scenario::runScript("at 0.2 dump\n", elsewhere.path(), scenario::Start().on("MAIN").replaying(file()));
    ASSERT_FALSE(replayed.empty());
    EXPECT_EQ(replayed.back()["screen"], "LEVEL");
    expectSame(replayed.back(), v.game);
}

TEST_F(Record, ARecordStopsWhenItsGameCanNoLongerBePlayedFromIt) {
    eng::LogCapture log;
    scenario::Game game(scenario::Start().in(data.path()).recording(file()));
    ASSERT_TRUE(GameRecords::current());
    game.deal(7, 7, 7);
    EXPECT_FALSE(GameRecords::current());
    EXPECT_TRUE(log.contains("the game record stops here: a deal was forced"));
}

TEST_F(Record, TheDataFolderKeepsTheLastFewGames) {
    scenario::Game game(scenario::Start().in(data.path()));
    for (int i = 0; i < GameRecords::kKept + 3; ++i)
        game.play("at 0 tap pauseGame\nat 0.3 tap replay\nat 0.6 dump\n");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(data.path() + "/records"))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names.size(), size_t(GameRecords::kKept));
    EXPECT_EQ(names.front(), "game-5.json") << "the oldest went";
    EXPECT_EQ(names.back(), "game-9.json");

    // Each game has an id of its own, by which a server counts it once; a record from before ids still
    // verifies.
    std::set<std::string> ids;
    for (const std::string& name : names) {
        std::string why;
        const auto r = rules::Record::parse(readAll(data.path() + "/records/" + name), why);
        ASSERT_TRUE(r) << why;
        EXPECT_TRUE(rules::wellFormedId(r->id)) << r->id;
        ids.insert(r->id);
    }
    EXPECT_EQ(ids.size(), names.size());
    Json header = Json::parse(readAll(data.path() + "/records/" + names.back()));
    header.erase("id");
    writeAll(file(), header.dump() + "\n");
    const Tool old = verifyWithTool(file());
    EXPECT_EQ(old.status, 0) << old.out;
}

// A few dozen games through the running game, their placements drawn at random among the legal ones or
// clearing the most lines (and a continue taken in some), each placement settled and its game, as the
// controllers hold it and as the board, score and mission bar show it, equal to the one the rules
// library plays from the game's record. In two games of three each move but a set's last is followed by
// a second drop the moment the hand is free, held a while of its own: before the first's groups clear
// or while they do, through a cell still to clear where it can, its lines counted before or after the
// first's line points; the game is compared at that drop too, as it will settle.
struct Compared {
    int placements = 0, continues = 0, lines = 0;
    int overlaps = 0, duringGroups = 0, through = 0, sharedCount = 0;
};

// What the views show, against the game: the first that differs, or nothing.
std::optional<std::string> shownDiffers(const Json& d, const rules::Game& g) {
    for (size_t x = 0; x < 8; ++x)
        for (size_t y = 0; y < 8; ++y) {
            if (d["nums"][x][y] != g.nums[x][y]) return "board shown";
            if (d["locks"][x][y] != g.locks[x][y]) return "chains shown";
        }
    if (d["score"] != g.score) return "score shown";
    for (size_t k = 0; k < g.missions.size(); ++k)
        if (d["missions"][k]["count"] != g.missions[k]) return "missions shown";
    return std::nullopt;
}

std::optional<std::string> agreesAtEveryPlacement(const scenario::Start& how, uint32_t seed, int moves,
                                                  Compared& compared) {
    scenario::Game game(how);
    AdMobManager::Instance()->isRewardLoaded = true;
    std::mt19937 choosing(seed);
    std::optional<std::string> level;
    if (how.level)
        level = readAll(std::string(OCTO_ASSETS_DIR) + "/map/" + std::to_string(*how.level) + ".txt");
    auto settle = [&] {
        for (int frame = 0; frame < 300; ++frame) {
            bool still = game.cm().settled();
            for (BLOCK* p : game.cm().pieces()) still = still && !game.rt().tweens().has(p->object());
            const auto* panel = game.rt().find("missionPreveiwPanel");
            if (still && !(panel && panel->activeSelf())) return;
            game.rt().frame();
        }
    };
    // The back key closes a stage's preview (on the classic screen it would pause the game).
    if (how.level) game.play("at 0 key back\n");
    settle();
    for (int move = 0; move < moves; ++move) {
        ClassicManager& cm = game.cm();
        if (cm.gameEnd) {
            // Lost: every other seed takes the continue once it is offered.
            if (cm.state == 1 || seed % 2 == 0 || cm.continueTime > 0) return std::nullopt;
            game.wait(3);
            if (!cm.isContinueOpen) return "no continue offered";
            cm.continueGame();
            ++compared.continues;
            settle();
        }
        std::vector<Choice> legal;
        for (int slot = 0; slot < 3; ++slot) {
            BLOCK* p = cm.pieces()[size_t(slot)];
            if (p->used) continue;
            for (int x = 0; x < 8; ++x)
                for (int y = 0; y < 8; ++y)
                    if (Rules::fitsAt(cm.grid.nums, BLOCKDATA::get(p->type), x, y))
                        legal.push_back({slot, x, y});
        }
        if (legal.empty()) return "nothing fits, yet the game goes on";
        // Half the moves clear what they can, so that lines, crossings and chains come often.
        const Choice c = choosing() % 2
                             ? chooseMove(cm, true)
                             : legal[std::uniform_int_distribution<size_t>(0, legal.size() - 1)(choosing)];
        // The game as it will settle against the record's, played by the rules alone.
        auto differs = [&](const std::string& when) -> std::optional<std::string> {
            const std::optional<rules::Record>& record = GameRecords::current();
            if (!record) return "the record stopped";
            const rules::Verdict v = rules::verify(*record, level);
            if (!v.valid) return when + ": " + v.why;
            rules::Game held = cm.captureGame();
            // Taken with its set's deal still to come, which the verifier has drawn.
            if (held.parkBlockCount == 3) {
                held.pieces = v.game.pieces;
                held.parkBlockCount = v.game.parkBlockCount;
                held.makeBlockTime = v.game.makeBlockTime;
                held.tier = v.game.tier;
            }
            if (held == v.game) return std::nullopt;
            const std::string what = held.nums != v.game.nums           ? "board"
                                     : held.colours != v.game.colours   ? "colours"
                                     : held.locks != v.game.locks       ? "chains"
                                     : held.pieces != v.game.pieces     ? "pieces"
                                     : held.score != v.game.score       ? "score"
                                     : held.missions != v.game.missions ? "missions"
                                                                        : "counters";
            return when + ": the " + what + " differ";
        };
        const std::string when = "move " + std::to_string(move);
        if (seed % 3 != 1 && cm.parkBlockCount < 2) {
            std::optional<std::string> atDrop;
            const Overlap o = dropTwiceQuickly(game, c, std::array{0.03, 0.1, 0.16}[choosing() % 3],
                                               [&] { atDrop = differs(when + ", at the second drop"); });
            if (atDrop) return atDrop;
            compared.overlaps += o.dropped;
            compared.duringGroups += o.duringGroups;
            compared.through += o.through;
            compared.sharedCount += o.sharedCount;
        } else {
            game.play(game.dropLines(c.slot, c.x, c.y));
        }
        settle();
        if (const std::optional<std::string> what = differs(when)) return what;
        ++compared.placements;
        compared.lines += cm.corrcetLineCount;
        const rules::Verdict v = rules::verify(*GameRecords::current(), level);
        if (const std::optional<std::string> what = shownDiffers(game.dump(), v.game))
            return when + ": the " + *what + " differs";
    }
    return std::nullopt;
}

TEST(RunningAgreement, AFewDozenGamesThroughTheRunningGameEqualTheRulesAtEveryPlacement) {
    Compared compared;
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        const std::optional<std::string> fault =
            agreesAtEveryPlacement(scenario::Start().seeded(seed).size(180, 320), seed, 30, compared);
        ASSERT_FALSE(fault) << "classic, seed " << seed << ": " << *fault;
    }
    for (int stage : {1, 12, 37, 60, 85, 101, 150, 185, 200, 240, 256, 280, 298, 300}) {
        const std::optional<std::string> fault =
            agreesAtEveryPlacement(scenario::Start().stage(stage).seeded(uint32_t(stage)).size(180, 320),
                                   uint32_t(stage), 20, compared);
        ASSERT_FALSE(fault) << "stage " << stage << ": " << *fault;
    }
    EXPECT_GT(compared.placements, 300) << compared.placements;
    EXPECT_GE(compared.continues, 2) << compared.continues;
    EXPECT_GT(compared.lines, 25) << compared.lines;
    EXPECT_GE(compared.overlaps, 15) << compared.overlaps;
    EXPECT_GE(compared.duringGroups, 10) << compared.duringGroups;
    EXPECT_GE(compared.through, 4) << compared.through;
    EXPECT_GE(compared.sharedCount, 3) << compared.sharedCount;
}

}  // namespace

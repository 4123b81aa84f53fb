// The game killed outright (SIGKILL) at random moments of play, a hundred times in the classic mode
// and fifty in a stage: each restart picks up the last settled game before the kill (board, chains,
// pieces, score, missions), never an older one and never one half done, and never crashes. The game is
// played once in this process to learn its settled states; each kill is of a child process replaying
// the very same script with the same seed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/board/Rules.h"
#include "game/classic/SavedGame.h"
#include "tests/game/stage/StageAssets.h"
#include "tests/support/Scenario.h"

namespace {

using scenario::Json;
namespace fs = std::filesystem;

// A small window keeps the frames cheap: the game lays out the same at any size.
constexpr int kWidth = 180, kHeight = 320;
constexpr uint32_t kSeed = 11;

// A stage of chained cells whose missions outlast the recorded game.
constexpr int kStage = 9;
const std::string kStageFile = stagetest::levelText("", {"1_5000", "13_30", "2_40", "3_9"},
                                                    {"0,0,31,0,0,32,0,0,", "32,30,0,0,0,0,30,31,"});

struct Mode {
    const char* name;  // the saved game's mode
    int kills;
};

void PrintTo(const Mode& m, std::ostream* os) {
    *os << m.name << ", " << m.kills << " kills";
}

class Kill : public ::testing::TestWithParam<Mode> {
protected:
    stagetest::StageAssets assets;

    bool stage() const { return std::string(GetParam().name) == "stage"; }
    scenario::Start how() const {
        scenario::Start s = scenario::Start().size(kWidth, kHeight).seeded(kSeed);
        if (stage()) s.stage(kStage).assetsAt(assets.dir());
        return s;
    }
    void SetUp() override { assets.level(kStage, kStageFile); }
};

struct Recording {
    std::string script;              // every line at its time from the start
    std::vector<SavedGame> settled;  // settled[k]: the game after k placements (0: as dealt)
};

// Lines of `text` with their times moved `by` seconds later.
std::string shifted(const std::string& text, double by) {
    std::stringstream in(text), out;
    for (std::string at, t, rest; in >> at >> t && std::getline(in, rest);) {
        char time[32];
        std::snprintf(time, sizeof time, "%.6f", std::stod(t) + by);
        out << "at " << time << rest << "\n";
    }
    return out.str();
}

// Plays up to `placements` greedy moves (the fit that completes most lines, else the first fit),
// each followed by a dump once it has settled.
Recording record(const scenario::Start& how, int placements) {
    Recording r;
    scenario::Game game(how);
    if (how.level) {
        // The mission preview closed at once.
        r.script += "at 0 key back\n";
        game.play("at 0 key back\n");
    }
    game.wait(0.5);
    r.settled.push_back(game.cm().captureGame());
    for (int n = 0; n < placements; ++n) {
        int best = -1, slot = -1, bx = 0, by = 0;
        for (int s = 0; s < 3; ++s) {
            const BLOCK& piece = game.piece(s);
            if (piece.used) continue;
            for (int x = 0; x < G::rows; ++x) {
                for (int y = 0; y < G::cols; ++y) {
                    if (!Rules::fitsAt(game.cm().grid.nums, piece.getNum(), x, y)) continue;
                    int lines = 0;
                    Rules::getArr(game.cm().grid.nums, Rules::placedCells(piece.getNum(), x, y), lines);
                    if (lines > best) best = lines, slot = s, bx = x, by = y;
                }
            }
        }
        if (slot < 0) break;
        const std::string move = game.dropLines(slot, bx, by) + "at 0.9 dump\n";
        const std::string at = shifted(move, game.now());
        game.play(move);
        // A move that ends the game (a loss, a won stage) ends its saved copy too: the recording stops
        // before it.
        if (game.cm().gameEnd) break;
        r.script += at;
        r.settled.push_back(game.cm().captureGame());
    }
    return r;
}

// Runs the script in a forked child on `dir`, its dumps going to dir/out.txt; returns its process id.
pid_t spawn(const scenario::Start& how, const Recording& r, const std::string& dir) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    {
        Vars::reset();
        std::ofstream out(fs::path(dir) / "out.txt");
        app::Options o = scenario::headlessOptions(how, dir);
        o.scriptText = r.script;
        o.out = &out;
        app::Game child(o);
        child.run();
    }
    ::_exit(0);
}

// `game` with the shapes `other` was dealt.
SavedGame withDealOf(SavedGame game, const SavedGame& other) {
    for (size_t i = 0; i < game.pieces.size(); ++i) game.pieces[i].type = other.pieces[i].type;
    return game;
}

int dumpsIn(const std::string& dir) {
    std::ifstream in(fs::path(dir) / "out.txt");
    int n = 0;
    for (std::string line; std::getline(in, line) && in.good();) n += line.rfind("{", 0) == 0 ? 1 : 0;
    return n;
}

TEST_P(Kill, ARestartAfterAKillPicksUpTheLastSettledGame) {
    const Recording r = record(how(), 16);
    ASSERT_GE(r.settled.size(), 6u) << "enough placements to be killed among";

    // How long a whole run takes here, so the kills fall all over it.
    scenario::DataDir timing;
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t whole = spawn(how(), r, timing.path());
    int status = 0;
    ASSERT_EQ(::waitpid(whole, &status, 0), whole);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const double runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_EQ(dumpsIn(timing.path()), int(r.settled.size()) - 1);

    const int kKills = GetParam().kills;
    constexpr int kAtOnce = 8;
    std::mt19937 random(20240601);
    std::uniform_real_distribution<double> moment(0.0, runSeconds);
    int newGames = 0, restored = 0, inBetween = 0;
    for (int first = 0; first < kKills; first += kAtOnce) {
        std::vector<std::unique_ptr<scenario::DataDir>> dirs;
        std::vector<std::pair<double, pid_t>> children;
        const auto start = std::chrono::steady_clock::now();
        for (int i = first; i < std::min(kKills, first + kAtOnce); ++i) {
            dirs.push_back(std::make_unique<scenario::DataDir>());
            children.push_back({moment(random), spawn(how(), r, dirs.back()->path())});
        }
        for (auto& [at, pid] : children) {
            std::this_thread::sleep_until(start + std::chrono::duration<double>(at));
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        for (const auto& dir : dirs) {
            const int seen = dumpsIn(dir->path());
            // A save killed just after it was written leaves the newest copy as NAME.tmp.
            const bool file = SavedGame::waiting(dir->path(), GetParam().name);
            scenario::Game again(scenario::Start(how()).in(dir->path()));
            // (A placement is saved before the best score it brings: a new game knows no other best.)
            const SavedGame now = again.cm().captureGame();
            const size_t k = size_t(seen);
            ASSERT_LT(k, r.settled.size());
            const bool last = now == r.settled[k];
            // Killed while the last piece of a set landed, the restart deals the next set afresh.
            const bool next = k + 1 < r.settled.size() &&
                              (now == r.settled[k + 1] || (r.settled[k + 1].parkBlockCount == 0 &&
                                                           withDealOf(now, r.settled[k + 1]) == r.settled[k + 1]));
            EXPECT_TRUE(last || next) << "after " << seen << " settled placements the restart found score "
                                      << now.score << " and " << now.parkBlockCount << " pieces placed";
            EXPECT_EQ(again.cm().isPause, file) << "a game picked up opens paused";
            if (!file) {
                EXPECT_EQ(seen, 0) << "only a kill before the first placement leaves a new game";
                ++newGames;
            } else {
                ++restored;
                inBetween += next ? 1 : 0;
            }
        }
    }
    std::printf(
        "%s: %d kills over %.2f s runs of %zu placements: %d restored (%d saved but not yet reported), %d "
        "new "
        "games\n",
        GetParam().name, kKills, runSeconds, r.settled.size() - 1, restored, inBetween, newGames);
    EXPECT_GT(restored, kKills / 2);
}

INSTANTIATE_TEST_SUITE_P(Modes, Kill, ::testing::Values(Mode{"classic", 100}, Mode{"stage", 50}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

/*
 * Exercises the level loader inside a running engine, first with fixture files on disk and then
 * with downloads from a loopback HTTP server. The base fixture loads a screen whose "LevelManager"
 * object carries a counter, and that counter tells the tests whether a load went on to set up the
 * stage. The download fixtures build on it by turning on test mode and pointing the loader at a
 * server. Disk loads finish inside the call, while downloads need frames to be run before their
 * outcome can be checked. Vars and the server URL outlive a single test, so the fixtures reset
 * them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "game/ground/Vars.h"
#include "game/stage/Levels.h"
#include "tests/engine/LoopbackServer.h"
#include "tests/engine/TestPlatform.h"

namespace {

// Stands in for the stage controller: counts the set-ups the loader asks for.
class SetUpRecorder : public eng::Component {
public:
    int inits = 0;
    void gameInit() { ++inits; }
    // The table makes gameInit reachable by name. It is static, so the returned pointer stays
    // valid and all recorders share one table.
    const eng::MethodTable* methods() const override {
        static const eng::MethodTable table{eng::method("gameInit", &SetUpRecorder::gameInit)};
        return &table;
    }
};

class LevelsLoad : public ::testing::Test {
protected:
    // Must stay above the runtime, which is built from it and has to be destroyed first.
    test::TestPlatform platform;
    eng::Runtime rt{platform};
    eng::LogCapture log;

    void SetUp() override {
        Vars::reset();
        rt.setResources(eng::Resources(std::string(OCTO_SOURCE_DIR) + "/tests/game/stage/fixtures"));
        // Each load of "LEVEL" builds a new recorder that starts from zero, while "OTHER" has no
        // LevelManager object at all.
        rt.registerScreen("LEVEL",
                          [](eng::Runtime& r) { r.createRoot("LevelManager").add<SetUpRecorder>(); });
        rt.registerScreen("OTHER", [](eng::Runtime& r) { r.createRoot("other"); });
        rt.loadScreen("LEVEL");
        rt.frame();
    }
    void TearDown() override { Vars::reset(); }

    Levels& levels() { return *Levels::Instance(); }
    int inits() {
        auto* r = rt.find<SetUpRecorder>("LevelManager");
        // -1 means that no recorder exists on this screen, which keeps it apart from 0, a recorder
        // that was never called.
        return r ? r->inits : -1;
    }
    // Frames, with a breath of wall time each for the loopback server, until `done` or `seconds` of
    // game time; a busy machine gets up to ten seconds of wall time.
    template <class F>
    void runUntil(F&& done, double seconds) {
        const double end = rt.time() + seconds;
        const auto wall = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The 1e-6 absorbs rounding in the summed frame times, so a clock a hair short of the end
        // does not buy an extra frame.
        while (!done() && rt.time() + 1e-6 < end && std::chrono::steady_clock::now() < wall) {
            rt.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void run(double seconds) {
        runUntil([] { return false; }, seconds);
    }
};

TEST_F(LevelsLoad, ReadsTheStagesResourceLogsItAndSetsUpTheStage) {
    levels().Load(12);
    EXPECT_TRUE(log.contains("stage : 12"));
    EXPECT_EQ(inits(), 1) << "the set-up has run when Load returns";
    EXPECT_TRUE(levels().complete);
    // Cells are indexed by column, then by row counted from the bottom, so this is the fourth
    // field of the last board line.
    EXPECT_EQ(levels().cubes[3][0], 72);
    EXPECT_EQ(level::text(levels().removeBlock["remove"]), "21,22,23,24,25,");
    ASSERT_TRUE(levels().data);
    EXPECT_EQ(levels().data->substr(0, 10), "{\"remove\":");
}

TEST_F(LevelsLoad, TheLoaderSurvivesScreenChangesWithItsData) {
    levels().Load(12);
    Levels* before = &levels();
    rt.loadScreen("OTHER");
    rt.frame();
    EXPECT_EQ(&levels(), before);
    EXPECT_EQ(levels().object().name, "Levels");
    EXPECT_EQ(levels().cubes[3][0], 72);
}

TEST_F(LevelsLoad, AMissingFileOrAFaultSetsNothingUpAndSaysWhy) {
    levels().Load(12);
    // Loading a missing stage after a good one shows both that the count stays at 1 and that the
    // board of stage 12 is wiped.
    levels().Load(77);
    EXPECT_EQ(inits(), 1);
    EXPECT_FALSE(levels().data);
    EXPECT_EQ(levels().cubes, level::Codes{}) << "every load starts from an empty board";
    EXPECT_TRUE(log.contains("stage 77: no level file map/77"));

    levels().Load(14);  // its first board line has an empty field
    EXPECT_EQ(inits(), 1);
    EXPECT_FALSE(levels().complete);
    EXPECT_TRUE(
        log.contains("stage 14: level file abandoned at line 3: cell code \"\" is not a decimal integer"));
}

TEST_F(LevelsLoad, WithoutAStageControllerTheFileIsStillRead) {
    rt.loadScreen("OTHER");
    rt.frame();
    levels().Load(13);
    EXPECT_TRUE(levels().complete);
    EXPECT_EQ(levels().cubes[0][0], 30);
}

TEST_F(LevelsLoad, SpareSetIsTheStagePlusAThousand) {
    levels().Load2(12);
    EXPECT_TRUE(log.contains("stage : 1012"));
    EXPECT_EQ(inits(), 0);
}

// Test mode: the files come from the level server.
class LevelsDownload : public LevelsLoad {
protected:
    // The base set-up comes first because it resets Vars, which would undo isTest, and because
    // levels() needs the loaded screen.
    void SetUp() override {
        LevelsLoad::SetUp();
        Vars::isTest = true;
        levels().timeLimit = 100;
        levels().sizeLimit = 4096;
    }
    void serve(const std::string& base) { Levels::serverURL = base; }
    void TearDown() override {
        Levels::serverURL.clear();
        LevelsLoad::TearDown();
    }
};

// A single board line with two cells is enough for a valid file. That line is the top row, so its
// 20 lands at column 1, row 7.
const char* const kGoodFile =
    "{\"remove\":\"\"}\n{\"mission1\":\"2_5\",\"mission2\":\"0_0\",\"mission3\":\"0_0\",\"mission4\":\"0_0\"}"
    "\n"
    "10,20,";

TEST_F(LevelsDownload, AGoodFileSetsUpTheStageLater) {
    test::LoopbackServer server(test::LoopbackServer::response("200 OK", kGoodFile));
    serve(server.base());
    levels().Load(12);
    // No frame has run since Load, so the count must still be 0 here.
    EXPECT_EQ(inits(), 0) << "the download finishes later";
    EXPECT_EQ(levels().dataURL, server.base());
    runUntil([&] { return inits() > 0; }, 50);
    EXPECT_EQ(inits(), 1);
    EXPECT_EQ(levels().cubes[1][7], 20);
}

struct DownloadFault {
    const char* name;
    std::optional<std::string> reply;  // nothing: a server that never answers; "dead": nobody listens
    const char* logged;
};

class LevelsDownloadFault : public LevelsDownload, public ::testing::WithParamInterface<DownloadFault> {};

TEST_P(LevelsDownloadFault, LeavesTheStageUnsetAndSaysWhy) {
    const DownloadFault& c = GetParam();
    std::optional<test::LoopbackServer> server;
    if (c.reply && *c.reply == "dead") {
        serve("http://127.0.0.1:" + std::to_string(test::LoopbackServer::deadPort()) + "/");
    } else {
        // Passing on an empty reply gives the server that accepts the case's silence; the optional
        // keeps it alive until the test ends.
        server.emplace(c.reply);
        serve(server->base());
    }
    // Shorter than the 3 seconds run below, so a silent server hits the loader's own limit inside
    // that window.
    levels().timeLimit = 2;
    levels().Load(12);
    runUntil([&] { return rt.http().pending() == 0; }, 3);
    // A few more frames after the request has ended, so that a set-up wrongly started by the
    // failure would be counted.
    run(0.1);
    EXPECT_EQ(inits(), 0);
    EXPECT_FALSE(levels().complete);
    bool found = false;
    // Prefix and reason must stand on the same line, so a message about another stage cannot
    // satisfy the check.
    for (const std::string& line : log.lines())
        if (line.rfind("stage 12: ", 0) == 0 && line.find(c.logged) != std::string::npos) found = true;
    EXPECT_TRUE(found) << "no log line with: " << c.logged;
    EXPECT_EQ(rt.http().pending(), 0);
}

// The 5000 byte reply is over the 4096 byte limit set by the fixture.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelsDownloadFault,
    ::testing::Values(
        DownloadFault{"DeadPort", "dead", "failed"},
        DownloadFault{"NeverAnswers", std::nullopt, "no answer from"},
        DownloadFault{"TooLarge", test::LoopbackServer::response("200 OK", std::string(5000, '1')),
                      "larger than"},
        DownloadFault{"Garbage", test::LoopbackServer::response("200 OK", "<html>oops</html>"),
                      "abandoned at line 1: not valid JSON"},
        DownloadFault{"NotFound", test::LoopbackServer::response("404 Not Found", "gone"), "HTTP 404"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelsDownload, OnlyWebAddressesAreFetched) {
    serve("file:///etc/");
    levels().Load(12);
    run(0.1);
    EXPECT_TRUE(log.contains("stage 12: the level server's URL must be http or https"));
    EXPECT_EQ(inits(), 0);
}

TEST_F(LevelsDownload, ANewerLoadDropsTheDownloadStillUnderWay) {
    test::LoopbackServer silent(std::nullopt);
    serve(silent.base());
    levels().Load(12);
    // Gives the first request time to get under way before the second Load replaces it.
    run(0.2);
    test::LoopbackServer good(test::LoopbackServer::response("200 OK", kGoodFile));
    serve(good.base());
    levels().Load(13);
    runUntil([&] { return inits() > 0; }, 50);
    EXPECT_EQ(inits(), 1) << "only the newer stage is set up";
    EXPECT_TRUE(log.contains("stage 12: download dropped for a newer load"));
}

}  // namespace

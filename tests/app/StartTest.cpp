// Starts that meet something unexpected on the disk: each ends with a message and an exit code, never
// with an abort or a hang, and never at the cost of what another game saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Game.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "game/ground/Vars.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a scratch folder of its own, holding one regular file to stand where a folder is
// wanted, and a stream for the output of headless games.
class StartTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // The process id and the test's name keep runs going on at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("octo-start-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // No folder can be made beneath a regular file, whatever rights the user running the tests
        // has.
        std::ofstream(dir / "plain-file") << "not a folder";
    }
    void TearDown() override {
        Vars::reset();
        fs::remove_all(dir);
    }
    app::Options headless(const fs::path& data) {
        app::Options o;
        o.headless = true;
        o.screen = "CLASSIC";
        o.dataDir = data.string();
        // The game gets a pointer to the fixture's stream, which outlives the games made inside a
        // test body.
        o.out = &out;
        return o;
    }
    std::stringstream out;
};

TEST_F(StartTest, ShotsUnderARegularFileEndWithAMessageAndAnExitCode) {
    app::Options o;
    o.shotsDir = (dir / "plain-file" / "shots").string();
    ::testing::internal::CaptureStderr();
    int code = app::writeShots(o);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_NE(said.find("cannot make the folder " + o.shotsDir), std::string::npos) << said;
}

TEST_F(StartTest, ADataFolderThatCannotBeMadeOrAScriptThatIsAFolderStopsTheStart) {
    struct Case {
        const char* name;
        fs::path data;
        fs::path script;
        // An empty script path leaves the first case with only its data folder at fault. The
        // second has a usable data folder and names the scratch folder itself as its script.
        const char* said;
    } cases[] = {
        {"data folder under a file", dir / "plain-file" / "data", "", "cannot use the data folder"},
        {"script naming a folder", dir / "data", dir, "is a folder, not a script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::Options o = headless(c.data);
        o.scriptFile = c.script.string();
        // The capture starts before the game is made, so messages logged by the constructor are
        // caught too.
        eng::LogCapture logs;
        app::Game game(o);
        EXPECT_FALSE(game.ok());
        EXPECT_EQ(game.run(), 1);
        EXPECT_TRUE(logs.contains(c.said));
    }
}

TEST_F(StartTest, ASecondGameOnTheSameDataFolderIsToldTheFirstIsRunningAndEndsCleanly) {
    { eng::Prefs(dir.string()).set("classicBestScore", 520); }
    // Held by pointer so that reset() can end this game, and free the folder, in the middle of the
    // test.
    auto first = std::make_unique<app::Game>(headless(dir));
    ASSERT_TRUE(first->ok());
    {
        eng::LogCapture logs;
        app::Game second(headless(dir));
        EXPECT_FALSE(second.ok());
        // Being second is not counted as a failure: the exit code is 0, where the faulty starts
        // above give 1.
        EXPECT_EQ(second.run(), 0);
        EXPECT_TRUE(logs.contains("Octogrid is already running with the data folder " + dir.string()));
    }
    EXPECT_EQ(first->run(), 0);
    first.reset();
    // The score saved before either game started has to outlast both the refused start and the
    // first game's run.
    EXPECT_EQ(eng::Prefs(dir.string()).get("classicBestScore"), 520);
    app::Game third(headless(dir));
    EXPECT_TRUE(third.ok()) << "the folder is free once the first game has ended";
}

}  // namespace

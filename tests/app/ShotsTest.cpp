// The maker's screenshots: each shot shows the state its name says, and a state that is not that one
// fails it, as the faults seen before did (saved values that never reached the game, stages without
// their chains).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/Shots.h"
#include "tests/support/Harness.h"

namespace {

using scenario::Json;
namespace fs = std::filesystem;

class Shots : public ::testing::TestWithParam<std::string> {};

TEST_P(Shots, ShowsTheStateItsNameSays) {
    scenario::DataDir dir;
    const std::string file = dir.path() + "/" + GetParam() + ".png";
    app::Options base;
    base.assetsDir = OCTO_ASSETS_DIR;
    const std::vector<std::string> faults = app::writeShot(base, GetParam(), 540, 960, file);
    EXPECT_EQ(faults, std::vector<std::string>{});
    EXPECT_GT(fs::file_size(file), 1000u);
}

std::string testName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Every, Shots, ::testing::ValuesIn(app::shotNames()), testName);

// The same states on a phone held sideways, where the board and the pieces stand side by side.
class SidewaysShots : public ::testing::TestWithParam<std::string> {};

TEST_P(SidewaysShots, ShowTheStateTheirNameSays) {
    scenario::DataDir dir;
    const std::string file = dir.path() + "/" + GetParam() + ".png";
    app::Options base;
    base.assetsDir = OCTO_ASSETS_DIR;
    EXPECT_EQ(app::writeShot(base, GetParam(), 844, 390, file), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Phone, SidewaysShots, ::testing::ValuesIn(app::sidewaysShotNames()), testName);

// The last dump of a headless game that plays `script` from `start`, with the one before it as its
// "earlier", as the shots take them.
Json stateOf(const std::string& script, const scenario::Start& start) {
    scenario::DataDir data;
    auto lines = scenario::runScript(script, data.path(), start);
    if (lines.empty()) return Json();
    Json last = lines.back();
    if (lines.size() > 1) last["earlier"] = lines[lines.size() - 2];
    return last;
}

TEST(ShotChecks, AStateOtherThanTheNamedOneIsRefused) {
    const scenario::Start menu = scenario::Start().on("MAIN").desktop();
    const Json fresh = stateOf("at 1.25 dump\nat 1.5 dump\n", menu);
    // The stage files the game ships: its stage 10 has no chains.
    const Json shippedStage10 = stateOf("at 0.1 key back\nat 0.2 deal 26 3 12\nat 0.9 dump\n",
                                        scenario::Start().stage(10).assetsAt(OCTO_ASSETS_DIR));
    const Json exitDialog = stateOf("at 1.0 key back\nat 1.4 dump\n", menu);
    struct Case {
        const char* shot;
        const Json& state;
        const char* why;
    } cases[] = {
        {"main-stage5", fresh, "the saved cleared stages never reached the game"},
        {"main-allclear", fresh, "the same"},
        {"main-new", exitDialog, "the exit dialog is open"},
        {"main-exit", fresh, "no exit dialog"},
        {"main-settings", fresh, "the settings card is closed"},
        {"stage-chains", shippedStage10, "a stage without chains"},
        {"stage-chain-break", shippedStage10, "no chain broken"},
        {"stage-preview", shippedStage10, "the preview is closed"},
        {"classic-idle", shippedStage10, "another screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shot) + ": " + c.why);
        ASSERT_TRUE(c.state.contains("screen"));
        EXPECT_FALSE(app::shotFaults(c.shot, c.state).empty());
    }
    EXPECT_EQ(app::shotFaults("main-new", fresh), std::vector<std::string>{});
    EXPECT_EQ(app::shotFaults("main-unknown", fresh),
              std::vector<std::string>{"no shot is called main-unknown"});
}

}  // namespace

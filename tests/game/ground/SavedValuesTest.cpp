#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>

#include "engine/Log.h"
#include "tests/support/Harness.h"

namespace {

// A new game adds one to "playTime"; at the integer limit it stays there instead of overflowing
// into a negative count.
TEST(SavedValues, ACounterAtTheIntegerLimitStaysThere) {
    scenario::DataDir data;
    data.save("playTime", INT_MAX);
    auto lines = scenario::runScript("at 0.1 dump\n", data.path());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["prefs"]["playTime"], INT_MAX);
}

TEST(SavedValues, AValueOutsideItsRangeIsLoggedAndReadsAsZero) {
    struct Case {
        const char* key;
        int value;
        int* field;
    } cases[] = {
        {"snd", 5, &Vars::snd},
        {"snd", -1, &Vars::snd},
        {"classicBestScore", -40, &Vars::classicBestScore},
        {"clearLevel", -2, &Vars::clearLevel},
        {"playTime", -7, &Vars::playTime},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.value));
        eng::LogCapture logs;
        scenario::Game game(scenario::Start().on(names::mainScreen).save(c.key, c.value));
        EXPECT_EQ(*c.field, 0);
        EXPECT_TRUE(logs.contains("saved value " + std::string(c.key) + " = " + std::to_string(c.value) +
                                  " is out of its range"));
    }
}

// A hand-edited prefs.json with one value the game cannot hold keeps the best score and the open
// stages: the menu shows them, and the file is not set aside.
TEST(SavedValues, OneForeignValueCostsOnlyItself) {
    for (const char* playTime : {"2147483648", "1.5", "\"a while\""}) {
        SCOPED_TRACE(playTime);
        scenario::DataDir data;
        std::ofstream(data.path() + "/prefs.json")
            << "{\"classicBestScore\":777,\"clearLevel\":50,\"playTime\":" << playTime << ",\"mood\":\"sunny\"}";
        eng::LogCapture logs;
        auto lines = scenario::runScript("at 0.1 dump\n", data.path(), scenario::Start().on(names::mainScreen));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]["prefs"]["classicBestScore"], 777);
        EXPECT_EQ(lines[0]["prefs"]["clearLevel"], 50);
        EXPECT_EQ(lines[0]["stages"][49], "open");
        EXPECT_EQ(lines[0]["stages"][50], "current");
        EXPECT_TRUE(logs.contains(std::string("saved value playTime = ") + playTime));
        EXPECT_TRUE(logs.contains("saved value mood = \"sunny\""));
        EXPECT_FALSE(logs.contains("damaged"));
    }
}

}  // namespace

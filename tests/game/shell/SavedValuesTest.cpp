/*
 * Starts the program on saved values at or past their limits and checks what it makes of them.
 * Each test saves the value before the program runs, then reads the result from a dump's prefs or
 * from the Vars field that the key is loaded into.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/Log.h"
#include "tests/support/Scenario.h"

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
        // The capture has to stand before the game, because the value is read and refused while
        // the game is being built.
        eng::LogCapture logs;
        scenario::Game game(scenario::Start().on(names::mainScreen).save(c.key, c.value));
        EXPECT_EQ(*c.field, 0);
        EXPECT_TRUE(logs.contains("saved value " + std::string(c.key) + " = " + std::to_string(c.value) +
                                  " is out of its range"));
    }
}

}  // namespace

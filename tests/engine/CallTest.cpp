/*
 * Calls operations on an object by name and checks which arguments are accepted, using the events
 * the probe records and the lines that are logged.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "tests/engine/RuntimeFixture.h"

namespace {

using eng::Object;
using eng::Runtime;
using test::Probe;
using test::RuntimeTest;

TEST_F(RuntimeTest, CallByNameChecksArgumentsAndLogsMissingOperations) {
    rt.registerScreen("A", [&](Runtime& r) { probe(r.createRoot("a")); });
    rt.loadScreen("A");
    Object& a = *rt.find("a");
    eng::LogCapture logs;
    EXPECT_TRUE(a.call("add", {2, 3.0f}));
    EXPECT_TRUE(a.call("add", {2, 3})) << "an integer is accepted for a float";
    EXPECT_TRUE(a.call("pick", {a.ref()}));
    EXPECT_EQ(events.back(), "pick a");
    size_t before = events.size();
    a.call("add", {std::string("x"), 1});
    a.call("add", {1});
    EXPECT_EQ(events.size(), before);
    EXPECT_FALSE(a.call("missing"));
    // One line for each bad call: a string given for a number, an argument short, and an unknown
    // name.
    EXPECT_EQ(logs.lines().size(), 3u);
    EXPECT_TRUE(logs.contains("a: no operation missing"));
}

}  // namespace

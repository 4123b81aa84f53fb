/*
 * Plays text scripts against the runtime and checks what they cause. A script is parsed, handed to
 * the runtime and then advanced as frames run. Clicks show up as the probe's "ping target" event,
 * while dump and find answer as JSON on the stream given to the parser. One test puts a lead, a
 * callback that moves the hand itself, before the timed lines, and the last covers which texts
 * parse at all.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Script.h"
#include "engine/Widgets.h"
#include "tests/engine/RuntimeFixture.h"

namespace {

using eng::Object;
using eng::Runtime;
using test::Probe;
using test::RuntimeTest;

TEST_F(RuntimeTest, ScriptedTapClicksTheNamedButtonAndDumpReportsTheFrame) {
    std::stringstream out;
    rt.registerScreen("A", [&](Runtime& r) {
        Object& target = r.createRoot("target");
        probe(target);
        Object& b = r.createRoot("pauseGame");
        b.position = {100, -200, 0};
        b.add<eng::Sprite>();
        b.add<eng::BoxCollider>().size = {80, 80};
        b.add<eng::Button>().onClick = eng::Call{target.ref(), "ping", {}};
    });
    rt.loadScreen("A");
    auto script =
        eng::Script::parse("at 0.1 tap pauseGame\nat 0.5 dump\nat 0.5 find pauseGame\nat 0.6 quit\n", out);
    ASSERT_TRUE(script);
    rt.setScript(std::move(script));
    rt.run(100);
    EXPECT_EQ(std::count(events.begin(), events.end(), "ping target"), 1);
    std::string line1, line2;
    std::getline(out, line1);
    std::getline(out, line2);
    auto dump = nlohmann::json::parse(line1);
    EXPECT_EQ(dump["screen"], "A");
    EXPECT_NEAR(dump["time"].get<double>(), 0.5, 1e-9);
    // Both commands are due at 0.5 s, so this relies on them answering in script order, one JSON
    // object to a line.
    auto find = nlohmann::json::parse(line2);
    EXPECT_EQ(find["exists"], true);
    EXPECT_EQ(find["pos"], nlohmann::json::parse("[100,-200,0]"));
    EXPECT_EQ(rt.frameCount(), 36) << "quit at 0.6 s stops after frame 36";
}

TEST_F(RuntimeTest, ALeadMovesTheHandFirstAndTheLinesCountFromItsEnd) {
    std::stringstream out;
    rt.registerScreen("A", [&](Runtime& r) {
        Object& target = r.createRoot("target");
        probe(target);
        Object& b = r.createRoot("pauseGame");
        b.add<eng::Sprite>();
        b.add<eng::BoxCollider>().size = {80, 80};
        b.add<eng::Button>().onClick = eng::Call{target.ref(), "ping", {}};
    });
    rt.loadScreen("A");
    auto script = eng::Script::parse("at 0.25 dump\nat 0.3 quit\n", out);
    ASSERT_TRUE(script);
    // Presses the button for a frame, lets go, and is done half a second in.
    int frames = 0;
    bool backSeen = false;
    script->lead([&](Runtime& r, eng::Script::Hand& hand) {
        ++frames;
        hand.at = {0, 0};
        // Down on the second call only, so the third is the release that completes the click. The
        // hand stays at the origin, where the button sits because it was given no position.
        hand.down = frames == 2;
        hand.back = frames == 3;
        // Latched, because back is held for a single call and a later call would overwrite what
        // was seen.
        backSeen = backSeen || r.input().keyBack;
        // The tolerance absorbs rounding in the summed 1/60 s steps, which could otherwise cost
        // one more frame.
        return r.time() >= 0.5 - 1e-9;
    });
    // Taken before the move below, which empties the unique owner.
    eng::Script* running = script.get();
    rt.setScript(std::move(script));
    rt.run(2);
    EXPECT_FALSE(running->finished()) << "not while the lead plays";
    rt.run(200);
    EXPECT_EQ(std::count(events.begin(), events.end(), "ping target"), 1) << "the lead's press and release";
    EXPECT_TRUE(backSeen);
    const auto dump = nlohmann::json::parse(out.str());
    EXPECT_NEAR(dump["time"].get<double>(), 0.75, 1e-9) << "0.25 s after the lead ended at 0.5 s";
}

TEST_F(RuntimeTest, ScriptRejectsMalformedLines) {
    std::stringstream out;
    eng::LogCapture logs;
    EXPECT_FALSE(eng::Script::parse("at x press 1 2\n", out));
    EXPECT_FALSE(eng::Script::parse("press 1 2\n", out));
    EXPECT_TRUE(eng::Script::parse("# only a comment\n\nat 1 dump # trailing\n", out));
    EXPECT_TRUE(logs.contains("script line 1"));
}

}  // namespace

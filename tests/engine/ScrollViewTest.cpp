/*
 * Drives a scroll area with scripted presses, moves and releases and watches the position of its
 * content. The strip is a child of the area and is linked to the scroll view by reference. The
 * tests run a counted number of frames between checks, so the script times and frame counts have
 * to be changed together.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/Input.h"
#include "engine/Script.h"
#include "engine/ScrollView.h"
#include "engine/Widgets.h"
#include "tests/engine/RuntimeFixture.h"

namespace {

using eng::Object;
using eng::Runtime;
using test::Probe;
using test::RuntimeTest;

TEST_F(RuntimeTest, DraggingAScrollAreaMovesItsContentInsteadOfClickingAndASpringSettlesIt) {
    std::stringstream out;
    Object* strip = nullptr;
    rt.registerScreen("A", [&](Runtime& r) {
        Object& target = r.createRoot("target");
        probe(target);
        Object& area = r.createRoot("area");
        area.add<eng::BoxCollider>().size = {720, 1280};
        auto& scroll = area.add<eng::ScrollView>();
        strip = &area.addChild("strip");
        scroll.content = strip->ref();
        scroll.minY = -100;
        scroll.maxY = 250;
        // The button lies on the strip where the drag begins, so press and release both concern it
        // and a drag mistaken for a click would add a second ping.
        Object& button = strip->addChild("STAGE 1");
        button.add<eng::Sprite>().depth = 1;
        button.add<eng::BoxCollider>().size = {130, 130};
        button.add<eng::Button>().onClick = eng::Call{target.ref(), "ping", {}};
    });
    rt.loadScreen("A");
    rt.setScript(eng::Script::parse(
        "at 0.1 press 0 0\nat 0.2 move 0 100\nat 0.3 move 0 200\nat 0.31 release 0 200\nat 0.5 tap STAGE 1\n",
        out));
    // 27 frames are 0.45 s: past the release at 0.31 s but before the tap at 0.5 s, which falls in
    // the next run.
    rt.run(27);
    EXPECT_GT(strip->position.y, 150) << "the strip follows the drag";
    rt.run(120);
    EXPECT_NEAR(strip->position.y, 250, 0.5f) << "a flick carries on and stops at the end of the strip";
    EXPECT_EQ(std::count(events.begin(), events.end(), "ping target"), 1)
        << "the drag did not click; the tap did";

    auto& spring = strip->add<eng::SpringMover>();
    spring.target = {0, -40, 0};
    rt.run(180);
    EXPECT_FLOAT_EQ(strip->position.y, -40);
    EXPECT_FALSE(spring.enabled) << "a spring switches itself off once there";
}

TEST_F(RuntimeTest, AFlickCarriesOnThoughTheReleaseComesAFrameLateButAHeldFingerStopsTheStrip) {
    std::stringstream out;
    Object* strip = nullptr;
    rt.registerScreen("A", [&](Runtime& r) {
        Object& area = r.createRoot("area");
        area.add<eng::BoxCollider>().size = {720, 1280};
        auto& scroll = area.add<eng::ScrollView>();
        strip = &area.addChild("strip");
        scroll.content = strip->ref();
        // Limits this wide keep the glide from being stopped by an end of the strip.
        scroll.minY = -5000;
        scroll.maxY = 5000;
    });
    struct Case {
        double release;  // after the last move, at 0.2 s
        bool carries;
    };
    for (Case c : {Case{0.21, true}, Case{0.24, true}, Case{0.5, false}}) {
        SCOPED_TRACE(c.release);
        rt.loadScreen("A");
        // Script times count on the runtime's clock, so each case shifts its commands by the time
        // at which its screen was loaded.
        const double t0 = rt.time();
        auto at = [&](double t) { return "at " + std::to_string(t0 + t) + " "; };
        rt.setScript(eng::Script::parse(at(0.1) + "press 0 0\n" + at(0.15) + "move 0 50\n" + at(0.2) +
                                            "move 0 100\n" + at(c.release) + "release 0 100\n",
                                        out));
        // Runs just past the release: 0.21 s gives int(12.6) + 3 = 15 frames, or 0.25 s, and 0.5 s
        // gives 33 frames.
        rt.run(int(c.release * 60) + 3);
        const float released = strip->position.y;
        rt.run(60);
        if (c.carries) {
            EXPECT_GT(strip->position.y, released + 100) << "the strip glides on";
        } else {
            EXPECT_FLOAT_EQ(strip->position.y, released) << "held still, it stays";
        }
    }
}

}  // namespace

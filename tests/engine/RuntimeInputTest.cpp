/*
 * Checks how bodies enter trigger areas and which collider a pointer position reaches. Both tests
 * build a small screen, change positions or switches by hand, and look at the outcome. Entries are
 * read from the event log that the probes fill while frames run; pointer hits are asked for
 * directly through hitTest.
 */
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/Widgets.h"
#include "tests/engine/RuntimeFixture.h"

namespace {

using eng::Object;
using eng::Runtime;
using test::Probe;
using test::RuntimeTest;

TEST_F(RuntimeTest, ContactEnterFiresOncePerEntry) {
    Object* body = nullptr;
    rt.registerScreen("A", [&](Runtime& r) {
        for (int i = 0; i < 2; ++i) {
            Object& cell = r.createRoot("cell" + std::to_string(i));
            // Cells 84 wide stand 84 apart, so cell0 spans -42 to 42 and cell1 42 to 126, sharing
            // the edge at 42.
            cell.position = {i * 84.0f, 0, 0};
            cell.add<eng::TriggerArea>().size = {84, 84};
            probe(cell);
        }
        body = &r.createRoot("marker");
        body->add<eng::Body>();
        body->position = {-500, 0, 0};
    });
    rt.loadScreen("A");
    // Counts by prefix, because the same log also holds the probes' awake and start notes.
    auto enters = [&] {
        return std::count_if(events.begin(), events.end(), [](auto& e) { return e.rfind("enter", 0) == 0; });
    };
    rt.frame();
    EXPECT_EQ(enters(), 0);
    body->position = {0, 0, 0};
    frames(3);
    EXPECT_EQ(enters(), 1) << "staying inside raises nothing more";
    body->position = {42, 0, 0};  // the shared edge belongs to one cell only
    rt.frame();
    EXPECT_EQ(enters(), 2);
    EXPECT_EQ(events.back(), "enter cell1 by marker");
    // Back into cell0 is the third entry, and 50 then lies in cell1 again, the fourth.
    body->position = {-10, 0, 0};
    rt.frame();
    body->position = {50, 0, 0};
    rt.frame();
    EXPECT_EQ(enters(), 4) << "coming back in is a new entry";
    // The body needs a frame while switched off, so that the area sees it gone; it has not moved
    // from 50 when it returns.
    body->setActive(false);
    rt.frame();
    body->setActive(true);
    rt.frame();
    EXPECT_EQ(enters(), 5) << "a body switched on inside an area enters it";
}

TEST_F(RuntimeTest, PointerReachesTheTopmostActiveCollider) {
    std::vector<std::string> clicks;
    rt.registerScreen("A", [&](Runtime& r) {
        Object& target = r.createRoot("target");
        probe(target);
        auto make = [&](const std::string& name, int depth) -> Object& {
            Object& o = r.createRoot(name);
            o.add<eng::Sprite>().depth = depth;
            o.add<eng::BoxCollider>().size = {200, 200};
            auto& b = o.add<eng::Button>();
            b.onClick = eng::Call{target.ref(), "pick", {o.ref()}};
            return o;
        };
        // The highest depth is created neither first nor last, so creation order alone could not
        // give the expected answers.
        make("low", 1);
        make("high", 5);
        make("middle", 3);
    });
    rt.loadScreen("A");
    rt.frame();
    EXPECT_EQ(rt.hitTest({0, 0})->name, "high");
    // Two ways of stepping aside are tried: first only the collider is disabled, then a whole
    // object is made inactive.
    rt.find("high")->get<eng::BoxCollider>()->enabled = false;
    EXPECT_EQ(rt.hitTest({0, 0})->name, "middle");
    rt.find("middle")->setActive(false);
    EXPECT_EQ(rt.hitTest({0, 0})->name, "low");
    EXPECT_EQ(rt.hitTest({500, 0}), nullptr);
}

}  // namespace

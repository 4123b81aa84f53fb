/*
 * Checks that a position tween moves its object by runtime time, drops it on arrival, and copes
 * with the object being destroyed midway.
 */
#include <gtest/gtest.h>

#include "engine/Tween.h"
#include "tests/engine/RuntimeFixture.h"

namespace {

using eng::Object;
using eng::Runtime;
using test::Probe;
using test::RuntimeTest;

TEST_F(RuntimeTest, TweenReachesItsTargetAfterItsDurationAndEndsWithItsObject) {
    rt.registerScreen("A", [](Runtime& r) { r.createRoot("o"); });
    rt.loadScreen("A");
    rt.frame();
    Object& o = *rt.find("o");
    rt.tweens().position(o, {0, 0, 0}, {60, 0, 0}, 0.1, eng::Ease::Linear, rt.time());
    // Three frames are 0.05 s of the 0.1 s duration, so a linear tween is halfway, at 30 of 60.
    frames(3);
    EXPECT_NEAR(o.position.x, 30, 1e-3);
    frames(3);
    EXPECT_FLOAT_EQ(o.position.x, 60);
    EXPECT_FALSE(rt.tweens().has(o));
    rt.tweens().position(o, {0, 0, 0}, {60, 0, 0}, 1, eng::Ease::Out, rt.time());
    o.destroy();
    frames(2);  // must not touch freed memory (ASan watches)
}

}  // namespace

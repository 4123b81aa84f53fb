/*
 * Plays a clip with three tracks on one sprite and checks the values at the first key, midway and
 * after the end. The screen builder adds the clip, play() starts it by name, and frames() moves
 * the runtime on.
 */
#include <gtest/gtest.h>

#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/Widgets.h"
#include "tests/engine/RuntimeFixture.h"

namespace {

using eng::Object;
using eng::Runtime;
using test::Probe;
using test::RuntimeTest;

TEST_F(RuntimeTest, ClipAnimatesScaleAlphaAndOffsetThenStops) {
    auto clip = std::make_shared<eng::Clip>();
    clip->name = "pop";
    clip->tracks = {{eng::Clip::Prop::Scale, {{0, 0}, {0.1f, 1, eng::Clip::Curve::Linear}}},
                    {eng::Clip::Prop::Alpha, {{0, 1}, {0.2f, 0, eng::Clip::Curve::Linear}}},
                    {eng::Clip::Prop::OffsetY, {{0, 0}, {0.2f, 30, eng::Clip::Curve::Linear}}}};
    rt.registerScreen("A", [&](Runtime& r) {
        Object& o = r.createRoot("fx");
        o.position = {10, 100, 0};
        o.add<eng::Sprite>();
        o.add<eng::Animation>().addClip(clip);
    });
    rt.loadScreen("A");
    rt.frame();
    Object& o = *rt.find("fx");
    auto& anim = *o.get<eng::Animation>();
    EXPECT_TRUE(anim.play("pop"));
    EXPECT_FLOAT_EQ(o.scale.x, 0) << "the first key applies at once";
    // Three frames of 1/60 s make 0.05 s: half of the scale track's 0.1 s, and a quarter of
    // alpha's 0.2 s, so 1 - 0.25 = 0.75.
    frames(3);
    EXPECT_NEAR(o.scale.x, 0.5, 1e-3);
    EXPECT_NEAR(o.get<eng::Sprite>()->alpha, 0.75, 1e-3);
    frames(9);
    EXPECT_FALSE(anim.isPlaying());
    // The offset of 30 is added to the starting y of 100.
    EXPECT_FLOAT_EQ(o.position.y, 130);
    EXPECT_FLOAT_EQ(o.get<eng::Sprite>()->alpha, 0);
    eng::LogCapture logs;
    EXPECT_FALSE(anim.play("nope"));
    EXPECT_TRUE(logs.contains("no clip named nope"));
}

}  // namespace

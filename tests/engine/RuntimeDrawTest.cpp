#include <gtest/gtest.h>

#include "engine/Widgets.h"
#include "tests/engine/RuntimeFixture.h"

namespace {

using eng::Object;
using eng::Runtime;
using test::Probe;
using test::RuntimeTest;

TEST_F(RuntimeTest, DrawListSortsByDepthAndMultipliesAlphaDownTheTree) {
    rt.registerScreen("A", [](Runtime& r) {
        Object& panel = r.createRoot("panel");
        auto& ps = panel.add<eng::Sprite>("p");
        ps.depth = 10;
        ps.alpha = 0.5f;
        Object& child = panel.addChild("child");
        auto& cs = child.add<eng::Sprite>("c");
        cs.depth = 2;
        cs.alpha = 0.5f;
        Object& hidden = r.createRoot("hidden");
        hidden.add<eng::Sprite>("p");
        hidden.setActive(false);
    });
    rt.atlas().add("p", {7, 10, 10, 10, 10, {0, 0, 0, 0}});
    rt.atlas().add("c", {8, 10, 10, 10, 10, {0, 0, 0, 0}});
    rt.loadScreen("A");
    auto list = rt.buildDrawList();
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[0].quad.texture, 8) << "depth 2 before depth 10";
    EXPECT_FLOAT_EQ(list.items[0].quad.color.a, 0.25f);
    EXPECT_FLOAT_EQ(list.items[1].quad.color.a, 0.5f);
    // 100 x 100 units at the centre of a 540 x 960 screen (0.75 px a unit).
    EXPECT_FLOAT_EQ(list.items[1].quad.dstW, 75);
    EXPECT_FLOAT_EQ(list.items[1].quad.dstX, 270 - 37.5f);
}

}  // namespace

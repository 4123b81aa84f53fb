#include <gtest/gtest.h>

#include <cmath>
#include <string>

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
    rt.atlas().add("p", {7, 10, 10, 10, 10, {0, 0, 0, 0}, false, {}});
    rt.atlas().add("c", {8, 10, 10, 10, 10, {0, 0, 0, 0}, false, {}});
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

TEST_F(RuntimeTest, EachSpriteIsDrawnFromThePictureMadeForItsSize) {
    // 0.75 px a unit: "b" at 100 units is 75 px, at 40 units 30 px; "s" is sliced with a whole
    // picture for 200 x 100 units; "f" is one flat colour.
    rt.atlas().add("b", {1, 75, 75, 100, 100, {0, 0, 0, 0}, false, {}});
    rt.atlas().add("b", {2, 30, 30, 100, 100, {0, 0, 0, 0}, false, {}});
    rt.atlas().add("s", {3, 30, 30, 40, 40, {10, 10, 10, 10}, false, {}});
    rt.atlas().add("s", {4, 150, 75, 200, 100, {0, 0, 0, 0}, false, {}});
    rt.atlas().add("f", {-1, 4, 4, 4, 4, {0, 0, 0, 0}, true, eng::Color{0, 0, 0, 1}});
    struct Case {
        const char* sprite;
        float w, h;
        int texture;    // the picture used (-1: a filled rectangle)
        bool oneToOne;  // copied at its own size
        size_t quads;
    } cases[] = {
        {"b", 100, 100, 1, true, 1},  {"b", 40, 40, 2, true, 1},    {"b", 40.5f, 40.5f, 2, true, 1},
        {"b", 60, 60, 1, false, 1},    // no picture for 45 px: the smallest bigger one, stretched
        {"b", 200, 200, 1, false, 1},  // none big enough: the biggest
        {"s", 200, 100, 4, true, 1},  {"s", 300, 100, 3, false, 9}, {"f", 2000, 2000, -1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sprite) + " " + std::to_string(c.w));
        Object& o = rt.createRoot("o");
        auto& sprite = o.add<eng::Sprite>(c.sprite);
        sprite.width = c.w;
        sprite.height = c.h;
        o.position = {0.3f, 0.3f, 0};
        auto list = rt.buildDrawList();
        ASSERT_EQ(list.items.size(), c.quads);
        const eng::DrawQuad& q = list.items[0].quad;
        EXPECT_EQ(q.fill, c.texture < 0);
        if (c.texture >= 0) {
            EXPECT_EQ(q.texture, c.texture);
        }
        if (c.oneToOne) {
            EXPECT_EQ(q.dstW, q.srcW);
            EXPECT_EQ(q.dstH, q.srcH);
            EXPECT_EQ(q.dstX, std::round(q.dstX)) << "on a whole pixel";
        }
        o.destroy();
        rt.frame();
    }
}

// Two parts of one picture, each shown by a box of its own, are copied 1:1 from the picture drawn
// for the whole, and meet without a gap or an overlap.
TEST_F(RuntimeTest, APartOfAPictureIsCopiedFromThePictureDrawnForTheWhole) {
    rt.atlas().add("b", {1, 75, 75, 100, 100, {0, 0, 0, 0}, false, {}});  // 100 units at 0.75 px a unit
    rt.atlas().add("b", {2, 30, 30, 100, 100, {0, 0, 0, 0}, false, {}});
    struct Part {
        float bottom, top;  // of the picture
    } parts[] = {{0.6f, 1}, {0, 0.6f}};
    float nextRow = 0;
    for (const Part& part : parts) {
        Object& o = rt.createRoot("o");
        auto& sprite = o.add<eng::Sprite>("b");
        sprite.width = 100;
        sprite.height = 100 * (part.top - part.bottom);
        sprite.crop[1] = part.bottom;
        sprite.crop[3] = part.top;
        const auto list = rt.buildDrawList();
        ASSERT_EQ(list.items.size(), 1u);
        const eng::DrawQuad& q = list.items[0].quad;
        EXPECT_EQ(q.texture, 1) << "the picture drawn for 100 units, not the one nearest the part's size";
        EXPECT_EQ(q.srcY, nextRow);
        EXPECT_EQ(q.srcW, 75);
        EXPECT_EQ(q.dstW, q.srcW);
        EXPECT_EQ(q.dstH, q.srcH);
        nextRow = q.srcY + q.srcH;
        o.destroy();
        rt.frame();
    }
    EXPECT_EQ(nextRow, 75) << "the two parts cover the picture";
}

// A mirrored picture's texture is its left half: the sprite is drawn as that half and, right of the
// middle column, the same columns read right to left, meeting without a gap or an overlap.
TEST_F(RuntimeTest, AMirroredPictureIsDrawnAsItsHalfAndItsMirrorImage) {
    eng::AtlasSprite half{5, 75, 75, 100, 100, {0, 0, 0, 0}, false, {}};  // 100 units at 0.75 px a unit
    half.mirrored = true;                                                 // a texture 38 columns wide
    rt.atlas().add("m", half);
    struct Case {
        const char* what;
        float w, cropLeft, cropRight;
        float leftSrcX, leftSrcW, rightSrcX, rightSrcW;  // -1: no such part
    } cases[] = {
        {"whole, 1:1", 100, 0, 1, 0, 38, 0, 37},
        {"stretched", 160, 0, 1, 0, 38, 0, 37},
        {"its left part", 40, 0, 0.4f, 0, 30, -1, -1},
        {"its right part", 40, 0.6f, 1, -1, -1, 0, 30},
        {"across the middle", 20, 0.4f, 0.6f, 30, 8, 30, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Object& o = rt.createRoot("o");
        auto& sprite = o.add<eng::Sprite>("m");
        sprite.width = c.w;
        sprite.height = 100;
        sprite.crop[0] = c.cropLeft;
        sprite.crop[2] = c.cropRight;
        const auto list = rt.buildDrawList();
        const std::size_t parts = (c.leftSrcW > 0) + (c.rightSrcW > 0);
        ASSERT_EQ(list.items.size(), parts);
        float dstEnd = list.items[0].quad.dstX, dstW = 0;
        for (const eng::DrawItem& item : list.items) {
            const eng::DrawQuad& q = item.quad;
            EXPECT_EQ(q.texture, 5);
            EXPECT_FLOAT_EQ(q.dstX, dstEnd) << "the parts meet";
            dstEnd = q.dstX + q.dstW;
            dstW += q.dstW;
            EXPECT_EQ(q.srcX, q.flipX ? c.rightSrcX : c.leftSrcX);
            EXPECT_EQ(q.srcW, q.flipX ? c.rightSrcW : c.leftSrcW);
            EXPECT_EQ(q.dstW / q.srcW, list.items[0].quad.dstW / list.items[0].quad.srcW) << "one scale";
        }
        EXPECT_TRUE(list.items.back().quad.flipX || c.rightSrcW < 0) << "the right part is mirrored";
        EXPECT_FLOAT_EQ(dstW, c.w * 0.75f);
        o.destroy();
        rt.frame();
    }
}

// Pictures added before they are loaded are loaded when first drawn, whichever size is drawn.
TEST_F(RuntimeTest, APendingPictureIsLoadedTheFirstTimeItIsDrawn) {
    eng::AtlasSprite pending{-1, 75, 75, 100, 100, {0, 0, 0, 0}, false, {}};
    pending.pending = 0;
    rt.atlas().add("b", pending);
    pending.pixelWidth = pending.pixelHeight = 30;
    pending.pending = 1;
    rt.atlas().add("b", pending);
    std::vector<int> asked;
    rt.atlas().setLoader([&](eng::AtlasSprite& s) {
        asked.push_back(s.pending);
        s.texture = 10 + s.pending;
    });
    Object& o = rt.createRoot("o");
    auto& sprite = o.add<eng::Sprite>("b");
    for (const float size : {60.0f, 100.0f, 40.0f, 40.0f}) {  // 60: no picture for 45 px, stretched
        sprite.width = sprite.height = size;
        const auto list = rt.buildDrawList();
        ASSERT_EQ(list.items.size(), 1u);
        EXPECT_EQ(list.items[0].quad.texture, size > 50 ? 10 : 11) << size;
    }
    EXPECT_EQ(asked, (std::vector<int>{0, 1})) << "each loaded once";
}

TEST_F(RuntimeTest, AFrameThatWouldShowTheSameIsNotDrawnAgain) {
    eng::Sprite* sprite = nullptr;
    eng::Label* text = nullptr;
    rt.registerScreen("A", [&](Runtime& r) {
        Object& o = r.createRoot("o");
        sprite = &o.add<eng::Sprite>("p");
        text = &o.addChild("t").add<eng::Label>();
        text->text = "1";
    });
    rt.atlas().add("p", {7, 10, 10, 10, 10, {0, 0, 0, 0}, false, {}});
    rt.loadScreen("A");
    rt.frame();
    rt.frame();
    rt.frame();
    EXPECT_EQ(platform.presents, 1);
    EXPECT_EQ(platform.skips, 2);
    // Anything that changes the picture draws it: a move, a fade, a new text.
    sprite->object().position.x += 1;
    rt.frame();
    sprite->alpha = 0.5f;
    rt.frame();
    text->text = "2";
    rt.frame();
    EXPECT_EQ(platform.presents, 4);
    // A lost picture (an uncovered window) is drawn again unchanged.
    platform.lost = true;
    rt.frame();
    rt.frame();
    EXPECT_EQ(platform.presents, 5);
    EXPECT_EQ(rt.drawnFrames(), 5);
}

TEST_F(RuntimeTest, WhatLiesWhollyOffScreenIsLeftOut) {
    // The 540 x 960 screen shows 720 x 1280 units around the centre.
    struct Case {
        float y;
        bool bounds;
        size_t drawn;  // the sprite and its child, both at the same place
        const char* what;
    };
    const Case cases[] = {
        {0, true, 2, "on screen: both"},
        {690, true, 2, "half over the top edge: still both"},
        {760, true, 0, "above the screen, bounding its child: nothing, and the child is not visited"},
        {760, false, 1, "above the screen, not bounding: the child says for itself"},
        {-760, true, 0, "below the screen: nothing"},
    };
    rt.atlas().add("p", {7, 10, 10, 100, 100, {0, 0, 0, 0}, false, {}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt.registerScreen(c.what, [c](Runtime& r) {
            Object& button = r.createRoot("button");
            button.position = {0, c.y, 0};
            auto& img = button.add<eng::Sprite>("p");
            img.boundsChildren = c.bounds;
            // Bounding or not, a child reaching back onto the screen is drawn when it is visited.
            Object& child = button.addChild("child");
            child.position = {0, c.y > 0 ? -c.y : 0, 0};
            child.add<eng::Sprite>("p");
        });
        rt.loadScreen(c.what);
        rt.frame();
        EXPECT_EQ(rt.buildDrawList().items.size(), c.drawn);
        rt.setCulling(false);
        EXPECT_EQ(rt.buildDrawList().items.size(), 2u) << "culling off draws everything";
        rt.setCulling(true);
    }
}

}  // namespace

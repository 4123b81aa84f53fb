/*
 * Tests the headless platform by drawing small frames and reading the pixels back. The helpers
 * build plain pictures, quads and labels; the fixture opens a new platform for each test, and
 * draw() presents a list of items and returns the frame. Some tests compare single pixels with
 * colours worked out by hand. Others draw the same list in two ways, such as whole and split,
 * stretched by SDL and by the renderer, or prepared and unprepared, and want equal bytes. Calling
 * open() again within a test starts from nothing, with new textures, label cache and render count.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>

#include "SDL_image.h"
#include "platform/headless/HeadlessPlatform.h"

namespace {

// Signed ints rather than bytes, so that a difference between two channels can be negative instead
// of wrapping.
struct Pixel {
    int r, g, b, a;
};

// Four bytes a pixel, row after row: in a frame 64 wide, (10, 20) starts at byte (20 * 64 + 10) *
// 4 = 5160. The point has to lie inside the picture, as nothing is checked here.
Pixel pixelAt(const eng::Image& image, int x, int y) {
    const uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Alpha is not compared. The tolerance takes up the rounding of blending; a tolerance of 0 asks
// for the exact colour.
void expectNear(Pixel got, Pixel want, int tolerance = 2) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
}

eng::Image solid(int w, int h, Pixel p) {
    eng::Image image{w, h, {}};
    for (int i = 0; i < w * h; ++i)
        image.rgba.insert(image.rgba.end(), {uint8_t(p.r), uint8_t(p.g), uint8_t(p.b), uint8_t(p.a)});
    return image;
}

// A source rectangle of zeros draws the whole texture. Tests that want a part of it set srcW and
// srcH, and srcX and srcY where the part does not start at 0.
eng::DrawItem quad(int texture, float x, float y, float w, float h, eng::Color tint = eng::Color::white()) {
    eng::DrawItem item;
    item.quad = {texture, 0, 0, 0, 0, x, y, w, h, tint};
    return item;
}

// The pivot is the point of the text, as a fraction of its size, that lies on (x, y): with 0, 0
// the text is to the right of and below the anchor, with 0.5, 0.5 it is centred on it.
eng::DrawItem label(const std::string& text, float x, float y, float pivotX, float pivotY, float size = 40) {
    eng::DrawItem item;
    item.isText = true;
    item.text.text = text;
    item.text.sizePx = size;
    item.text.x = x;
    item.text.y = y;
    item.text.pivotX = pivotX;
    item.text.pivotY = pivotY;
    return item;
}

const eng::Color kBlue = eng::Color::rgb(0x0000ff);
const eng::Color kBlack = eng::Color::rgb(0x000000);

class HeadlessPlatformTest : public ::testing::Test {
protected:
    // Replaces the platform as a whole. The old one is destroyed by the assignment, before open()
    // is called on the new one, and texture ids taken from it must not be used any more.
    void open(int w, int h) {
        plat::PlatformOptions options;
        options.width = w;
        options.height = h;
        options.assetsDir = OCTO_ASSETS_DIR;
        platform = std::make_unique<plat::HeadlessPlatform>();
        ASSERT_TRUE(platform->open(options));
    }
    void SetUp() override { open(64, 96); }

    // Presents one frame for each call, which matters to the tests that count label renders or
    // look at what is kept between frames. Blue has no red or green in it, so red and green quads
    // stand out from it.
    eng::Image draw(const std::vector<eng::DrawItem>& items, eng::Color clear = kBlue) {
        platform->present(eng::DrawList{clear, items});
        return platform->framebuffer();
    }

    // Counts the pixels that differ from the background in each quarter around (cx, cy):
    // [0] left-top, [1] right-top, [2] left-bottom, [3] right-bottom.
    static std::array<int, 4> inkAround(const eng::Image& image, int cx, int cy) {
        std::array<int, 4> ink{};
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                // Ink is a pixel with at least half of full red, so this suits light text on a
                // dark ground. The row and the column through the centre belong to no quarter.
                if (x == cx || y == cy || pixelAt(image, x, y).r < 128) continue;
                // Right adds 1 and below adds 2: around (100, 100) the pixel (120, 130) is counted
                // in quarter 3.
                ++ink[(x > cx ? 1 : 0) + (y > cy ? 2 : 0)];
            }
        }
        return ink;
    }

    std::unique_ptr<plat::HeadlessPlatform> platform;
};

TEST_F(HeadlessPlatformTest, QuadCoversExactlyItsDestinationPixels) {
    const int red = platform->createTexture(solid(4, 4, {255, 0, 0, 255}));
    const eng::Image frame = draw({quad(red, 10, 20, 16, 8)});
    EXPECT_EQ(frame.width, 64);
    EXPECT_EQ(frame.height, 96);
    // A quad at 10, 20 of 16 x 8 covers columns 10 to 25 and rows 20 to 27. Its four corners are
    // looked at here and their neighbours just outside below, so an edge off by one pixel shows.
    for (auto [x, y] : {std::pair{10, 20}, {25, 20}, {10, 27}, {25, 27}, {17, 23}}) {
        SCOPED_TRACE(testing::Message() << "inside " << x << "," << y);
        expectNear(pixelAt(frame, x, y), {255, 0, 0, 255});
    }
    for (auto [x, y] : {std::pair{9, 20}, {26, 20}, {10, 19}, {10, 28}, {0, 0}}) {
        SCOPED_TRACE(testing::Message() << "outside " << x << "," << y);
        expectNear(pixelAt(frame, x, y), {0, 0, 255, 255});
    }
}

TEST_F(HeadlessPlatformTest, TintAndAlphaCombineWithStraightAlphaBlending) {
    struct Case {
        const char* what;
        Pixel texel;
        eng::Color tint;
        Pixel want;  // over blue
    };
    // The wanted colours are the source times its alpha plus blue times the rest. With both alphas
    // at half, about a quarter is left: red 255 / 4 = 64 and blue 255 - 64 = 191. The texel's
    // colour is not multiplied by its alpha beforehand, or half-transparent red would give 64
    // instead of 128.
    const Case cases[] = {
        {"opaque tint multiplies", {255, 255, 255, 255}, {1, 0.5f, 0, 1}, {255, 128, 0, 255}},
        {"tint alpha blends", {255, 0, 0, 255}, {1, 1, 1, 0.5f}, {128, 0, 127, 255}},
        {"texture alpha blends", {255, 0, 0, 128}, {1, 1, 1, 1}, {128, 0, 127, 255}},
        {"both alphas multiply", {255, 0, 0, 128}, {1, 1, 1, 0.5f}, {64, 0, 191, 255}},
        {"zero alpha draws nothing", {255, 0, 0, 255}, {1, 1, 1, 0}, {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int texture = platform->createTexture(solid(2, 2, c.texel));
        // The quad fills the frame with one colour, so the pixel in the middle is far from any
        // edge.
        expectNear(pixelAt(draw({quad(texture, 0, 0, 64, 96, c.tint)}), 32, 48), c.want, 3);
        platform->destroyTexture(texture);
    }
}

TEST_F(HeadlessPlatformTest, SourceRectanglePicksPartOfTheTexture) {
    eng::Image atlas = solid(2, 1, {255, 0, 0, 255});
    // Bytes 4 to 7 are the second texel; its blue stays 0 and its alpha 255.
    atlas.rgba[4] = 0;  // second texel green
    atlas.rgba[5] = 255;
    const int texture = platform->createTexture(atlas);
    eng::DrawItem item = quad(texture, 0, 0, 64, 96);
    item.quad.srcX = 1;
    item.quad.srcW = 1;
    item.quad.srcH = 1;
    expectNear(pixelAt(draw({item}), 32, 48), {0, 255, 0, 255});
}

TEST_F(HeadlessPlatformTest, AFlippedQuadReadsItsSourceRightToLeft) {
    eng::Image atlas = solid(2, 1, {255, 0, 0, 255});
    atlas.rgba[4] = 0;  // red, green
    atlas.rgba[5] = 255;
    const int texture = platform->createTexture(atlas);
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "flipped" : "as it is");
        eng::DrawItem item = quad(texture, 0, 0, 64, 96);
        item.quad.srcW = 2;
        item.quad.srcH = 1;
        item.quad.flipX = flip;
        const eng::Image frame = draw({item});
        // Each texel is stretched over 32 columns, so column 4 lies well inside the first and
        // column 60 well inside the second. Flipping must swap the two.
        expectNear(pixelAt(frame, 4, 48), flip ? Pixel{0, 255, 0, 255} : Pixel{255, 0, 0, 255});
        expectNear(pixelAt(frame, 60, 48), flip ? Pixel{255, 0, 0, 255} : Pixel{0, 255, 0, 255});
    }
}

TEST_F(HeadlessPlatformTest, APictureLargerThanTheRenderersLimitIsDrawnInPiecesAsIfWhole) {
    // Every pixel its own colour, so that a piece misplaced or read from the wrong side shows.
    eng::Image picture{50, 30, {}};
    // The factors keep each channel within a byte: at most 49 * 5 = 245 and 29 * 8 = 232. A larger
    // picture would need smaller ones, or the colours would repeat.
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.rgba.insert(picture.rgba.end(),
                                {uint8_t(x * 5), uint8_t(y * 8), uint8_t(200 - x - y), 255});
    auto items = [](int texture) {
        std::vector<eng::DrawItem> list = {quad(texture, 3, 2, 50, 30), quad(texture, 3, 34, 50, 30)};
        list[1].quad.flipX = true;
        // A part across the pieces' seams, moved to whole pixels as any quad is.
        eng::DrawItem part = quad(texture, 10.6f, 66.2f, 30, 20);
        // Columns 12 to 41 and rows 9 to 28 of the picture, which take in multiples of 16 in both
        // directions and so more than one piece.
        part.quad.srcX = 12;
        part.quad.srcY = 9;
        part.quad.srcW = 30;
        part.quad.srcH = 20;
        list.push_back(part);
        return list;
    };
    const eng::Image whole = draw(items(platform->createTexture(picture)));
    // Set between the two createTexture calls: the first picture is made whole, the second under
    // the limit. At 50 x 30 it needs at least four pieces across and two down.
    platform->drawer().limitTextureSize(16);
    const eng::Image pieces = draw(items(platform->createTexture(picture)));
    EXPECT_EQ(pieces.rgba, whole.rgba);
    // Equal frames could both be wrong in the same way, so one pixel is also compared with the
    // picture itself. The flipped copy covers columns 3 to 52, and its last column shows the
    // picture's column 0.
    expectNear(pixelAt(pieces, 3 + 49, 34), pixelAt(picture, 0, 0));  // the flipped copy's right end
}

TEST_F(HeadlessPlatformTest, AScaledCopyDrawsWhatSdlsOwnStretchingDraws) {
    eng::Image picture{20, 16, {}};
    // Alpha runs from 60 to 231 across the picture, so the copies are blended and an error in
    // stretched alpha shows as well as one in colour.
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.rgba.insert(picture.rgba.end(), {uint8_t(x * 12), uint8_t(y * 15),
                                                     uint8_t(90 + x * y % 100), uint8_t(60 + x * 9)});
    const int texture = platform->createTexture(picture);
    // One copy enlarged from 20 x 16 to 45 x 37, one that shrinks a 14 x 12 part to 11 x 7, and
    // one tinted and half-transparent that runs over the right and bottom edges: 40 + 45 is more
    // than 64 and 70 + 37 more than 96.
    std::vector<eng::DrawItem> items = {
        quad(texture, 2, 3, 45, 37), quad(texture, 30, 50, 11, 7),
        quad(texture, 40, 70, 45, 37, {1, 0.5f, 0.8f, 0.6f})};  // off the edge
    items[1].quad.srcX = 3;
    items[1].quad.srcY = 2;
    items[1].quad.srcW = 14;
    items[1].quad.srcH = 12;
    const eng::DrawList frame{kBlack, items};
    // SDL's software renderer given the scaled copies as they are.
    std::vector<plat::RawQuad> raw;
    // The reference frame: resolve() turns the items into plain quads, and these go straight to
    // SDL without passing through present(). It has to be read back before draw() puts its own
    // frame in the framebuffer.
    platform->drawer().resolve(frame, raw);
    plat::SdlRenderer::submit(platform->drawer().sdl(), frame.clear, raw);
    SDL_RenderPresent(platform->drawer().sdl());
    const eng::Image sdl = platform->framebuffer();
    EXPECT_EQ(draw(items, kBlack).rgba, sdl.rgba) << "stretched for the frame";
    EXPECT_EQ(draw(items, kBlack).rgba, sdl.rgba) << "the kept stretching drawn again";

    // A picture made after another is gone may be given its address: it is not drawn as the old one.
    platform->destroyTexture(texture);
    // Same size and same place as the first item before, so a stretched copy still kept for the
    // old texture would fit this one and show the wrong picture.
    const int red = platform->createTexture(solid(20, 16, {255, 0, 0, 255}));
    expectNear(pixelAt(draw({quad(red, 2, 3, 45, 37)}, kBlack), 20, 20), {255, 0, 0, 255});
}

TEST_F(HeadlessPlatformTest, AnOpaqueCopyRepeatedOverItselfDrawsTheFrameAsGiven) {
    // A picture the screen's size, every pixel its own colour, then its top part copied again: over
    // nothing (a repeat the renderer may leave out), over a piece drawn in between, and moved.
    eng::Image picture{64, 96, {}};
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.rgba.insert(picture.rgba.end(),
                                {uint8_t(x * 4), uint8_t(y * 2), uint8_t(255 - x - y), 255});
    picture.opaque = true;  // copied without blending
    const int whole = platform->createTexture(picture);
    const int red = platform->createTexture(solid(8, 8, {255, 0, 0, 255}));
    // The picture's top 30 rows, drawn at their own height and shifted down by y.
    auto top = [&](float y) {
        eng::DrawItem part = quad(whole, 0, y, 64, 30);
        part.quad.srcW = 64;
        part.quad.srcH = 30;
        return part;
    };
    struct Case {
        const char* what;
        float redY, topY;
        Pixel at12x12;
    };
    // The red piece covers columns 10 to 17 and eight rows from redY. At 10 it hides (12, 12)
    // until the top part is copied over it, so leaving out that copy would leave red there. Moved
    // down by 4, the copy shows the picture's row 8 in the frame's row 12.
    const Case cases[] = {
        {"over itself", 60, 0, pixelAt(picture, 12, 12)},
        {"over a piece drawn in between", 10, 0, pixelAt(picture, 12, 12)},
        {"moved down", 60, 4, pixelAt(picture, 12, 8)},
    };
    for (const Case& c : cases) {
        const eng::DrawList frame{kBlack,
                                  {quad(whole, 0, 0, 64, 96), quad(red, 10, c.redY, 8, 8), top(c.topY)}};
        // SDL given every copy as it is.
        std::vector<plat::RawQuad> raw;
        platform->drawer().resolve(frame, raw);
        plat::SdlRenderer::submit(platform->drawer().sdl(), frame.clear, raw);
        SDL_RenderPresent(platform->drawer().sdl());
        const eng::Image given = platform->framebuffer();
        const eng::Image drawn = draw(frame.items, kBlack);
        EXPECT_EQ(drawn.rgba, given.rgba) << c.what;
        expectNear(pixelAt(drawn, 12, 12), c.at12x12, 0);
        // Two rows into the red piece: at 60 it lies below the copied strip and stays red, at 10
        // it is covered, and the pixel looked at is (12, 12) again.
        expectNear(pixelAt(drawn, 12, c.redY + 2), c.redY > 40 ? Pixel{255, 0, 0, 255} : c.at12x12, 0);
    }
}

TEST_F(HeadlessPlatformTest, TextureIdsAreReusedSafelyAfterDestroy) {
    // Captured so that the expected error message can be checked and does not clutter the test's
    // output.
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform->createTexture(eng::Image{}), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot create a texture"), std::string::npos);
    const int old = platform->createTexture(solid(1, 1, {255, 0, 0, 255}));
    ASSERT_GE(old, 0);
    platform->destroyTexture(old);
    const int fresh = platform->createTexture(solid(1, 1, {0, 255, 0, 255}));
    ASSERT_GE(fresh, 0);
    // The new texture may take the old one's place, but it must get another number; otherwise an
    // id kept too long would draw someone else's picture.
    EXPECT_NE(fresh, old);

    // The stale id reaches nothing, and destroying it again leaves the new texture alone.
    expectNear(pixelAt(draw({quad(old, 0, 0, 64, 96)}), 32, 48), {0, 0, 255, 255});
    platform->destroyTexture(old);
    expectNear(pixelAt(draw({quad(fresh, 0, 0, 64, 96)}), 32, 48), {0, 255, 0, 255});
}

TEST_F(HeadlessPlatformTest, TextIsPlacedByItsPivotAroundTheAnchor) {
    open(200, 200);
    struct Case {
        float pivotX, pivotY;
        std::array<bool, 4> inked;  // left-top, right-top, left-bottom, right-bottom
    };
    const Case cases[] = {
        {0, 0, {false, false, false, true}},
        {1, 1, {true, false, false, false}},
        {1, 0, {false, false, true, false}},
        {0.5f, 0.5f, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pivot " << c.pivotX << "," << c.pivotY);
        // The anchor is the middle of the frame, so each quarter has the same room. More than 20
        // pixels are asked for, as a glyph's soft edge may put a few into a neighbouring quarter.
        const auto ink = inkAround(draw({label("808", 100, 100, c.pivotX, c.pivotY)}, kBlack), 100, 100);
        for (int q = 0; q < 4; ++q) EXPECT_EQ(ink[size_t(q)] > 20, c.inked[size_t(q)]) << "quarter " << q;
    }
}

TEST_F(HeadlessPlatformTest, OutlineIsDrawnBehindTheFill) {
    open(200, 200);
    // Runs of background (.), outline (O) and fill (F) along the middle row of a big "I".
    auto runs = [&](float outlinePx) {
        // Large enough that row 100 passes through the letter's stem, which gives one run of fill
        // where smaller or other text would give several.
        eng::DrawItem text = label("I", 100, 100, 0.5f, 0.5f, 120);
        text.text.color = eng::Color::rgb(0xff0000);
        text.text.outlinePx = outlinePx;
        text.text.outlineColor = eng::Color::rgb(0x00ff00);
        const eng::Image frame = draw({text}, kBlack);
        std::vector<std::pair<char, int>> out;
        for (int x = 0; x < frame.width; ++x) {
            const Pixel p = pixelAt(frame, x, 100);
            // Fill is red and outline green, so a pixel can be told by its two channels. A mixed
            // one, such as (128, 0, 0), belongs to none of the kinds and is skipped; it does not
            // break the run it lies in.
            const char kind = p.r > 200 && p.g < 60   ? 'F'
                              : p.g > 200 && p.r < 60 ? 'O'
                              : p.r + p.g < 30        ? '.'
                                                      : 0;
            if (!kind) continue;  // antialiased edge
            // A new run starts where the kind changes. Plain text gives ground, fill and ground
            // again, three runs; an outline adds one on either side of the fill, five.
            if (out.empty() || out.back().first != kind) out.push_back({kind, 0});
            ++out.back().second;
        }
        return out;
    };
    const auto plain = runs(0);
    ASSERT_EQ(plain.size(), 3u);
    const auto outlined = runs(4);
    ASSERT_EQ(outlined.size(), 5u);
    EXPECT_EQ(std::string({outlined[0].first, outlined[1].first, outlined[2].first, outlined[3].first,
                           outlined[4].first}),
              ".OFO.");
    // The fill keeps its whole stem: the outline only shows around it.
    EXPECT_NEAR(outlined[2].second, plain[1].second, 2);
    EXPECT_NEAR(outlined[1].second, 4, 2);
}

TEST_F(HeadlessPlatformTest, TextIsRenderedOnceAndKeptWhileTheCacheHasRoom) {
    eng::DrawItem text = label("12", 32, 48, 0.5f, 0.5f);
    draw({text});
    draw({text});
    // The cached texture does not depend on the colour's alpha, so a fade costs no new render.
    text.text.color.a = 0.4f;  // a label fading as a whole keeps its texture
    draw({text});
    EXPECT_EQ(platform->textRenders(), 1);

    // Out of view for a while, as a stage number scrolled away and back: still not drawn again.
    for (int i = 0; i < 5 * 60; ++i) draw({});
    draw({text});
    EXPECT_EQ(platform->textRenders(), 1);
    // Another text is another entry in the cache, which also shows that the count does move when
    // something is rendered.
    text.text.text = "13";
    draw({text});
    EXPECT_EQ(platform->textRenders(), 2);
}

// Before a first frame its labels are rendered in turns, the fonts opened in one of their own, each
// turn rendering one at least; the frame then draws them as they were rendered, rendering none again.
TEST_F(HeadlessPlatformTest, LabelsPreparedInTurnsAreDrawnAsTheyWereRendered) {
    eng::DrawItem hidden = label("hidden", 32, 20, 0.5f, 0.5f);
    // Fully transparent, so there is nothing to render and no turn is spent on it.
    hidden.text.color.a = 0;
    const std::vector<eng::DrawItem> items = {label("12", 20, 30, 0.5f, 0.5f), hidden,
                                              label("AB", 40, 60, 0.5f, 0.5f, 20),
                                              label("7", 32, 80, 0.5f, 0.5f)};
    const eng::DrawList frame{kBlue, items};
    plat::SdlRenderer& renderer = platform->drawer();
    std::vector<int> renders;
    bool ready = false;
    // With no time allowed, each call does the smallest step it can. The first opens the fonts,
    // the next three render a label each, and the last of them reports that everything is ready.
    // The limit of ten turns ends the loop if that never happens.
    for (int turn = 0; turn < 10 && !ready; ++turn) {
        ready = renderer.prepare(frame, 0);
        renders.push_back(platform->textRenders());
    }
    EXPECT_EQ(renders, (std::vector<int>{0, 1, 2, 3}))
        << "the fonts, then a label a turn; none for the hidden one";
    EXPECT_TRUE(renderer.prepare(frame, 0));
    const eng::Image inTurns = draw(items);
    EXPECT_EQ(platform->textRenders(), 3);

    // A new platform has an empty cache, so preparation starts with the fonts again. They take a
    // turn of their own even when there is time left, hence false and then true.
    open(64, 96);
    EXPECT_FALSE(platform->drawer().prepare(frame, 1)) << "the fonts";
    EXPECT_TRUE(platform->drawer().prepare(frame, 1)) << "then every label, given the time";
    const eng::Image atOnce = draw(items);
    open(64, 96);
    // The reference: the labels are rendered while the frame is drawn, without any preparation.
    // Both prepared frames have to equal it byte for byte.
    const eng::Image unprepared = draw(items);
    EXPECT_TRUE(inTurns.rgba == unprepared.rgba);
    EXPECT_TRUE(atOnce.rgba == unprepared.rgba);
}

// SDL_ttf keeps the glyphs it drew while a font's size and outline stay as they are: a label comes
// out the same after any other labels as it does alone.
TEST_F(HeadlessPlatformTest, ALabelLooksTheSameWhateverWasRenderedBeforeIt) {
    auto make = [](const std::string& text, float size, float outlinePx, int font) {
        eng::DrawItem item = label(text, 32, 48, 0.5f, 0.5f, size);
        item.text.font = eng::Font(font);
        item.text.color = eng::Color::rgb(0xffd040);
        item.text.outlinePx = outlinePx;
        item.text.outlineColor = eng::Color::rgb(0x301060);
        return item;
    };
    // Sizes, outlines and fonts change from one to the next, and come back.
    const std::vector<eng::DrawItem> labels = {
        make("12", 30, 0, 0), make("21", 30, 0, 0), make("1", 34, 3, 0),  make("13", 30, 0, 0),
        make("AB", 18, 0, 1), make("31", 30, 2, 0), make("BA", 18, 0, 1), make("12", 34, 3, 0),
    };
    std::vector<eng::Image> inTurn;
    for (const eng::DrawItem& item : labels) inTurn.push_back(draw({item}, kBlack));
    // One render for each label shows that each picture below was really made after the ones
    // before it.
    EXPECT_EQ(platform->textRenders(), int(labels.size()));
    for (size_t i = 0; i < labels.size(); ++i) {
        // Opened again for each label, so that it is the first thing its platform renders.
        open(64, 96);
        EXPECT_TRUE(draw({labels[i]}, kBlack).rgba == inTurn[i].rgba)
            << labels[i].text.text << " (" << i << ")";
    }
}

// The labels of a run's first second are kept in the cache folder; the next start shows them from
// there, pixel for pixel, without rendering, and renders again only what it cannot believe.
TEST_F(HeadlessPlatformTest, TheFirstLabelsAreReadBackByTheNextStart) {
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "octo-labels";
    // A store left by an earlier run would be read by the first start, and its two renders would
    // not happen.
    std::filesystem::remove_all(dir);
    eng::DrawItem outlined = label("LEVEL 12", 32, 30, 0.5f, 0.5f, 20);
    outlined.text.outlinePx = 2;
    const std::vector<eng::DrawItem> labels = {label("12", 32, 70, 0.5f, 0.5f), outlined};
    // Stands in for open(), which sets no cache folder. The platform of the previous start is
    // destroyed before the new one opens the folder.
    auto start = [&] {
        plat::PlatformOptions options;
        options.width = 64;
        options.height = 96;
        options.assetsDir = OCTO_ASSETS_DIR;
        options.cacheDir = dir.string();
        platform = std::make_unique<plat::HeadlessPlatform>();
        EXPECT_TRUE(platform->open(options));
        const eng::Image first = draw(labels);
        // At 60 frames a second, 70 frames go past the first second, after which the labels are
        // expected in the store. skipPresent() moves on without drawing anything.
        for (int i = 0; i < 70; ++i) platform->skipPresent();  // past the first second
        return first;
    };
    const eng::Image rendered = start();
    EXPECT_EQ(platform->textRenders(), 2);
    std::filesystem::path store;
    // The folder is expected to hold a single file, so the last entry seen is the store. Its name
    // is matched by its beginning only.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) store = entry.path();
    ASSERT_EQ(store.filename().string().rfind("labels-", 0), 0u);

    EXPECT_EQ(start().rgba, rendered.rgba);
    EXPECT_EQ(platform->textRenders(), 0) << "both read back";

    // A damaged picture is rendered again (the last byte is the outlined label's); a damaged index
    // is no store at all.
    platform.reset();
    {
        // Opened for reading and writing, which keeps the contents; opening for writing alone
        // would empty the file. One byte is replaced, and the block closes the file before the
        // next start reads it.
        std::fstream f(store, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(-1, std::ios::end);
        f.put('\x5a');
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(start().rgba, rendered.rgba);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is damaged"), std::string::npos);
    // One render, not two: the damage costs the label it hit, while the other is still read back.
    EXPECT_EQ(platform->textRenders(), 1);
    platform.reset();
    // Cut down to 40 bytes, the store has lost its index and can no longer be used for either
    // label, so both are rendered again. The frame must look the same as before in each of these
    // cases.
    std::filesystem::resize_file(store, 40);
    EXPECT_EQ(start().rgba, rendered.rgba);
    EXPECT_EQ(platform->textRenders(), 2);
    std::filesystem::remove_all(dir);
}

TEST_F(HeadlessPlatformTest, ScreenshotWritesAPngOfTheFrame) {
    const int red = platform->createTexture(solid(1, 1, {255, 0, 0, 255}));
    draw({quad(red, 0, 0, 32, 96)});
    const std::string path = testing::TempDir() + "octogrid-headless/shots/frame.png";
    // Removed beforehand, so that screenshot() has to make both folders of the path itself and no
    // older picture can be mistaken for the new one.
    std::filesystem::remove_all(testing::TempDir() + "octogrid-headless");
    ASSERT_TRUE(platform->screenshot(path));

    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // A PNG may load in another layout. RGBA32 puts the bytes in the order red, green, blue, alpha
    // on any machine, so they can be indexed below.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    EXPECT_EQ(rgba->w, 64);
    EXPECT_EQ(rgba->h, 96);
    // Steps by pitch, the true length of a row in bytes, which may be more than four times the
    // width. Column 0 is in the red half, column 60 in the blue ground the quad leaves open.
    const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + 48 * rgba->pitch;
    EXPECT_EQ((std::array<int, 4>{row[0], row[1], row[2], row[3]}), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ((std::array<int, 4>{row[60 * 4], row[60 * 4 + 1], row[60 * 4 + 2], row[60 * 4 + 3]}),
              (std::array<int, 4>{0, 0, 255, 255}));
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
    std::filesystem::remove_all(testing::TempDir() + "octogrid-headless");
}

TEST_F(HeadlessPlatformTest, PlayedSoundsComeBackInOrderOnceAndTimeStepsAreFixed) {
    const int drop = platform->loadSound({"snd_drop", 44100, {1, 2, 3}});
    const int clear = platform->loadSound({"snd_clear", 44100, {1, 2, 3}});
    platform->playSound(drop, 1);
    platform->playSound(clear, 0.3f);
    platform->playSound(drop, 0.5f);
    // A sound id of -1 is ignored and leaves no entry in the list.
    platform->playSound(-1, 1);
    // The list has one name for each sound played, in order and with repeats, whatever the volume.
    // Taking it empties it, so the next call returns nothing.
    EXPECT_EQ(platform->takePlayedSounds(), (std::vector<std::string>{"snd_drop", "snd_clear", "snd_drop"}));
    EXPECT_TRUE(platform->takePlayedSounds().empty());

    // Asked twice in a row, with hardly any real time in between: the step is 1/60 of a second and
    // not measured, which keeps headless runs repeatable.
    EXPECT_DOUBLE_EQ(platform->frameDelta(), 1.0 / 60);
    EXPECT_DOUBLE_EQ(platform->frameDelta(), 1.0 / 60);
}

}  // namespace

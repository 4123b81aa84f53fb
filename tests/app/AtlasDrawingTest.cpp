#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AtlasDrawing.h"

namespace {

constexpr float kPpu = 0.75f;
const std::string kFonts = std::string(OCTO_ASSETS_DIR) + "/fonts";

// As a layout shows them: a sliced sprite drawn whole at a size, a part of one from a row down, and a
// picture bigger than a band's worth of rows.
art::Showing showing() {
    art::Showing s;
    s.scale = 0.8f;
    s.sizes = {{"board_frame", 704, 704, 0.8f, 0.8f}, {"panel", 600, 420, 1, 1, 150}, {"bg", 720, 1280, 0.8f, 1}};
    return s;
}

const std::vector<art::SpriteArt>& wholeAtlas() {
    static const std::vector<art::SpriteArt> whole = art::drawAtlas(kPpu, kFonts, showing());
    return whole;
}

void expectSame(const art::SpriteArt& got, std::size_t i) {
    const art::SpriteArt& want = wholeAtlas()[i];
    EXPECT_TRUE(got.name == want.name && got.image.width == want.image.width &&
                got.image.height == want.image.height && got.image.rgba == want.image.rgba &&
                got.flat == want.flat && got.image.opaque == want.image.opaque)
        << want.name;
}

// Without threads (a browser page), the pictures not shown yet are drawn a slice at a time, a big one
// over several slices (a band at least a call), each once; they come out as the whole atlas drawn at
// once does, also one asked for while it is half drawn.
TEST(AtlasDrawing, WithoutThreadsDrawsBandBySliceWhatTheWholeAtlasHolds) {
    const std::vector<art::SpriteArt>& whole = wholeAtlas();
    app::AtlasDrawing drawing(kPpu, kFonts, showing(), std::nullopt, false);
    ASSERT_EQ(drawing.plan().size(), whole.size());

    // One shown first, as a first frame asks for it.
    const std::size_t shown = whole.size() / 2;
    expectSame(drawing.picture(shown), shown);
    drawing.release(shown);
    EXPECT_TRUE(drawing.picture(shown).image.rgba.empty()) << "its pixels go once they are in a texture";

    std::vector<int> drawn(whole.size());
    std::size_t next = 0;  // slices take the pictures in the atlas's order
    int calls = 0, empty = 0;
    bool askedHalfDrawn = false;
    for (; !drawing.finished() && calls <= 100 * int(whole.size()); ++calls) {
        const std::vector<std::size_t> slice = drawing.drawBehind(0);
        EXPECT_LE(slice.size(), 1u) << "one band a call: call " << calls;
        for (std::size_t i : slice) {
            ++drawn[i];
            expectSame(drawing.picture(i), i);
            next = i + 1;
        }
        if (!slice.empty()) continue;
        ++empty;
        if (next == shown) ++next;
        // The picture under way, asked for between its bands: finished there, and not drawn again.
        if (!askedHalfDrawn && next < whole.size() && drawn[next] == 0) {
            askedHalfDrawn = true;
            expectSame(drawing.picture(next), next);
            drawn[next] = 1;
        }
    }
    EXPECT_TRUE(drawing.finished());
    EXPECT_TRUE(askedHalfDrawn);
    EXPECT_GT(empty, 10) << "the big pictures take several slices";
    for (std::size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(drawn[i], i == shown ? 0 : 1) << whole[i].name;
    EXPECT_FALSE(drawing.kept()) << "there is no cache folder to keep them in";
    EXPECT_TRUE(drawing.drawBehind(1).empty());
}

// What the first frame shows is drawn before the rest, and alone when only that is asked for.
TEST(AtlasDrawing, WithoutThreadsDrawsThePicturesPutFirstBeforeTheOthers) {
    app::AtlasDrawing drawing(kPpu, kFonts, showing(), std::nullopt, false);
    const std::size_t count = drawing.plan().size();
    const std::vector<std::size_t> first = {count - 1, 3, count / 2};
    drawing.putFirst(first);
    EXPECT_FALSE(drawing.firstDrawn());
    std::vector<std::size_t> order;
    for (int calls = 0; !drawing.firstDrawn() && calls < 1000; ++calls)
        for (std::size_t i : drawing.drawBehind(0, true)) order.push_back(i);
    EXPECT_EQ(order, first);
    EXPECT_TRUE(drawing.drawBehind(1, true).empty()) << "nothing else while only those are asked for";
    EXPECT_FALSE(drawing.finished());

    const std::vector<std::size_t> rest = drawing.drawBehind(1e9);
    EXPECT_EQ(rest.size(), count - first.size());
    EXPECT_EQ(rest.front(), 0u) << "then the others in the atlas's order";
    EXPECT_TRUE(drawing.finished());
    for (std::size_t i : first) expectSame(drawing.picture(i), i);
}

// With threads, a start draws before its first frame those put first as soon as they are named, while
// the frames' thread draws what it asks for or, while that is under way, another of those put first;
// the workers then take over, and the file is kept. Every picture comes out as the whole atlas drawn
// at once holds it.
TEST(AtlasDrawing, WithThreadsDrawsEarlyHandsOverToTheWorkersAndKeepsTheFile) {
    const std::vector<art::SpriteArt>& whole = wholeAtlas();
    const std::string dir = testing::TempDir() + "octogrid-early-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    const app::AtlasCache cache(dir, "early");
    app::AtlasDrawing drawing(kPpu, kFonts, showing(), cache, true);
    drawing.drawEarly();
    const std::vector<std::size_t> first = {whole.size() - 1, 3, whole.size() / 2, 0};
    drawing.putFirst(first);
    for (std::size_t i : first) expectSame(drawing.picture(i), i);
    drawing.drawBehind(0);
    drawing.finish();
    EXPECT_TRUE(drawing.finished());
    ASSERT_TRUE(drawing.kept());
    const auto index = cache.index();
    ASSERT_TRUE(index);
    ASSERT_EQ(index->size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        expectSame(drawing.picture(i), i);
        eng::Image read;
        EXPECT_TRUE(cache.load((*index)[i], read) && read.rgba == whole[i].image.rgba) << whole[i].name;
    }
    std::filesystem::remove_all(dir);
}

// A drawing stopped (begun for a window that opened at another size) ends without being waited for,
// whatever it is drawing, and is let go once its thread is.
TEST(AtlasDrawing, AnEarlyDrawingStoppedEndsAfterThePictureUnderWay) {
    auto drawing = std::make_unique<app::AtlasDrawing>(kPpu, kFonts, showing(), std::nullopt, true);
    drawing->drawEarly();
    drawing->stop();
    drawing.reset();
    SUCCEED();
}

}  // namespace

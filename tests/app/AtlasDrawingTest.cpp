#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AtlasDrawing.h"

namespace {

// Without threads (a browser page), the pictures not shown yet are drawn a slice at a time, at least
// one a call, each once; they come out as the whole atlas drawn at once does.
TEST(AtlasDrawing, WithoutThreadsDrawsSliceBySliceWhatTheWholeAtlasHolds) {
    constexpr float kPpu = 0.75f;
    const std::string fonts = std::string(OCTO_ASSETS_DIR) + "/fonts";
    const std::vector<art::SpriteArt> whole = art::drawAtlas(kPpu, fonts);
    app::AtlasDrawing drawing(kPpu, fonts, {}, std::nullopt, false);
    ASSERT_EQ(drawing.plan().size(), whole.size());
    auto same = [&](const art::SpriteArt& got, std::size_t i) {
        const art::SpriteArt& want = whole[i];
        EXPECT_TRUE(got.name == want.name && got.image.width == want.image.width &&
                    got.image.height == want.image.height && got.image.rgba == want.image.rgba &&
                    got.flat == want.flat && got.image.opaque == want.image.opaque)
            << want.name;
    };

    // One shown first, as a first frame asks for it.
    const std::size_t shown = whole.size() / 2;
    same(drawing.picture(shown), shown);
    drawing.release(shown);
    EXPECT_TRUE(drawing.picture(shown).image.rgba.empty()) << "its pixels go once they are in a texture";

    std::vector<int> drawn(whole.size());
    int calls = 0;
    for (; !drawing.finished() && calls <= int(whole.size()); ++calls) {
        const std::vector<std::size_t> slice = drawing.drawBehind(0);
        EXPECT_EQ(slice.size(), 1u) << "call " << calls;
        for (std::size_t i : slice) {
            ++drawn[i];
            same(drawing.picture(i), i);
        }
    }
    EXPECT_TRUE(drawing.finished());
    EXPECT_EQ(calls, int(whole.size()) - 1);
    for (std::size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(drawn[i], i == shown ? 0 : 1) << whole[i].name;
    EXPECT_FALSE(drawing.kept()) << "there is no cache folder to keep them in";
    EXPECT_TRUE(drawing.drawBehind(1).empty());
}

}  // namespace

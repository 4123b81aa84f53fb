#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <map>
#include <set>
#include <string>

#include "engine/CacheFile.h"
#include "game/art/Art.h"
#include "game/art/Canvas.h"
#include "game/art/FontFace.h"
#include "game/art/TextArt.h"

namespace {

const std::string kFonts = OCTO_ASSETS_DIR "/fonts";

// The names and natural sizes the layouts are built on. Text images have a fitted width: [w, wMax].
struct Expected {
    std::string name;
    // Sizes are in layout units, not pixels. A wMax of 0 means that the width must equal w.
    float w, h, wMax = 0;
    float border = 0;  // the same on every side when sliced
};

std::vector<Expected> expectedSprites() {
    std::vector<Expected> e;
    // Appends the number to the prefix as it is, without padding, so a leading zero belongs in the
    // prefix: "chain_0" with 1 to 9 gives chain_01 to chain_09.
    auto series = [&](const std::string& prefix, int from, int to, float w, float h, float wMax = 0) {
        for (int i = from; i <= to; ++i) e.push_back({prefix + std::to_string(i), w, h, wMax});
    };
    series("block_", 1, 7, 80, 80);
    series("chain_0", 1, 9, 80, 80);
    series("chain01_0", 1, 4, 100, 100);
    series("combo_", 2, 6, 260, 110, 460);
    series("m_", 1, 5, 64, 64);
    series("bt_level_0", 1, 3, 130, 130);
    series("bt_sound_0", 1, 2, 110, 110);
    for (const char* name : {"txt_pause", "txt_gameover", "txt_clear", "txt_stage"})
        e.push_back({name, 300, 90, 480});
    for (const char* name : {"ic_pause", "ic_play", "ic_home", "ic_replay", "ic_eye", "ic_video", "ic_close",
                             "ic_trophy", "ic_medal", "ic_games", "ic_back", "ic_lock"})
        e.push_back({name, 72, 72});
    e.push_back({"cell_bg", 80, 80});
    e.push_back({"cell_back", 80, 80});
    e.push_back({"board_frame", 120, 120, 0, 28});
    e.push_back({"line_mark", 84, 84});
    e.push_back({"bg", 720, 1280});
    e.push_back({"panel", 160, 160, 0, 48});
    e.push_back({"panel_dim", 16, 16});
    e.push_back({"btn_disc", 120, 120});
    e.push_back({"btn_pill", 200, 110, 0, 52});
    e.push_back({"ic_crown", 48, 36});
    e.push_back({"badge_newbest", 150, 56});
    e.push_back({"white", 8, 8});
    e.push_back({"glow", 128, 128});
    e.push_back({"ad_banner", 320, 50});
    e.push_back({"ad_rect", 300, 250});
    return e;
}

// Rounds a partial pixel up: 80 units at 1.83 are 146.4, so 147 pixels. The small subtraction
// keeps float noise from adding a pixel to a whole result: 80 at 0.75 becomes 59.999 and still
// gives 60.
int expectedPixels(float units, float ppu) {
    return int(std::ceil(units * ppu - 1e-3f));
}

int maxAlpha(const eng::Image& img) {
    int a = 0;
    // Pixels are four bytes, red, green, blue and alpha, so the alpha values start at index 3.
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) a = std::max<int>(a, img.rgba[i]);
    return a;
}

// Share of pixels of two same-sized images that differ visibly (by more than a tenth in some channel).
double difference(const eng::Image& a, const eng::Image& b) {
    std::size_t differ = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        for (std::size_t c = 0; c < 4; ++c) {
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > 25) {
                ++differ;
                // One differing channel is enough; leaving the loop here keeps a pixel from being
                // counted more than once.
                break;
            }
        }
    }
    return double(differ) / double(a.rgba.size() / 4);
}

// Drawing the atlas is the slow part, so each density is drawn once for all the tests.
const std::vector<art::SpriteArt>& atlasAt(float ppu) {
    static std::map<float, std::vector<art::SpriteArt>> atlases;
    auto it = atlases.find(ppu);
    // The key is the exact float, so callers must pass the same constant to share a drawing.
    // Adding another density does not move existing map entries, so references returned earlier
    // stay valid.
    if (it == atlases.end()) it = atlases.emplace(ppu, art::drawAtlas(ppu, kFonts)).first;
    return it->second;
}

// The parameter is the density in pixels per layout unit.
class AtlasTest : public ::testing::TestWithParam<float> {
protected:
    static const std::vector<art::SpriteArt>& atlas() { return atlasAt(GetParam()); }
    // Returns the first sprite of that name, or null. Several tests dereference the result
    // directly, so a name removed from the atlas has to leave those tests too.
    static const art::SpriteArt* find(const std::string& name) {
        for (const art::SpriteArt& s : atlas())
            if (s.name == name) return &s;
        return nullptr;
    }
};

TEST_P(AtlasTest, HasEveryNameOnceWithItsNaturalSizeAndSlices) {
    std::map<std::string, int> seen;
    for (const art::SpriteArt& s : atlas()) ++seen[s.name];
    for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << name;
    for (const Expected& e : expectedSprites()) {
        const art::SpriteArt* s = find(e.name);
        // Has to be an assertion that ends the test, since the lines below dereference the
        // pointer.
        ASSERT_NE(s, nullptr) << e.name;
        EXPECT_FLOAT_EQ(s->height, e.h) << e.name;
        if (e.wMax > 0) {
            EXPECT_GE(s->width, e.w) << e.name;
            EXPECT_LE(s->width, e.wMax) << e.name;
        } else {
            EXPECT_FLOAT_EQ(s->width, e.w) << e.name;
        }
        if (e.border > 0) {
            for (float b : s->border) EXPECT_FLOAT_EQ(b, e.border) << e.name;
        }
    }
    // The ad frames are sliced too, and every slice leaves a middle to stretch.
    for (const char* name : {"ad_banner", "ad_rect"}) EXPECT_GT(find(name)->border[0], 0) << name;
    // Borders 0 and 2 lie across the width, 1 and 3 across the height. Their sum must stay
    // strictly below the size, or nothing would be left between them to stretch.
    for (const art::SpriteArt& s : atlas()) {
        EXPECT_LT(s.border[0] + s.border[2], s.width) << s.name;
        EXPECT_LT(s.border[1] + s.border[3], s.height) << s.name;
    }
}

TEST_P(AtlasTest, EveryImageIsDrawnAtTheDisplayDensityAndShowsSomething) {
    const float ppu = GetParam();
    for (const art::SpriteArt& s : atlas()) {
        ASSERT_FALSE(s.image.empty()) << s.name;
        EXPECT_EQ(s.pixelWidth(), expectedPixels(s.width, ppu)) << s.name;
        EXPECT_EQ(s.image.height, expectedPixels(s.height, ppu)) << s.name;
        EXPECT_EQ(s.image.rgba.size(), std::size_t(s.image.width) * s.image.height * 4) << s.name;
        EXPECT_GT(maxAlpha(s.image), 0) << s.name << " is fully transparent";
    }
    // Worked figures: a block on a 540 x 960 and on a 1080 x 2340 window.
    EXPECT_EQ(find("block_1")->image.width, ppu == 0.75f ? 60 : 147);
    // Only the flat ones are flat, and the background is opaque.
    for (const art::SpriteArt& s : atlas())
        EXPECT_EQ(s.flat, s.name == "white" || s.name == "panel_dim") << s.name;
    EXPECT_TRUE(find("bg")->image.opaque);
    EXPECT_FALSE(find("block_1")->image.opaque);
}

TEST_P(AtlasTest, LookalikeSpritesDifferFromEachOther) {
    // Icons of a kind share a size; each must still be its own picture (a digit or shape that failed
    // to draw would leave two of them equal).
    std::vector<std::vector<std::string>> groups = {
        {"ic_pause", "ic_play", "ic_home", "ic_replay", "ic_eye", "ic_video", "ic_close", "ic_trophy",
         "ic_medal", "ic_games", "ic_back", "ic_lock"},
        {"m_1", "m_2", "m_3", "m_4", "m_5"},
        {"bt_level_01", "bt_level_02", "bt_level_03"},
        {"bt_sound_01", "bt_sound_02"},
        {"chain01_01", "chain01_02", "chain01_03", "chain01_04"},
    };
    std::vector<std::string> blocks, chains;
    for (int i = 1; i <= 7; ++i) blocks.push_back("block_" + std::to_string(i));
    for (int i = 1; i <= 9; ++i) chains.push_back("chain_0" + std::to_string(i));
    groups.push_back(blocks);
    groups.push_back(chains);
    for (const auto& group : groups) {
        for (std::size_t i = 0; i < group.size(); ++i) {
            for (std::size_t j = i + 1; j < group.size(); ++j) {
                // The limit is a share of the pixels, so it scales with density. A 72-unit icon at
                // 0.75 is 54 x 54 = 2916 pixels, of which 0.4 % is 11.7, so at least 12 pixels
                // must differ.
                EXPECT_GT(difference(find(group[i])->image, find(group[j])->image), 0.004)
                    << group[i] << " looks like " << group[j];
            }
        }
    }
}

// With a background of 720 x 1280 units, a 540 x 960 window gives 540 / 720 = 0.75, and a 1080 x
// 2340 window gives 2340 / 1280, about 1.83, the larger of its two ratios.
INSTANTIATE_TEST_SUITE_P(Densities, AtlasTest, ::testing::Values(0.75f, 1.83f));

TEST(AtlasWithoutFonts, StillDrawsEverySpriteAtItsSize) {
    const auto atlas = art::drawAtlas(0.75f, "/nonexistent/fonts");
    std::set<std::string> names;
    for (const art::SpriteArt& s : atlas) {
        names.insert(s.name);
        EXPECT_EQ(s.pixelWidth(), expectedPixels(s.width, 0.75f)) << s.name;
    }
    for (const Expected& e : expectedSprites()) EXPECT_EQ(names.count(e.name), 1u) << e.name;
}

TEST(AtlasShowing, DrawsEachSpriteForTheSizesItIsShownAt) {
    constexpr float kPpu = 1.83f;
    art::Showing showing;
    showing.scale = 0.8f;
    showing.sizes = {{"block_1", 80, 80, 0.8f, 0.8f},
                     {"block_1", 80, 80, 0.34f, 0.34f},
                     {"block_1", 80, 80, 0.8f, 0.8f},  // listed twice, drawn once
                     {"board_frame", 704, 704, 0.8f, 0.8f},
                     {"bg", 720, 1280, 0.8f, 1}};
    const auto atlas = art::drawAtlas(kPpu, kFonts, showing);
    std::map<std::string, std::vector<const art::SpriteArt*>> byName;
    for (const art::SpriteArt& s : atlas) byName[s.name].push_back(&s);

    // Listed: at those sizes only.
    ASSERT_EQ(byName["block_1"].size(), 2u);
    EXPECT_EQ(byName["block_1"][0]->image.width, 117);  // 80 x 0.8 x 1.83, rounded
    EXPECT_EQ(byName["block_1"][1]->image.width, 50);
    EXPECT_FLOAT_EQ(byName["block_1"][1]->width, 80) << "the natural size stays";
    ASSERT_EQ(byName["bg"].size(), 1u);
    // The background's light is symmetric: only its left half and middle column are drawn.
    const art::SpriteArt& bg = *byName["bg"][0];
    EXPECT_EQ(bg.pixelWidth(), 1054);
    EXPECT_EQ(bg.image.width, 527);
    EXPECT_EQ(bg.image.height, 2342);
    const eng::Image bgWhole = art::wholePicture(bg);
    ASSERT_EQ(bgWhole.width, 1054);
    for (int y : {0, 1000, 2341}) {
        const auto px = [&](int x) {
            return std::memcmp(&bgWhole.rgba[(std::size_t(y) * 1054 + std::size_t(x)) * 4],
                               &bg.image.rgba[(std::size_t(y) * 527 + std::size_t(1053 - x)) * 4], 4);
        };
        for (int x : {527, 700, 1053}) EXPECT_EQ(px(x), 0) << x << "," << y;
    }
    // A sliced sprite keeps its slices and is also drawn whole, unsliced, at the listed size.
    ASSERT_EQ(byName["board_frame"].size(), 2u);
    EXPECT_GT(byName["board_frame"][0]->border[0], 0);
    const art::SpriteArt& whole = *byName["board_frame"][1];
    EXPECT_EQ(whole.image.width, 1031);
    EXPECT_FLOAT_EQ(whole.width, 704);
    for (float b : whole.border) EXPECT_EQ(b, 0);
    // The whole frame's corners are those of the sliced one: transparent at the very corner, solid
    // a slice's width in.
    auto alpha = [](const eng::Image& img, int x, int y) {
        return img.rgba[(std::size_t(y) * img.width + x) * 4 + 3];
    };
    EXPECT_EQ(alpha(whole.image, 0, 0), 0);
    EXPECT_EQ(alpha(whole.image, 40, 40), 255);
    EXPECT_EQ(alpha(whole.image, whole.image.width / 2, whole.image.height - 1 - 10), 255);
    // Everything else at the interface's scale.
    EXPECT_EQ(byName["cell_bg"][0]->image.width, expectedPixels(80, kPpu * 0.8f));
}

// The background and the header's foot are written straight as bytes by code tuned for speed: any
// change to a pixel of them shows in their digests (taken from the plain per-pixel drawing they
// replaced), at the window sizes the benchmarks start at, on one thread and on several.
TEST(RowPictures, KeepEveryPixelAtEachWindowSize) {
    struct Case {
        const char* name;
        float pixelsPerUnit, wide, height, from;
        uint64_t digest;
    };
    const Case cases[] = {
        {"bg", 0.75f, 1.0f, 1280, 0, 0xb6230c701ff38689ull},
        {"bg", 2340 / 1280.0f, 1080 / (2340 / 1280.0f) / 720, 1280, 0, 0x906c75733919ece1ull},
        {"bg", 2.0f, 0.62f, 1280, 0, 0x613c0a9220e5cec7ull},
        {"menu_top", 2340 / 1280.0f, 1080 / (2340 / 1280.0f) / 720, 420, 350, 0x3568bfec4e0a790full},
        {"menu_top", 0.75f, 1.0f, 400, 330, 0x270817f6a8d6a6f1ull},
    };
    for (const Case& c : cases) {
        art::Showing showing;
        showing.sizes = {{c.name, 720, c.height, c.wide, 1, c.from}};
        const art::AtlasPainter painter(c.pixelsPerUnit, kFonts, showing, c.name);
        ASSERT_EQ(painter.plan().size(), 1u) << c.name;
        for (unsigned workers : {1u, 4u}) {
            const art::SpriteArt drawn = painter.draw(0, workers);
            eng::CacheHash hash;
            hash.add(drawn.image.rgba.data(), drawn.image.rgba.size());
            EXPECT_EQ(hash.value(), c.digest) << c.name << " at " << c.pixelsPerUnit << " x " << c.wide
                                              << " on " << workers << ": 0x" << std::hex << hash.value();
            // The background is copied without blending; the fading foot is not opaque.
            EXPECT_EQ(drawn.image.opaque, std::string(c.name) == "bg") << c.name << " on " << workers;
            EXPECT_FALSE(drawn.flat) << c.name;
        }
    }
}

// The same for the pictures of the menu's first frame that are painted through shapes.
TEST(FirstPictures, KeepEveryPixel) {
    struct Case {
        const char* name;
        uint64_t digest;
    };
    const Case cases[] = {
        {"ic_gear", 0x85793a1a9894b814ull},     {"bt_level_01", 0x4bd1bdf38bc151f0ull},
        {"bt_level_02", 0xddbb4a5e1ea89d4full}, {"bt_level_03", 0x62473088fc269f75ull},
        {"btn_disc", 0x283431d11687c727ull},    {"bt_sound_01", 0x804dd67d00e87689ull},
        {"ic_trophy", 0x56fe44a3ae133934ull},   {"ic_medal", 0xb9e43f53880ea8e3ull},
        {"ic_calendar", 0x1634ba35a7fbb9b0ull},
    };
    for (const Case& c : cases) {
        art::Showing showing;
        showing.scale = 0.82f;
        const art::AtlasPainter painter(2340 / 1280.0f, kFonts, showing, c.name);
        ASSERT_EQ(painter.plan().size(), 1u) << c.name;
        for (unsigned workers : {1u, 4u}) {
            const art::SpriteArt drawn = painter.draw(0, workers);
            eng::CacheHash hash;
            hash.add(drawn.image.rgba.data(), drawn.image.rgba.size());
            EXPECT_EQ(hash.value(), c.digest)
                << c.name << " on " << workers << ": 0x" << std::hex << hash.value();
            EXPECT_FALSE(drawn.image.opaque) << c.name << " on " << workers;
            EXPECT_FALSE(drawn.flat) << c.name;
        }
    }
}

TEST(Canvas, DrawnInBandsIsTheSamePictureAsDrawnWhole) {
    // Both the gradient and the shade depend on the position, so a band that took its own first
    // row for the top of the picture would come out in different colours.
    auto paint = [](art::Canvas& cv) {
        cv.fill(art::Paint::vertical(0, eng::Color::rgb(0xff0000), 50, eng::Color::rgb(0x0000ff)),
                [](art::Vec2 p) { return art::sdf::roundBox(p, 4, 4, 46, 56, 12); });
        cv.shade([](art::Vec2 p) { return eng::Color{1, 1, 1, p.y / 200}; });
    };
    art::Canvas whole(50, 60, 97, 131);
    paint(whole);
    const eng::Image expected = whole.toImage(true);
    eng::Image banded;
    banded.width = 97;
    banded.height = 131;
    banded.rgba.resize(std::size_t(97) * 131 * 4);
    bool clear = false;
    // Bands of 40 rows do not divide 131 evenly, so the last one covers just rows 120 to 130 and
    // the short band is tested as well.
    for (int row = 0; row < 131; row += 40) {
        art::Canvas band(50, 60, 97, 131, row, std::min(131, row + 40));
        paint(band);
        // The call stands before the || on purpose: with clear first, short-circuiting would skip
        // writing the remaining bands once one had returned true.
        clear = band.writeRows(banded, true) || clear;
    }
    // Runs once on the joined picture, after the last band is written, and only if some band asked
    // for it.
    if (clear) art::Canvas::bleed(banded);
    EXPECT_EQ(banded.rgba, expected.rgba);
}

TEST(AppIcon, FillsTheRequestedSizeAsARoundedTile) {
    for (int size : {48, 256}) {
        const eng::Image icon = art::drawIcon(size);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        auto alpha = [&](int x, int y) { return icon.rgba[(std::size_t(y) * size + x) * 4 + 3]; };
        EXPECT_EQ(alpha(size / 2, size / 2), 255) << size;
        EXPECT_EQ(alpha(0, 0), 0) << size << ": corners are rounded off";
    }
    // A size of zero gives an empty image rather than a failure.
    EXPECT_TRUE(art::drawIcon(0).empty());
}

// The text art is planned from the words' widths as listed; the font gives the same.
TEST(TextArt, ThePlannedWordWidthsAreTheFontsOwn) {
    const art::FontFace bold(kFonts + "/Inter-ExtraBold.otf");
    for (const art::WordInk& w : art::textArtWords()) {
        const float measured = bold.measure(w.word, 1, w.tracking).width();
        EXPECT_NEAR(w.width, measured, 1e-5f) << w.word << " measures " << std::setprecision(9) << measured;
    }
}

TEST(ContactSheet, HoldsEverySpriteOnOneOpaqueImage) {
    const auto& atlas = atlasAt(0.75f);
    const eng::Image sheet = art::contactSheet(atlas, kFonts);
    std::size_t area = 0;
    for (const art::SpriteArt& s : atlas) area += std::size_t(s.image.width) * s.image.height;
    // A lower bound: a sheet with fewer pixels than its sprites have together could not show them
    // without overlap.
    EXPECT_GE(std::size_t(sheet.width) * sheet.height, area);
    EXPECT_EQ(sheet.rgba[3], 255);
}

TEST(SoundCues, EveryCueIsPresentAudibleShortDistinctAndNeverClips) {
    const std::set<std::string> names = {"snd_btn",     "snd_drop",      "snd_correct",  "snd_incorrect",
                                         "snd_reset",   "snd_clear",     "snd_continue", "snd_gameOver",
                                         "snd_gameSet", "snd_blockHide", "snd_chain"};
    const auto cues = art::synthCues(44100);
    std::set<std::string> seen;
    int shortCues = 0;
    for (const eng::SoundData& cue : cues) {
        // The insertion reports false for a name already seen. With repeats ruled out here, the
        // comparison of the sets below also fixes the number of cues.
        EXPECT_TRUE(seen.insert(cue.name).second) << cue.name << " twice";
        EXPECT_EQ(cue.sampleRate, 44100);
        ASSERT_FALSE(cue.samples.empty()) << cue.name;
        EXPECT_LT(cue.length(), 1.5) << cue.name;
        if (cue.length() < 0.3) ++shortCues;
        int peak = 0;
        double energy = 0;
        for (int16_t v : cue.samples) {
            peak = std::max(peak, std::abs(int(v)));
            // Summed as double, since a few loud samples squared would already overflow an int.
            energy += double(v) * v;
        }
        // Divided by 32768 to give a share of full scale, so the limit of 0.01 stands for an
        // average level of about 328 in sample values.
        const double rms = std::sqrt(energy / double(cue.samples.size())) / 32768;
        EXPECT_GT(rms, 0.01) << cue.name << " is silent";
        EXPECT_LT(peak, int(0.9 * 32767)) << cue.name << " clips";
        // Starting and ending at rest, so playing a cue never clicks.
        EXPECT_LT(std::abs(int(cue.samples.front())), 400) << cue.name;
        EXPECT_LT(std::abs(int(cue.samples.back())), 400) << cue.name;
    }
    EXPECT_EQ(seen, names);
    // Integer division: with the 11 names above, 11 / 2 is 5, so at least 6 cues must be shorter
    // than 0.3 s.
    EXPECT_GT(shortCues, int(cues.size()) / 2);
    for (std::size_t i = 0; i < cues.size(); ++i)
        for (std::size_t j = i + 1; j < cues.size(); ++j)
            EXPECT_NE(cues[i].samples, cues[j].samples) << cues[i].name << " sounds like " << cues[j].name;
}

// Lengths are limited in seconds, so a cue made with a fixed number of samples instead of a fixed
// duration would double in length at half the rate.
TEST(SoundCues, FollowTheDeviceSampleRate) {
    for (const eng::SoundData& cue : art::synthCues(22050)) {
        EXPECT_EQ(cue.sampleRate, 22050);
        EXPECT_LT(cue.length(), 1.5) << cue.name;
        EXPECT_GT(cue.length(), 0.03) << cue.name;
    }
}

}  // namespace

namespace {

// What a clear of several lines adds over "snd_correct", and the new best's chord: one cue per count,
// each its own, soft enough to sound over the clear without clipping, and a bigger clear rings longer.
TEST(MomentCues, OneDistinctCuePerCountThatRisesWithIt) {
    const auto cues = art::momentCues(44100);
    std::vector<std::string> names;
    for (const eng::SoundData& cue : cues) names.push_back(cue.name);
    EXPECT_EQ(names, (std::vector<std::string>{"snd_lines_2", "snd_lines_3", "snd_lines_4", "snd_lines_5",
                                               "snd_lines_6", "snd_best"}));
    for (std::size_t i = 0; i < cues.size(); ++i) {
        int peak = 0;
        for (int16_t v : cues[i].samples) peak = std::max(peak, std::abs(int(v)));
        EXPECT_LT(peak, int(0.9 * 32767)) << cues[i].name << " clips";
        EXPECT_GT(peak, int(0.2 * 32767)) << cues[i].name << " is too quiet";
        EXPECT_LT(std::abs(int(cues[i].samples.back())), 400) << cues[i].name;
        for (std::size_t j = i + 1; j < cues.size(); ++j) EXPECT_NE(cues[i].samples, cues[j].samples);
    }
    for (std::size_t i = 1; i + 1 < cues.size(); ++i)
        EXPECT_GT(cues[i].length(), cues[i - 1].length()) << cues[i].name << " climbs no further";
}

}  // namespace

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/AtlasCache.h"
#include "app/AtlasOwner.h"
#include "engine/Runtime.h"
#include "game/ground/Names.h"
#include "game/ground/SoundSource.h"
#include "game/ground/Vars.h"
#include "platform/Backends.h"
#include "platform/headless/HeadlessPlatform.h"
#include "tests/support/Scenario.h"

namespace {

namespace fs = std::filesystem;

std::string scratch(const std::string& tag) {
    const fs::path dir =
        fs::temp_directory_path() / ("octogrid-atlas-cache-" + std::to_string(::getpid()) + tag);
    fs::remove_all(dir);
    return dir.string();
}

std::vector<art::SpriteArt> sprites() {
    std::vector<art::SpriteArt> out(2);
    out[0].name = "a";
    out[0].width = out[0].height = 10;
    out[0].border[0] = 2;
    out[0].image.width = 3;
    out[0].mirroredWidth = 5;  // the left half of a picture five pixels wide
    out[0].image.height = 2;
    out[0].image.rgba.assign(24, 7);
    out[1].name = "flat";
    out[1].flat = true;
    out[1].image.width = out[1].image.height = 1;
    out[1].image.opaque = true;
    out[1].image.rgba = {1, 2, 3, 255};
    return out;
}

// The index and every picture, as a start that shows every sprite reads them.
std::vector<art::SpriteArt> readAll(const app::AtlasCache& cache, bool& ok) {
    std::vector<art::SpriteArt> got;
    const auto index = cache.index();
    ok = bool(index);
    if (!index) return got;
    for (const auto& entry : *index) {
        got.push_back(entry.sprite);
        ok = cache.load(entry, got.back().image) && ok;
    }
    return got;
}

std::string bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

TEST(AtlasCache, ReadsBackWhatItWroteAndNothingElse) {
    const std::string dir = scratch("-unit");
    const app::AtlasCache cache(dir, "key 1");
    bool ok = true;
    readAll(cache, ok);
    EXPECT_FALSE(ok) << "no file yet";
    ASSERT_TRUE(cache.write(sprites()));
    auto got = readAll(cache, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].name, "a");
    EXPECT_EQ(got[0].border[0], 2);
    EXPECT_EQ(got[0].image.rgba, sprites()[0].image.rgba);
    EXPECT_TRUE(got[1].flat);
    EXPECT_TRUE(got[1].image.opaque);
    EXPECT_FALSE(got[0].image.opaque);
    EXPECT_EQ(got[0].image.width, 3);
    EXPECT_EQ(got[0].mirroredWidth, 5);
    EXPECT_EQ(got[1].mirroredWidth, 0);

    // Another key (another build, density or font) is another file.
    readAll(app::AtlasCache(dir, "key 2"), ok);
    EXPECT_FALSE(ok);

    // Every way a file can be damaged is caught, and none of them crashes the reader.
    const std::string good = bytes(cache.path());
    std::vector<std::string> damaged = {"",
                                        good.substr(0, 8),
                                        good.substr(0, good.size() / 2),
                                        good.substr(0, good.size() - 1),
                                        good + "x",
                                        std::string(good.size(), '\xff')};
    for (std::size_t at : {std::size_t(9), std::size_t(20), good.size() / 2, good.size() - 3}) {
        std::string flipped = good;
        flipped[at] = char(flipped[at] ^ 0x10);
        damaged.push_back(flipped);
    }
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        put(cache.path(), damaged[i]);
        readAll(cache, ok);
        EXPECT_FALSE(ok) << "damage " << i;
    }
    fs::remove_all(dir);
}

// The note of what a first screen showed is read back for that file and screen only, and only whole:
// a note that is damaged, cut short, of another screen or naming a picture past the index is none.
TEST(AtlasCache, TheFirstScreensPicturesAreReadBackForThatScreenAndFileOnly) {
    const std::string dir = scratch("-shown");
    const app::AtlasCache cache(dir, "key 1");
    EXPECT_TRUE(cache.firstShown("MAIN", 20).empty()) << "none yet";
    const std::vector<uint32_t> shown = {7, 0, 19, 3};
    ASSERT_TRUE(cache.keepFirstShown("MAIN", shown));
    EXPECT_EQ(cache.firstShown("MAIN", 20), shown);
    EXPECT_TRUE(cache.firstShown("CLASSIC", 20).empty());
    EXPECT_TRUE(app::AtlasCache(dir, "key 2").firstShown("MAIN", 20).empty());
    EXPECT_TRUE(cache.firstShown("MAIN", 19).empty()) << "19 is past an index of 19";
    std::string file;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind("shown-", 0) == 0) file = entry.path().string();
    ASSERT_FALSE(file.empty());
    const std::string good = bytes(file);
    std::string flipped = good;
    flipped[good.size() - 12] = char(flipped[good.size() - 12] ^ 0x01);
    for (const std::string& damaged : {good.substr(0, good.size() - 1), good + "x", flipped}) {
        put(file, damaged);
        EXPECT_TRUE(cache.firstShown("MAIN", 20).empty()) << damaged.size();
    }
    fs::remove_all(dir);
}

// A window-sized picture is read by bands, on several threads, into rows further apart than its own
// (a texture's): every row lands in its place once, and damage in any band is caught.
TEST(AtlasCache, ReadsABigPictureByBandsIntoRowsApart) {
    const std::string dir = scratch("-bands");
    const app::AtlasCache cache(dir, "key");
    std::vector<art::SpriteArt> big(1);
    art::SpriteArt& s = big[0];
    s.name = "bg";
    s.width = s.height = 100;
    s.image.width = 300;
    s.image.height = 1000;
    s.image.rgba.resize(std::size_t(300) * 1000 * 4);
    for (std::size_t i = 0; i < s.image.rgba.size(); ++i) s.image.rgba[i] = uint8_t(i * 7 + i / 1200);
    ASSERT_TRUE(cache.write(big));
    const auto index = cache.index();
    ASSERT_TRUE(index);
    ASSERT_GT(index->front().hashes.size(), 4u) << "several bands";

    const std::size_t rowBytes = 300 * 4, pitch = rowBytes + 64;
    auto read = [&](std::vector<int>& placed) {
        std::vector<uint8_t> texture(pitch * 1000, 0xee);
        std::mutex lock;
        const bool ok = cache.load(index->front(), texture.data(), int(pitch), [&](int first, int count) {
            std::lock_guard<std::mutex> g(lock);
            for (int y = first; y < first + count; ++y) ++placed[std::size_t(y)];
        });
        return ok ? texture : std::vector<uint8_t>();
    };
    std::vector<int> placed(1000, 0);
    const std::vector<uint8_t> texture = read(placed);
    ASSERT_FALSE(texture.empty());
    for (std::size_t y = 0; y < 1000; ++y) {
        ASSERT_EQ(placed[y], 1) << "row " << y;
        ASSERT_EQ(0, std::memcmp(&texture[y * pitch], &s.image.rgba[y * rowBytes], rowBytes)) << "row " << y;
    }

    const std::string good = bytes(cache.path());
    for (std::size_t at : {good.size() - s.image.rgba.size() + 5, good.size() / 2, good.size() - 1}) {
        std::string damaged = good;
        damaged[at] = char(damaged[at] ^ 0x01);
        put(cache.path(), damaged);
        std::vector<int> ignored(1000, 0);
        EXPECT_TRUE(read(ignored).empty()) << "damage at " << at;
    }
    fs::remove_all(dir);
}

TEST(AtlasCache, AGameReadsTheAtlasBackAndDrawsWhatIsDamagedAgain) {
    const std::string dir = scratch("-game");
    scenario::DataDir data;
    auto frame = [&] {
        app::Options o = scenario::headlessOptions(scenario::Start(), data.path());
        o.cacheDir = dir;
        app::Game game(o);
        EXPECT_TRUE(game.ok());
        game.runtime().frame();
        return dynamic_cast<plat::HeadlessPlatform&>(game.platform()).framebuffer().rgba;
    };
    const auto drawn = frame();
    std::string file;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind("atlas-", 0) == 0) file = entry.path().string();
    ASSERT_FALSE(file.empty());
    const std::string good = bytes(file);
    EXPECT_EQ(frame(), drawn) << "read back";
    // A damaged index: everything is drawn again and the file written anew.
    std::string damaged = good;
    damaged[20] = char(damaged[20] ^ 0x55);
    put(file, damaged);
    EXPECT_EQ(frame(), drawn) << "drawn again";
    EXPECT_EQ(bytes(file), good) << "and written again";
    // Damaged pictures: each one shown is drawn alone, and the file is dropped for the next start.
    damaged = good;
    // (the index is a few kilobytes at the start of megabytes)
    for (std::size_t at = good.size() / 8; at < good.size(); at += 997)
        damaged[at] = char(damaged[at] ^ 0x55);
    put(file, damaged);
    EXPECT_EQ(frame(), drawn) << "pictures drawn again";
    EXPECT_FALSE(fs::exists(file));
    fs::remove_all(dir);
}

bool holdsAtlas(const std::string& dir) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().filename().string().rfind("atlas-", 0) == 0) return true;
    return false;
}

int pending(const eng::Runtime& rt) {
    int count = 0;
    for (const auto& [name, sprites] : rt.atlas().all())
        for (const eng::AtlasSprite& s : sprites) count += s.pending >= 0;
    return count;
}

// A first start (nothing in the cache folder) draws what its first frame shows, the rest behind it,
// and writes the file once everything is drawn; what is not shown by then is read back from the file
// when it is. It shows the same frames as a start that drew everything first.
TEST(AtlasCache, AFirstStartDrawsTheFirstScreenFirstAndTheRestBehindIt) {
    const std::string dir = scratch("-first");
    int waited = 0;
    auto play = [&](bool lazy) {
        scenario::DataDir data;
        app::Options o = scenario::headlessOptions(scenario::Start().on(names::mainScreen), data.path());
        if (lazy) o.cacheDir = dir;
        app::Game game(o);
        EXPECT_TRUE(game.ok());
        eng::Runtime& rt = game.runtime();
        auto shown = [&] {
            return dynamic_cast<plat::HeadlessPlatform&>(game.platform()).framebuffer().rgba;
        };
        std::vector<std::vector<uint8_t>> frames;
        rt.frame();
        frames.push_back(shown());
        if (lazy) {
            const int left = pending(rt);
            EXPECT_GT(left, 100) << "only the menu's sprites are drawn";
            EXPECT_FALSE(holdsAtlas(dir));
            // The workers start behind the first frame; the frames go on meanwhile. Once all is
            // drawn and kept, the flat sprites take their colours.
            for (; waited < 2000 && pending(rt) == left; ++waited) {
                rt.frame();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            EXPECT_TRUE(holdsAtlas(dir));
            EXPECT_GT(pending(rt), 0) << "what was never shown waits in the file";
            EXPECT_LT(pending(rt), left);
        } else {
            for (int i = 0; i < waited; ++i) rt.frame();
        }
        frames.push_back(shown());
        rt.loadScreen(names::classicScreen);
        rt.frame();
        frames.push_back(shown());
        if (lazy) {
            const eng::AtlasSprite* ad = rt.atlas().pick("ad_rect", 600, 500);
            EXPECT_TRUE(ad && ad->texture >= 0) << "read back from the file";
        }
        return frames;
    };
    const auto lazy = play(true);
    const auto whole = play(false);
    ASSERT_EQ(lazy.size(), whole.size());
    for (std::size_t i = 0; i < lazy.size(); ++i) EXPECT_TRUE(lazy[i] == whole[i]) << "frame " << i;
    fs::remove_all(dir);
}

// What a window's start begins before SDL starts is taken up when the window gets the size it asked
// for (a first start's drawing, then a later start's index), and dropped when it does not: the atlas
// is then the new size's, and the drawing begun for the old one is let go behind the first frame.
TEST(AtlasCache, WhatIsBegunAheadIsTakenForItsSizeAndDroppedForAnother) {
    const std::string dir = scratch("-ahead");
    const std::string fonts = std::string(OCTO_ASSETS_DIR) + "/fonts";
    plat::PlatformOptions po;
    po.width = 270;
    po.height = 480;
    po.assetsDir = OCTO_ASSETS_DIR;
    auto platform = plat::makeHeadlessPlatform(po);
    ASSERT_TRUE(platform);
    auto bgFits = [&](const eng::Runtime& rt, int w, int h) {
        const eng::AtlasSprite* bg = rt.atlas().pick("bg", float(w), float(h));
        return bg && eng::Atlas::fits(*bg, float(w), float(h));
    };
    for (const char* start : {"first", "later"}) {
        SCOPED_TRACE(start);
        eng::Runtime rt(*platform);
        auto ahead = std::make_unique<app::AtlasAhead>(rt, fonts, dir, "MAIN");
        {
            app::AtlasOwner owner(*platform, rt, fonts, dir, false, std::move(ahead));
            EXPECT_TRUE(bgFits(rt, 270, 480));
        }
        EXPECT_TRUE(holdsAtlas(dir)) << "the first start's drawing is kept";
    }
    eng::Runtime rt(*platform);
    auto ahead = std::make_unique<app::AtlasAhead>(rt, fonts, dir + "-other", "MAIN");
    platform->requestSize(360, 640);
    app::AtlasOwner owner(*platform, rt, fonts, dir, false, std::move(ahead));
    EXPECT_TRUE(bgFits(rt, 360, 640)) << "drawn for the size the window got";
    owner.drawAhead();
    fs::remove_all(dir);
    fs::remove_all(dir + "-other");
}

// A start with a cache folder shows its first frame before it waits for the cues; they arrive in the
// next frame, in the cue table too, read back from the folder on later starts.
TEST(AtlasCache, TheCuesArriveAfterTheFirstFrameAndAreReadBackLater) {
    const std::string dir = scratch("-cues");
    scenario::DataDir data;
    std::vector<double> lengths;
    for (int start = 0; start < 2; ++start) {
        app::Options o = scenario::headlessOptions(scenario::Start(), data.path());
        o.cacheDir = dir;
        app::Game game(o);
        ASSERT_TRUE(game.ok());
        eng::Runtime& rt = game.runtime();
        rt.frame();
        EXPECT_EQ(rt.clip("snd_btn"), nullptr) << "start " << start;
        rt.frame();
        const eng::AudioClip* clip = rt.clip("snd_btn");
        ASSERT_NE(clip, nullptr) << "start " << start;
        EXPECT_GE(clip->sound, 0);
        ASSERT_NE(Vars::soundSource.get(), nullptr);
        EXPECT_EQ(Vars::soundSource.get()->snd_btn, clip);
        EXPECT_EQ(Vars::soundSource.get()->snd_chain, rt.clip("snd_chain"));
        lengths.push_back(rt.clip("snd_chain")->length);
    }
    EXPECT_GT(lengths[0], 0);
    EXPECT_EQ(lengths[1], lengths[0]);
    bool kept = false;
    for (const auto& entry : fs::directory_iterator(dir))
        kept = kept || entry.path().filename().string().rfind("cues-", 0) == 0;
    EXPECT_TRUE(kept);
    fs::remove_all(dir);
}

}  // namespace

/*
 * Runs the SDL window, sound, input and texture code on drivers that need no hardware, and checks
 * what comes out: sample buffers, input state and pixels read back from PNG files. SetUp forces
 * the drivers through hints, and each test then calls open(), so a test can still change a hint in
 * between to provoke a failure. Drawing is judged by presenting a frame, taking a screenshot and
 * loading it again with SDL_image.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "SDL_image.h"
#include "platform/sdl/SdlPlatform.h"

namespace {

// The window backend on SDL's dummy drivers: no display or sound card needed. SDL's log is
// captured so expected complaints are checked rather than printed.
class SdlPlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Override priority beats an SDL_VIDEODRIVER or SDL_AUDIODRIVER environment variable, so a
        // developer's own settings cannot bring up a real window or sound card.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        SDL_LogGetOutputFunction(&previousLog, &previousData);
        // SDL keeps the raw `this` as user data, so the previous function must be put back before
        // the fixture is destroyed.
        SDL_LogSetOutputFunction(
            [](void* self, int, SDL_LogPriority, const char* message) {
                static_cast<SdlPlatformTest*>(self)->logged.push_back(message);
            },
            this);
    }
    void TearDown() override {
        // The platform goes first, so messages logged while it closes still land in `logged`.
        platform.reset();
        SDL_LogSetOutputFunction(previousLog, previousData);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    void open() {
        plat::PlatformOptions options;
        options.assetsDir = OCTO_ASSETS_DIR;
        // Four pixels of four bytes each make the 16 bytes.
        options.icon = [] { return eng::Image{2, 2, std::vector<uint8_t>(16, 200)}; };
        platform = std::make_unique<plat::SdlPlatform>();
        ASSERT_TRUE(platform->open(options));
    }
    // Matches any part of a line, so a test names only the words it cares about.
    bool loggedSomething(const std::string& part) const {
        for (const std::string& line : logged) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    std::unique_ptr<plat::SdlPlatform> platform;
    std::vector<std::string> logged;
    SDL_LogOutputFunction previousLog = nullptr;
    void* previousData = nullptr;
};

// The sample count is rate times seconds, cut to a whole number: 22050 at 0.5 s gives 11025. The
// peak of 8000 stays well inside 16 bits.
eng::SoundData tone(int sampleRate, double seconds) {
    eng::SoundData sound{"snd_btn", sampleRate, {}};
    for (int i = 0; i < int(sampleRate * seconds); ++i) {
        sound.samples.push_back(int16_t(8000 * std::sin(i * 0.05)));
    }
    return sound;
}

TEST_F(SdlPlatformTest, OpensAPortraitWindowAndTurnsSoundIntoTheDevicesFormat) {
    open();
    EXPECT_EQ(platform->screenWidth(), 540);
    EXPECT_EQ(platform->screenHeight(), 960);
    EXPECT_FALSE(platform->isAndroid());

    plat::SdlAudio& audio = platform->audio();
    EXPECT_FALSE(audio.isOpen()) << "the first sound opens the device, not the window";
    const int sound = platform->loadSound(tone(22050, 0.5));
    ASSERT_GE(sound, 0);
    ASSERT_TRUE(audio.isOpen()) << "the dummy audio device should open";
    // Half a second of the device's frames, whatever the rate it was made at.
    const double frames =
        double(audio.length(sound)) / (SDL_AUDIO_BITSIZE(audio.kFormat) / 8 * audio.kChannels);
    // The length is in bytes, so it is divided by the bytes of one frame (two for 16-bit mono) and
    // then by the rate to give seconds. The tolerance leaves room for what resampling adds or
    // drops at the ends.
    EXPECT_NEAR(frames / audio.kRate, 0.5, 0.01);
    platform->playSound(sound, 0.5f);
    EXPECT_EQ(audio.playing(), 1);
}

// The voices, mixed by hand (the device's own thread is kept out by its lock).
TEST_F(SdlPlatformTest, MixesVoicesAtTheirVolumeAndLetsTheOldestGoWhenAllAreBusy) {
    open();
    plat::SdlAudio& audio = platform->audio();
    // Made at the device's own rate, so no resampling changes the 100 samples and the positions
    // checked below are exact.
    const eng::SoundData flat{"snd_flat", plat::SdlAudio::kRate, std::vector<int16_t>(100, 1000)};
    const int sound = platform->loadSound(flat);
    ASSERT_TRUE(audio.isOpen());
    // Held until the end of the test: otherwise the device's callback could advance the voices
    // between a playSound and its check. SDL lets the same thread take this lock again, so calls
    // that lock for themselves do not hang.
    SDL_LockAudioDevice(audio.device());
    ASSERT_EQ(audio.length(sound), 100u * 2);
    // Longer than the 100-sample sound, so a single mix shows both its last sample and the silence
    // behind it. The mixer is given bytes, hence 150 * 2 = 300.
    std::vector<int16_t> out(150);
    auto mix = [&] { audio.mix(reinterpret_cast<Uint8*>(out.data()), int(out.size() * 2)); };

    platform->playSound(sound, 1);
    platform->playSound(sound, 0.5f);
    mix();
    // 1000 * 1 + 1000 * 0.5 = 1500, with 2 allowed for rounding.
    EXPECT_NEAR(out[0], 1500, 2) << "two voices add up, each at its volume";
    EXPECT_NEAR(out[99], 1500, 2);
    EXPECT_EQ(out[100], 0) << "silence after the sound ends";
    EXPECT_EQ(audio.playing(), 0);

    // One start more than there are voices. The mix above left none playing, so the count must
    // reach kVoices and stop there.
    for (int i = 0; i < plat::SdlAudio::kVoices + 1; ++i) platform->playSound(sound, 1);
    EXPECT_EQ(audio.playing(), plat::SdlAudio::kVoices);
    platform->playSound(sound, 0);  // silent: nothing starts
    EXPECT_EQ(audio.playing(), plat::SdlAudio::kVoices);
    SDL_UnlockAudioDevice(audio.device());
}

TEST_F(SdlPlatformTest, StaysSilentWithoutAnAudioDevice) {
    // Must come before open() to replace the dummy driver set in SetUp; TearDown clears the hint
    // for the next test.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
    open();
    const int sound = platform->loadSound(tone(44100, 0.1));
    EXPECT_TRUE(loggedSomething("sound off"));
    // Without a device a sound still gets a valid number, so callers can play it without asking
    // first. Only the sound with no samples is refused, with -1.
    EXPECT_GE(sound, 0);
    platform->playSound(sound, 1);
    EXPECT_EQ(platform->loadSound(eng::SoundData{"snd_empty", 44100, {}}), -1);
}

TEST_F(SdlPlatformTest, MousePositionArrivesInScreenPixelsFromTheBottomLeft) {
    open();
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 100;
    press.button.y = 200;
    SDL_PushEvent(&press);
    eng::InputState in;
    platform->pollInput(in);
    EXPECT_TRUE(in.pointerPressed);
    EXPECT_FLOAT_EQ(in.pointerX, 100);
    // SDL counts y down from the top, the input state up from the bottom: 960 - 200 = 760.
    EXPECT_FLOAT_EQ(in.pointerY, 760);
}

TEST_F(SdlPlatformTest, ScreenshotIsTheLastPresentedFrame) {
    open();
    // Nothing has been presented yet, so there is no frame to save.
    EXPECT_FALSE(platform->screenshot(testing::TempDir() + "never.png"));

    const int red = platform->createTexture(eng::Image{1, 1, {255, 0, 0, 255}});
    eng::DrawList frame{eng::Color::rgb(0x0000ff), {}};
    eng::DrawItem item;
    // The one red pixel is stretched to 270 by 960, half the 540-pixel width; the blue background
    // stays visible beside it.
    item.quad = {red, 0, 0, 0, 0, 0, 0, 270, 960, eng::Color::white()};
    frame.items.push_back(item);
    platform->present(frame);

    const std::string path = testing::TempDir() + "octogrid-sdl-shot.png";
    ASSERT_TRUE(platform->screenshot(path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // RGBA32 means the bytes lie in the order red, green, blue, alpha on any machine, whatever
    // format the PNG loads as. The offsets below rely on that.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    EXPECT_EQ(rgba->w, 540);
    EXPECT_EQ(rgba->h, 960);
    // Row 480 is the middle of 960. Rows are stepped by pitch because a surface may pad them
    // beyond width * 4.
    const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + 480 * rgba->pitch;
    EXPECT_EQ(row[100 * 4], 255);      // left half red
    EXPECT_EQ(row[400 * 4 + 2], 255);  // right half blue
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
    std::filesystem::remove(path);
}

// A texture opened for its pixels is written on another thread, is drawn as nothing until it is
// closed with them, then as what was written; one closed without them is gone.
TEST_F(SdlPlatformTest, ATextureOpenedForItsPixelsIsDrawnOnlyOnceClosedWithThem) {
    open();
    const eng::Platform::OpenTexture open = platform->openTexture(2, 1, true);
    ASSERT_GE(open.texture, 0) << "the dummy driver's renderer is the software one";
    // The join makes sure the pixels are completely written before the texture is drawn or closed.
    std::thread([&] {
        const uint8_t rgba[8] = {255, 0, 0, 255, 0, 255, 0, 255};
        // A red and a green pixel. With a single row of 2 * 4 = 8 bytes, the pitch plays no part
        // in the copy.
        std::memcpy(open.rgba, rgba, sizeof rgba);
        if (open.finishRows) open.finishRows(open.rgba, open.pitch, 2, 1);
    }).join();
    const std::string path = testing::TempDir() + "octogrid-open-texture.png";
    // The window's middle row after a frame that copies `texture` over all of it onto blue.
    auto shown = [&](int texture) {
        eng::DrawList frame{eng::Color::rgb(0x0000ff), {}};
        eng::DrawItem item;
        item.quad = {texture, 0, 0, 0, 0, 0, 0, 540, 960, eng::Color::white()};
        frame.items.push_back(item);
        platform->present(frame);
        std::vector<uint8_t> row;
        // An empty row never equals the six expected values, so a failed screenshot or load shows
        // up as a failed comparison.
        if (!platform->screenshot(path)) return row;
        SDL_Surface* loaded = IMG_Load(path.c_str());
        SDL_Surface* rgb = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        if (rgb) {
            const uint8_t* middle = static_cast<const uint8_t*>(rgb->pixels) + 480 * rgb->pitch;
            // One pixel near each edge, three bytes apiece without alpha, so each half of the
            // stretched texture is sampled away from the seam.
            for (int x : {10, 530}) row.insert(row.end(), middle + x * 4, middle + x * 4 + 3);
        }
        // Either pointer may be null after a failed load; SDL_FreeSurface ignores null.
        SDL_FreeSurface(rgb);
        SDL_FreeSurface(loaded);
        return row;
    };
    EXPECT_EQ(shown(open.texture), (std::vector<uint8_t>{0, 0, 255, 0, 0, 255})) << "open: not drawn";
    ASSERT_TRUE(platform->closeTexture(open.texture, true));
    EXPECT_EQ(shown(open.texture), (std::vector<uint8_t>{255, 0, 0, 0, 255, 0}));
    EXPECT_FALSE(platform->closeTexture(open.texture, true)) << "closed already";

    const eng::Platform::OpenTexture unfilled = platform->openTexture(1, 1, true);
    ASSERT_GE(unfilled.texture, 0);
    EXPECT_FALSE(platform->closeTexture(unfilled.texture, false));
    // The number of a destroyed texture can still be drawn with: the frame shows just its
    // background.
    EXPECT_EQ(shown(unfilled.texture), (std::vector<uint8_t>{0, 0, 255, 0, 0, 255})) << "destroyed";
    std::filesystem::remove(path);
}

}  // namespace

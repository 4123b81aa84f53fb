#pragma once
// The backend for tests, scripts and screenshots: no window and no devices. Frames are drawn into
// an offscreen framebuffer by the same renderer as the window's, time advances by exactly 1/60 s a
// frame, and sounds are recorded by name instead of played. The framebuffer is SDL's software
// renderer's, or, when SDL's render driver hint (SDL_RENDER_DRIVER) names another renderer, a target
// texture of that renderer in a hidden window, so that the accelerated path draws the same frames.
#include <memory>
#include <string>
#include <vector>

#include "SDL.h"
#include "engine/Platform.h"
#include "platform/Backends.h"
#include "platform/sdl/SdlRenderer.h"

namespace plat {

class HeadlessPlatform : public eng::Platform {
public:
    HeadlessPlatform() = default;
    ~HeadlessPlatform() override;
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

    // Creates the framebuffer; false (after a log line) when that is impossible.
    bool open(const PlatformOptions& options);

    bool isAndroid() const override { return android_; }
    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    // A new framebuffer of that size: every texture is lost with the old one.
    void requestSize(int w, int h) override;
    int textureResets() const override { return textureResets_; }
    void pollInput(eng::InputState& in) override { in = eng::InputState{}; }
    int createTexture(const eng::Image& image) override;
    int createTexture(int width, int height, bool opaque, const TextureFill& fill) override;
    bool flipsFreely() const override { return renderer_->flipsFreely(); }
    void destroyTexture(int texture) override;
    void present(const eng::DrawList& frame) override;
    void skipPresent() override {
        ++skipped_;
        renderer_->idle();
    }
    bool screenshot(const std::string& path) override;
    int loadSound(eng::SoundData sound) override;
    void playSound(int sound, float volume) override;
    std::vector<std::string> takePlayedSounds() override;
    // The music is not mixed: each frame at a volume above 0 uses up a frame's worth of what is queued
    // and records it as heard.
    void queueMusic(std::vector<int16_t> samples) override;
    double musicQueued() const override { return musicQueued_; }
    void setMusicVolume(float volume) override { musicVolume_ = volume; }
    double takeMusicHeard() override;
    void openUrl(const std::string& url) override;
    double frameDelta() override;
    void log(const std::string& line) override;

    // The last presented frame as straight RGBA.
    eng::Image framebuffer() const;
    int textRenders() const { return renderer_->textRenders(); }
    // Frames presented so far, and the renderer, for benchmarks that replay frames with raw SDL calls.
    long presented() const { return frames_; }
    SdlRenderer& drawer() { return *renderer_; }
    // Ends a frame drawn with raw SDL calls as present() ends the game's.
    void endFrame();
    // Returns once the renderer has drawn everything sent to it: a GPU draws behind the calls, so a
    // benchmark waits for it after each frame.
    void waitForDrawing();

private:
    bool makeFramebuffer(int w, int h);
    // The accelerated framebuffer: a target texture of `driver`'s renderer in a hidden window.
    bool makeTarget(int w, int h, const std::string& driver);
    // The last presented frame in `format`, `pitch` bytes a row.
    bool readFrame(uint32_t format, void* pixels, int pitch) const;
    void close();

    std::string fontDir_, cacheDir_;
    int textureResets_ = 0;
    int width_ = 0, height_ = 0;
    SDL_Surface* framebuffer_ = nullptr;  // the software renderer's
    bool video_ = false;                  // SDL's video started for an accelerated renderer
    SDL_Window* window_ = nullptr;
    SDL_Texture* target_ = nullptr;  // the accelerated renderer's
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    bool android_ = false;
    long frames_ = 0;   // presented
    long skipped_ = 0;  // frames that showed the same
    std::vector<std::string> soundNames_;
    std::vector<std::string> played_;
    double musicQueued_ = 0, musicHeard_ = 0;
    float musicVolume_ = 0;
};

}  // namespace plat

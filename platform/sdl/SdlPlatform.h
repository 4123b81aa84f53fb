#pragma once
// The real backend: a window with an accelerated renderer (software when there is none), mouse,
// touch and keys, and sound through SDL's audio device.
#include <memory>
#include <string>

#include "SDL.h"
#include "engine/Platform.h"
#include "platform/Backends.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlRenderer.h"

namespace plat {

class SdlPlatform : public eng::Platform {
public:
    SdlPlatform();
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Before `open`: answers the screen's size and "is this Android?" as the window asked for will,
    // so that work sized for the screen can begin while SDL starts.
    void expect(const PlatformOptions& options);
    // Starts SDL and opens the window; false (after a log line) when that is impossible.
    bool open(const PlatformOptions& options);
    void setIcon(const eng::Image& icon);
    // The renderer, for benchmarks that replay a frame with raw SDL calls.
    SdlRenderer& drawer() { return *renderer_; }
    SdlAudio& audio() { return audio_; }

    bool isAndroid() const override { return android_; }
    int screenWidth() const override { return pixelW_; }
    int screenHeight() const override { return pixelH_; }
    // Leaves full screen or a maximised window for a window of that size, shrunk to fit the display.
    void requestSize(int w, int h) override;
    void pollInput(eng::InputState& in) override;
    int createTexture(const eng::Image& image) override;
    int createTexture(int width, int height, bool opaque, const TextureFill& fill) override;
    OpenTexture openTexture(int width, int height, bool opaque) override {
        return renderer_->openTexture(width, height, opaque);
    }
    bool closeTexture(int texture, bool filled) override { return renderer_->closeTexture(texture, filled); }
    bool flipsFreely() const override { return renderer_->flipsFreely(); }
    void destroyTexture(int texture) override;
    void present(const eng::DrawList& frame) override;
    void skipPresent() override;
    bool takeLostFrame() override;
    bool screenshot(const std::string& path) override;
    int loadSound(eng::SoundData sound) override;
    void playSound(int sound, float volume) override;
    void queueMusic(std::vector<int16_t> samples) override { audio_.queueMusic(std::move(samples)); }
    double musicQueued() const override { return audio_.musicQueued(); }
    void setMusicVolume(float volume) override { audio_.setMusicVolume(volume); }
    bool canVibrate() const override;
    void vibrate(int milliseconds) override;
    void openUrl(const std::string& url) override;
    double frameDelta() override;
    void log(const std::string& line) override;

private:
    void measureScreen();
    // A size larger than the display's free area, shrunk to fit it with the same shape.
    void fitToDisplay(int& w, int& h) const;
    // Puts the window back on its display when part of it would be off.
    void keepOnScreen();
    void toggleFullscreen();
    // Sleeps until a sixtieth of a second has passed since the last frame.
    void pace();

    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    SdlAudio audio_;
    SdlInput input_;
    bool android_ = false;
    int pixelW_ = 0, pixelH_ = 0;
    Uint64 lastTick_ = 0;
    bool paced_ = false;
    bool realDisplay_ = false;
    int windowedW_ = 0, windowedH_ = 0;  // the window's size before it went full screen  // not the dummy or
                                         // offscreen driver, which have no display to fit
    bool pacedSkips_ = false;            // frames that present nothing are paced
    bool lostFrame_ = false;
    Uint64 lastFrame_ = 0;
    // The last presented frame, drawn again for a screenshot: the back buffer after a present
    // is undefined.
    eng::DrawList shown_;
    bool presented_ = false;
    std::function<eng::Image()> icon_;  // drawn at the first present
};

}  // namespace plat

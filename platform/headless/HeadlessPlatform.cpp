/*
 * Draws the game's frames offscreen through an SdlRenderer, into a plain surface or into a target
 * texture, and keeps the books on sound and music instead of playing them. open() sets the folders
 * and makes the first framebuffer, and requestSize() makes another through the same
 * makeFramebuffer(). The drawing calls go straight to renderer_, so open() must have succeeded
 * before them. Counts of presented and skipped frames serve as the renderer's clock, and both ways
 * of getting a picture out go through readFrame().
 */
#include "platform/headless/HeadlessPlatform.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "platform/sdl/Paths.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/SdlAudio.h"

namespace plat {

// The window and renderer go before the video subsystem they were made on. video_ stays set
// through every resize, so the subsystem is left once, here.
HeadlessPlatform::~HeadlessPlatform() {
    close();
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Takes things down in order of use: textures before their renderer, the renderer before its
// window or the surface it draws into. The pointers are cleared because this runs at each new
// framebuffer and again in the destructor.
void HeadlessPlatform::close() {
    renderer_.reset();  // its textures belong to the SDL renderer
    if (target_) SDL_DestroyTexture(target_);
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (framebuffer_) SDL_FreeSurface(framebuffer_);
    target_ = nullptr;
    sdlRenderer_ = nullptr;
    window_ = nullptr;
    framebuffer_ = nullptr;
}

bool HeadlessPlatform::open(const PlatformOptions& options) {
    android_ = answersAndroid(options);
    fontDir_ = (options.assetsDir.empty() ? findAssetsDir() : options.assetsDir) + "/fonts";
    cacheDir_ = options.cacheDir;
    return makeFramebuffer(options.width, options.height);
}

// The new framebuffer is complete before close() drops the old one, so on failure the old picture,
// size and textures all stay usable.
bool HeadlessPlatform::makeFramebuffer(int w, int h) {
    if (w <= 0 || h <= 0) {
        log("cannot make a " + std::to_string(w) + "x" + std::to_string(h) + " framebuffer");
        return false;
    }
    // SDL gives null for an unset hint, which a std::string cannot be built from. No hint, an
    // empty one and "software" in any letter case all lead to the surface below.
    const char* hint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const std::string driver = hint ? hint : "";
    if (!driver.empty() && SDL_strcasecmp(driver.c_str(), "software") != 0) {
        if (!makeTarget(w, h, driver)) return false;
    } else {
        // ARGB8888 is the software renderer's fast path.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (!renderer) {
            log(std::string("cannot make the offscreen framebuffer: ") + SDL_GetError());
            if (surface) SDL_FreeSurface(surface);
            return false;
        }
        close();
        framebuffer_ = surface;
        sdlRenderer_ = renderer;
    }
    // Set only on success, so the reported size stays that of the framebuffer in use.
    width_ = w;
    height_ = h;
    // Game time, not wall time, ages the text cache, so a run draws the same way however fast it goes.
    renderer_ = std::make_unique<SdlRenderer>(
        sdlRenderer_, fontDir_, [this] { return double(frames_ + skipped_) / 60; },
        [this](const std::string& line) { log(line); }, cacheDir_);
    return true;
}

// Builds everything in locals and hands it to the members only at the end. The new texture is left
// as the render target, so later drawing lands in it and not in the window. Once video_ is set, a
// resize skips the retry loop.
bool HeadlessPlatform::makeTarget(int w, int h, const std::string& driver) {
    // An X server busy with many clients may turn one away for a moment: a few tries, a fifth of a
    // second apart.
    for (int attempt = 0; !video_; ++attempt) {
        video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (video_) break;
        // Attempts count from 0, so the fifth failure gives up, after four waits or 0.8 s.
        if (attempt == 4) {
            log("cannot start SDL video for the " + driver + " renderer: " + SDL_GetError());
            return false;
        }
        SDL_Delay(200);
    }
    // The window is never shown and never drawn into: its size does not matter, only its renderer.
    SDL_Window* window = SDL_CreateWindow("Octogrid", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16,
                                          16, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE)
               : nullptr;
    SDL_RendererInfo info{};
    // SDL falls back on any renderer it can make; frames drawn by another than the one asked for
    // would pass for its.
    const std::string made = renderer && SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "";
    // If the renderer's info cannot be read, `made` is empty and matches no driver name, so that
    // counts as a failure too.
    const bool asked = renderer && SDL_strcasecmp(made.c_str(), driver.c_str()) == 0;
    std::string why = renderer && !asked ? "SDL made the " + made + " renderer instead" : "";
    SDL_Texture* target =
        asked ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h)
              : nullptr;
    if (!asked || !target || SDL_SetRenderTarget(renderer, target) != 0) {
        // SDL's error is read before the cleanup, whose own SDL calls could replace it.
        if (why.empty()) why = SDL_GetError();
        log("cannot make the " + driver + " renderer's " + std::to_string(w) + "x" + std::to_string(h) +
            " framebuffer: " + why);
        if (target) SDL_DestroyTexture(target);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        return false;
    }
    close();
    window_ = window;
    sdlRenderer_ = renderer;
    target_ = target;
    return true;
}

// Asking for the present size keeps the textures. The reset count grows only when a new
// framebuffer was really made, which tells the game that its texture numbers are void.
void HeadlessPlatform::requestSize(int w, int h) {
    if (w == screenWidth() && h == screenHeight()) return;
    if (makeFramebuffer(w, h)) ++textureResets_;
}

int HeadlessPlatform::createTexture(const eng::Image& image) {
    return renderer_->createTexture(image);
}

int HeadlessPlatform::createTexture(int width, int height, bool opaque, const TextureFill& fill) {
    return renderer_->createTexture(width, height, opaque, fill);
}

void HeadlessPlatform::destroyTexture(int texture) {
    renderer_->destroyTexture(texture);
}

void HeadlessPlatform::present(const eng::DrawList& frame) {
    renderer_->draw(frame);
    endFrame();
    // Counted after drawing, so the first frame is drawn at time 0. After 90 presented and 30
    // skipped frames the renderer's clock reads 2 seconds.
    ++frames_;
}

void HeadlessPlatform::endFrame() {
    // SDL batches drawing until the present; a target texture is not presented, only drawn.
    if (target_)
        SDL_RenderFlush(sdlRenderer_);
    else
        SDL_RenderPresent(sdlRenderer_);
}

void HeadlessPlatform::waitForDrawing() {
    // Reading a pixel back waits for every drawing before it.
    uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    // The software renderer draws on the CPU within SDL's own calls, so only the target texture
    // needs the wait. The 4 is the row length: one pixel of four bytes.
    if (target_) SDL_RenderReadPixels(sdlRenderer_, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
}

bool HeadlessPlatform::screenshot(const std::string& path) {
    // A screen has no alpha: the PNG is opaque like the window's.
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 24, SDL_PIXELFORMAT_RGB24);
    const bool ok = rgb && readFrame(SDL_PIXELFORMAT_RGB24, rgb->pixels, rgb->pitch) && savePng(rgb, path);
    if (!ok) log("screenshot " + path + " failed: " + SDL_GetError());
    // SDL_FreeSurface ignores null, so this also serves when the surface could not be made.
    SDL_FreeSurface(rgb);
    return ok;
}

// The surface's pixels can be converted straight from memory. Otherwise SDL reads the current
// render target, which makeTarget() left set to target_; the null rectangle means all of it.
bool HeadlessPlatform::readFrame(uint32_t format, void* pixels, int pitch) const {
    if (framebuffer_)
        return SDL_ConvertPixels(width_, height_, framebuffer_->format->format, framebuffer_->pixels,
                                 framebuffer_->pitch, format, pixels, pitch) == 0;
    return SDL_RenderReadPixels(sdlRenderer_, nullptr, format, pixels, pitch) == 0;
}

// The number returned is an index into soundNames_, so names are only ever added. Loading one name
// twice gives two numbers.
int HeadlessPlatform::loadSound(eng::SoundData sound) {
    soundNames_.push_back(sound.name);
    return int(soundNames_.size()) - 1;
}

// The volume is ignored, so a sound played at 0 is recorded too. An unknown number, such as -1,
// records nothing.
void HeadlessPlatform::playSound(int sound, float) {
    if (sound >= 0 && size_t(sound) < soundNames_.size()) played_.push_back(soundNames_[size_t(sound)]);
}

// Only the length is kept, in seconds: 22050 samples at SdlAudio's 44100 a second add 0.5.
void HeadlessPlatform::queueMusic(std::vector<int16_t> samples) {
    musicQueued_ += double(samples.size()) / SdlAudio::kRate;
}

// Reading resets the total, so each stretch of music is reported once.
double HeadlessPlatform::takeMusicHeard() {
    return std::exchange(musicHeard_, 0.0);
}

double HeadlessPlatform::frameDelta() {
    constexpr double kStep = 1.0 / 60;
    if (musicVolume_ > 0) {
        const double heard = std::min(kStep, musicQueued_);
        musicQueued_ -= heard;
        musicHeard_ += heard;
    }
    return kStep;
}

std::vector<std::string> HeadlessPlatform::takePlayedSounds() {
    std::vector<std::string> out;
    out.swap(played_);
    return out;
}

void HeadlessPlatform::openUrl(const std::string& url) {
    log("open url: " + url);
}

void HeadlessPlatform::log(const std::string& line) {
    std::fputs(line.c_str(), stderr);
    std::fputc('\n', stderr);
}

eng::Image HeadlessPlatform::framebuffer() const {
    eng::Image image;
    image.width = width_;
    image.height = height_;
    image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
    // A failed read may have written some rows, so the whole image is set back to zeros; its size
    // stays right.
    if (!readFrame(SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4))
        image.rgba.assign(image.rgba.size(), 0);
    return image;
}

}  // namespace plat

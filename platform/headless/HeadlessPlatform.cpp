#include "platform/headless/HeadlessPlatform.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "platform/sdl/Paths.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/SdlAudio.h"

namespace plat {

HeadlessPlatform::~HeadlessPlatform() {
    close();
}

void HeadlessPlatform::close() {
    renderer_.reset();  // its textures belong to the SDL renderer
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (framebuffer_) SDL_FreeSurface(framebuffer_);
    sdlRenderer_ = nullptr;
    framebuffer_ = nullptr;
}

bool HeadlessPlatform::open(const PlatformOptions& options) {
    android_ = answersAndroid(options);
    fontDir_ = (options.assetsDir.empty() ? findAssetsDir() : options.assetsDir) + "/fonts";
    cacheDir_ = options.cacheDir;
    return makeFramebuffer(options.width, options.height);
}

bool HeadlessPlatform::makeFramebuffer(int w, int h) {
    if (w <= 0 || h <= 0) {
        log("cannot make a " + std::to_string(w) + "x" + std::to_string(h) + " framebuffer");
        return false;
    }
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
    // Game time, not wall time, ages the text cache, so a run draws the same way however fast it goes.
    renderer_ = std::make_unique<SdlRenderer>(
        sdlRenderer_, fontDir_, [this] { return double(frames_ + skipped_) / 60; },
        [this](const std::string& line) { log(line); }, cacheDir_);
    return true;
}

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
    // SDL batches drawing until the present.
    SDL_RenderPresent(sdlRenderer_);
    ++frames_;
}

bool HeadlessPlatform::screenshot(const std::string& path) {
    // A screen has no alpha: the PNG is opaque like the window's.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(framebuffer_, SDL_PIXELFORMAT_RGB24, 0);
    const bool ok = savePng(rgb, path);
    if (!ok) log("screenshot " + path + " failed: " + SDL_GetError());
    SDL_FreeSurface(rgb);
    return ok;
}

int HeadlessPlatform::loadSound(const eng::SoundData& sound) {
    soundNames_.push_back(sound.name);
    return int(soundNames_.size()) - 1;
}

void HeadlessPlatform::playSound(int sound, float) {
    if (sound >= 0 && size_t(sound) < soundNames_.size()) played_.push_back(soundNames_[size_t(sound)]);
}

void HeadlessPlatform::queueMusic(std::vector<int16_t> samples) {
    musicQueued_ += double(samples.size()) / SdlAudio::kRate;
}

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
    image.width = framebuffer_->w;
    image.height = framebuffer_->h;
    image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
    SDL_ConvertPixels(image.width, image.height, framebuffer_->format->format, framebuffer_->pixels,
                      framebuffer_->pitch, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4);
    return image;
}

}  // namespace plat

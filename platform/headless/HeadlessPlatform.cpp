#include "platform/headless/HeadlessPlatform.h"

#include <cstdio>
#include <filesystem>

#include "platform/sdl/Paths.h"
#include "platform/sdl/PngFile.h"

namespace plat {

HeadlessPlatform::~HeadlessPlatform() {
    renderer_.reset();  // its textures belong to the SDL renderer
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (framebuffer_) SDL_FreeSurface(framebuffer_);
}

bool HeadlessPlatform::open(const PlatformOptions& options) {
    android_ = answersAndroid(options);
    if (options.width <= 0 || options.height <= 0) {
        log("cannot make a " + std::to_string(options.width) + "x" + std::to_string(options.height) +
            " framebuffer");
        return false;
    }
    // ARGB8888 is the software renderer's fast path.
    framebuffer_ =
        SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (framebuffer_) sdlRenderer_ = SDL_CreateSoftwareRenderer(framebuffer_);
    if (!sdlRenderer_) {
        log(std::string("cannot make the offscreen framebuffer: ") + SDL_GetError());
        return false;
    }
    const std::string assets = options.assetsDir.empty() ? findAssetsDir() : options.assetsDir;
    // Game time, not wall time, ages the text cache, so a run draws the same way however fast it goes.
    renderer_ = std::make_unique<SdlRenderer>(
        sdlRenderer_, assets + "/fonts", [this] { return double(frames_) / 60; },
        [this](const std::string& line) { log(line); });
    return true;
}

int HeadlessPlatform::createTexture(const eng::Image& image) {
    return renderer_->createTexture(image);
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

#include "platform/sdl/SdlPlatform.h"

#include <algorithm>
#include <filesystem>

#include "platform/sdl/Paths.h"
#include "platform/sdl/PngFile.h"

namespace plat {

namespace {

void logLine(const std::string& line) {
    SDL_Log("%s", line.c_str());
}

}  // namespace

SdlPlatform::SdlPlatform() : audio_(logLine) {}

SdlPlatform::~SdlPlatform() {
    renderer_.reset();  // its textures belong to the SDL renderer
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlPlatform::open(const PlatformOptions& options) {
    android_ = answersAndroid(options);
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log(std::string("cannot start SDL video: ") + SDL_GetError());
        return false;
    }
    video_ = true;
    audio_.open();

    const int w = std::max(1, options.width), h = std::max(1, options.height);
    window_ = SDL_CreateWindow("Octogrid", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        log(std::string("cannot open the window: ") + SDL_GetError());
        return false;
    }
    sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdlRenderer_) {
        log(std::string("no accelerated renderer (") + SDL_GetError() + "); drawing in software");
        sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdlRenderer_) {
        log(std::string("cannot create a renderer: ") + SDL_GetError());
        return false;
    }
    // Without vsync (the software renderer) the loop would spin and hold a whole core: frames are
    // paced to 60 a second instead. Not on the dummy driver, where nobody watches the frames and the
    // benchmarks measure the bare cost.
    SDL_RendererInfo info{};
    const char* driver = SDL_GetCurrentVideoDriver();
    paced_ = SDL_GetRendererInfo(sdlRenderer_, &info) == 0 && !(info.flags & SDL_RENDERER_PRESENTVSYNC) &&
             !(driver && std::string(driver) == "dummy");
    const std::string assets = options.assetsDir.empty() ? findAssetsDir() : options.assetsDir;
    renderer_ = std::make_unique<SdlRenderer>(
        sdlRenderer_, assets + "/fonts", [] { return double(SDL_GetTicks64()) / 1000.0; }, logLine);
    if (!options.icon.empty()) setIcon(options.icon);
    measureScreen();
    return true;
}

void SdlPlatform::setIcon(const eng::Image& icon) {
    if (icon.empty() || icon.rgba.size() < size_t(icon.width) * size_t(icon.height) * 4) return;
    // SDL copies the pixels, so the surface may borrow them.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon.rgba.data()), icon.width, icon.height,
                                           32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        log(std::string("cannot set the window icon: ") + SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

void SdlPlatform::measureScreen() {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (SDL_GetRendererOutputSize(sdlRenderer_, &pixelW_, &pixelH_) != 0) {
        pixelW_ = ww;
        pixelH_ = wh;
    }
    input_.setScreen(ww, wh, pixelW_, pixelH_);
}

void SdlPlatform::pollInput(eng::InputState& in) {
    measureScreen();
    input_.beginFrame(in);
    SDL_Event event;
    while (SDL_PollEvent(&event)) input_.handle(event, in);
}

int SdlPlatform::createTexture(const eng::Image& image) {
    return renderer_->createTexture(image);
}

void SdlPlatform::destroyTexture(int texture) {
    renderer_->destroyTexture(texture);
}

void SdlPlatform::present(const eng::DrawList& frame) {
    renderer_->draw(frame);
    SDL_RenderPresent(sdlRenderer_);
    if (paced_) {
        const Uint64 frequency = SDL_GetPerformanceFrequency();
        const Uint64 due = lastPresent_ + frequency / 60;
        const Uint64 now = SDL_GetPerformanceCounter();
        if (lastPresent_ && now < due) SDL_Delay(Uint32((due - now) * 1000 / frequency));
        lastPresent_ = SDL_GetPerformanceCounter();
    }
    shown_ = frame;
    presented_ = true;
}

bool SdlPlatform::screenshot(const std::string& path) {
    if (!presented_) {
        log("screenshot " + path + ": no frame has been drawn yet");
        return false;
    }
    renderer_->draw(shown_);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    bool ok = surface && SDL_RenderReadPixels(sdlRenderer_, nullptr, SDL_PIXELFORMAT_RGB24, surface->pixels,
                                              surface->pitch) == 0;
    if (ok) ok = savePng(surface, path);
    if (!ok) log("screenshot " + path + " failed: " + SDL_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

int SdlPlatform::loadSound(const eng::SoundData& sound) {
    return audio_.load(sound);
}

void SdlPlatform::playSound(int sound, float volume) {
    audio_.play(sound, volume);
}

void SdlPlatform::openUrl(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) log("cannot open " + url + ": " + SDL_GetError());
}

double SdlPlatform::frameDelta() {
    const Uint64 now = SDL_GetPerformanceCounter();
    // The first frame has nothing to measure against: it covers one nominal frame.
    const double delta =
        lastTick_ ? double(now - lastTick_) / double(SDL_GetPerformanceFrequency()) : 1.0 / 60;
    lastTick_ = now;
    // A long stall (a dragged window, a breakpoint) must not make the game jump ahead.
    return std::min(delta, 0.1);
}

void SdlPlatform::log(const std::string& line) {
    logLine(line);
}

}  // namespace plat

#include "platform/sdl/SdlPlatform.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>

#if defined(__linux__) && !defined(__ANDROID__)
#include <sys/mman.h>
#endif

#include "engine/Parallel.h"
#include "platform/sdl/Paths.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/Ttf.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// A link in a new tab that cannot reach back into the game's page.
EM_JS(void, openInNewTab, (const char* url),
      { window.open(UTF8ToString(url), "_blank", "noopener,noreferrer"); });
EM_JS(int, pageCanVibrate, (), { return navigator.vibrate ? 1 : 0; });
EM_JS(void, pageVibrate, (int milliseconds), {
    if (navigator.vibrate) navigator.vibrate(milliseconds);
});
#endif

namespace plat {

namespace {

void logLine(const std::string& line) {
    SDL_Log("%s", line.c_str());
}

#if defined(__linux__) && !defined(__ANDROID__)
// SDL's pixel buffers (the window's, each picture's) are megabytes each at a phone's size, and mapping
// them page by page is most of what a start costs: in pages of 2 MB they take a few hundred times
// fewer faults. Only advice: the kernel may say no.
constexpr size_t kLarge = size_t(2) << 20;
// A window's worth of pixels from this size up has its pages mapped ahead (540 x 960 is just under 2 MB).
constexpr size_t kPrepared = size_t(1) << 20;
void adviseLarge(void* p, size_t size) {
    if (!p || size < kLarge) return;
    const uintptr_t start = (uintptr_t(p) + kLarge - 1) & ~(kLarge - 1),
                    end = (uintptr_t(p) + size) & ~(kLarge - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}
// The first screen's biggest picture (the background, a window's worth) is one allocation of the
// window's size, and the kernel's zeroing of its pages is most of what making it costs: a thread maps
// them while SDL starts, and once the renderer is there (its own window-sized surface is made
// without them), that allocation takes them.
class Prepared {
public:
    void start(size_t bytes) {
        std::lock_guard<std::mutex> g(lock_);
        if (block_.valid() || bytes < kPrepared) return;
        bytes_ = bytes;
        armed_ = false;
        block_ = eng::inParallel([bytes] {
            void* p = std::malloc(bytes + kSlack);
            adviseLarge(p, bytes + kSlack);
            for (size_t at = 0; p && at < bytes + kSlack; at += 4096) static_cast<volatile char*>(p)[at] = 0;
            return p;
        });
    }
    // The block, once it is ready, for an allocation of `size` bytes that it fits; else null.
    void* take(size_t size) {
        std::lock_guard<std::mutex> g(lock_);
        if (!armed_ || !block_.valid() || size < bytes_ || size > bytes_ + kSlack) return nullptr;
        return block_.get();
    }
    // From now on the block may be taken.
    void arm() {
        std::lock_guard<std::mutex> g(lock_);
        armed_ = true;
    }
    // Frees a block that nothing took.
    void drop() {
        std::lock_guard<std::mutex> g(lock_);
        if (block_.valid()) std::free(block_.get());
    }

private:
    // What SDL adds to a picture's bytes to align them for SIMD.
    static constexpr size_t kSlack = 256;
    std::mutex lock_;
    std::future<void*> block_;
    size_t bytes_ = 0;
    bool armed_ = false;
};
Prepared& prepared() {
    static Prepared p;
    return p;
}

void* largeMalloc(size_t size) {
    if (void* ready = size >= kPrepared ? prepared().take(size) : nullptr) return ready;
    void* p = std::malloc(size);
    adviseLarge(p, size);
    return p;
}
void* largeCalloc(size_t count, size_t size) {
    void* p = std::calloc(count, size);
    if (count && size <= SIZE_MAX / count) adviseLarge(p, count * size);
    return p;
}
void* largeRealloc(void* old, size_t size) {
    void* p = std::realloc(old, size);
    adviseLarge(p, size);
    return p;
}
void prepareWindowSized(size_t bytes) {
    prepared().start(bytes);
}
void armPrepared() {
    prepared().arm();
}
void dropPrepared() {
    prepared().drop();
}
void useLargePages() {
    static const bool done = SDL_SetMemoryFunctions(largeMalloc, largeCalloc, largeRealloc, std::free) == 0;
    (void)done;
}
#else
void useLargePages() {}
void prepareWindowSized(size_t) {}
void armPrepared() {}
void dropPrepared() {}
#endif

}  // namespace

SdlPlatform::SdlPlatform() : audio_(logLine) {}

SdlPlatform::~SdlPlatform() {
    dropPrepared();     // (a start that failed before its first frame)
    renderer_.reset();  // its textures belong to the SDL renderer
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlPlatform::expect(const PlatformOptions& options) {
    android_ = answersAndroid(options);
    pixelW_ = std::max(1, options.width);
    pixelH_ = std::max(1, options.height);
}

bool SdlPlatform::open(const PlatformOptions& options) {
    useLargePages();
    // The background's pages, for a software renderer (let go at once for another).
    prepareWindowSized(size_t(std::max(1, options.width)) * size_t(std::max(1, options.height)) * 4);
    android_ = answersAndroid(options);
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log(std::string("cannot start SDL video: ") + SDL_GetError());
        return false;
    }
    video_ = true;

    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string videoDriver = driver ? driver : "";
    realDisplay_ = videoDriver != "dummy" && videoDriver != "offscreen";
    int w = std::max(1, options.width), h = std::max(1, options.height);
    // Fitted to the display before it opens, so it opens whole and on screen; once its frame is
    // known, fitted again with the frame.
    fitToDisplay(w, h);
    window_ = SDL_CreateWindow("Octogrid", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        log(std::string("cannot open the window: ") + SDL_GetError());
        return false;
    }
    int fw = w, fh = h;
    fitToDisplay(fw, fh);
    if (fw != w || fh != h) SDL_SetWindowSize(window_, fw, fh);
    keepOnScreen();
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
    const bool known = SDL_GetRendererInfo(sdlRenderer_, &info) == 0;
    paced_ = known && !(info.flags & SDL_RENDERER_PRESENTVSYNC) && videoDriver != "dummy";
    pacedSkips_ = videoDriver != "dummy";
#ifdef __EMSCRIPTEN__
    // The browser calls each frame in step with its drawing; a wait would block the page.
    paced_ = pacedSkips_ = false;
#endif
    const std::string assets = options.assetsDir.empty() ? findAssetsDir() : options.assetsDir;
    renderer_ = std::make_unique<SdlRenderer>(
        sdlRenderer_, assets + "/fonts", [] { return double(SDL_GetTicks64()) / 1000.0; }, logLine,
        options.cacheDir);
    icon_ = options.icon;
    measureScreen();
    // In software a picture's pixels are SDL's allocations: the background takes the pages mapped for it
    // (where the window is of another size than asked, a block of that size is mapped now instead).
    if (known && (info.flags & SDL_RENDERER_SOFTWARE)) {
        if (size_t(pixelW_) != size_t(std::max(1, options.width)) || pixelH_ != std::max(1, options.height)) {
            dropPrepared();
            prepareWindowSized(size_t(pixelW_) * size_t(pixelH_) * 4);
        }
        armPrepared();
    } else {
        dropPrepared();
    }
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

void SdlPlatform::fitToDisplay(int& w, int& h) const {
    if (!realDisplay_) return;
    int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (!window_ || SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    const int roomW = usable.w - left - right, roomH = usable.h - top - bottom;
    if (roomW <= 0 || roomH <= 0 || (w <= roomW && h <= roomH)) return;
    const double shrink = std::min(double(roomW) / w, double(roomH) / h);
    logLine("a window of " + std::to_string(w) + "x" + std::to_string(h) + " is larger than the display (" +
            std::to_string(roomW) + "x" + std::to_string(roomH) + "): made " +
            std::to_string(int(w * shrink)) + "x" + std::to_string(int(h * shrink)));
    w = std::max(1, int(w * shrink));
    h = std::max(1, int(h * shrink));
}

void SdlPlatform::keepOnScreen() {
    if (!realDisplay_) return;
    int display = SDL_GetWindowDisplayIndex(window_);
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) != 0) return;
    int x = 0, y = 0, w = 0, h = 0, top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    if (x - left < usable.x || y - top < usable.y || x + w + right > usable.x + usable.w ||
        y + h + bottom > usable.y + usable.h)
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display < 0 ? 0 : display),
                              SDL_WINDOWPOS_CENTERED_DISPLAY(display < 0 ? 0 : display));
}

void SdlPlatform::requestSize(int w, int h) {
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(window_, 0);
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(window_);
    fitToDisplay(w, h);
    SDL_SetWindowSize(window_, w, h);
    keepOnScreen();
    measureScreen();
}

void SdlPlatform::toggleFullscreen() {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
    if (!full) SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        log(std::string("cannot change to full screen: ") + SDL_GetError());
        return;
    }
    // Not every window manager hands the old size back when full screen ends.
    if (full && windowedW_ > 0 && windowedH_ > 0) SDL_SetWindowSize(window_, windowedW_, windowedH_);
}

void SdlPlatform::pollInput(eng::InputState& in) {
    measureScreen();
    input_.beginFrame(in);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // F11 is the window's business, not the game's.
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11) {
            if (!event.key.repeat) toggleFullscreen();
            continue;
        }
        // The window's picture is gone when it is uncovered, resized or its renderer is reset: the next
        // frame is drawn even if nothing changed.
        if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET ||
            (event.type == SDL_WINDOWEVENT &&
             (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
              event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
              event.window.event == SDL_WINDOWEVENT_RESTORED)))
            lostFrame_ = true;
        input_.handle(event, in);
    }
    // A resize or a change to full screen during the events is laid out in this very frame.
    measureScreen();
}

int SdlPlatform::createTexture(const eng::Image& image) {
    return renderer_->createTexture(image);
}

int SdlPlatform::createTexture(int width, int height, bool opaque, const TextureFill& fill) {
    return renderer_->createTexture(width, height, opaque, fill);
}

void SdlPlatform::destroyTexture(int texture) {
    renderer_->destroyTexture(texture);
}

void SdlPlatform::present(const eng::DrawList& frame) {
    renderer_->draw(frame);
    SDL_RenderPresent(sdlRenderer_);
    if (!presented_) dropPrepared();
    // The icon is drawn behind the first frame, which nobody should wait for.
    if (icon_) {
        setIcon(icon_());
        icon_ = nullptr;
    }
    if (paced_) pace();
    shown_ = frame;
    presented_ = true;
}

void SdlPlatform::skipPresent() {
    renderer_->idle();
    // Nothing is presented, so nothing waits for the display either: the loop sleeps to the next frame.
    if (pacedSkips_) pace();
}

bool SdlPlatform::takeLostFrame() {
    const bool lost = lostFrame_;
    lostFrame_ = false;
    return lost;
}

void SdlPlatform::pace() {
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 due = lastFrame_ + frequency / 60;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (lastFrame_ && now < due) SDL_Delay(Uint32((due - now) * 1000 / frequency));
    lastFrame_ = SDL_GetPerformanceCounter();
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

int SdlPlatform::loadSound(eng::SoundData sound) {
    return audio_.load(std::move(sound));
}

void SdlPlatform::playSound(int sound, float volume) {
    audio_.play(sound, volume);
}

void SdlPlatform::vibrate(int milliseconds) {
#ifdef __EMSCRIPTEN__
    pageVibrate(milliseconds);
#else
    (void)milliseconds;
#endif
}

bool SdlPlatform::canVibrate() const {
#ifdef __EMSCRIPTEN__
    return pageCanVibrate() != 0;
#else
    return false;
#endif
}

void SdlPlatform::openUrl(const std::string& url) {
#ifdef __EMSCRIPTEN__
    openInNewTab(url.c_str());
#else
    if (SDL_OpenURL(url.c_str()) != 0) log("cannot open " + url + ": " + SDL_GetError());
#endif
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

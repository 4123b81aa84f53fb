#pragma once
// The two ways to run the game: a real window (SDL2) or headless (offscreen, fixed step).
#include <functional>
#include <memory>
#include <string>

#include "engine/Media.h"
#include "engine/Platform.h"

namespace plat {

struct PlatformOptions {
    int width = 540, height = 960;  // window or framebuffer size in pixels
    int androidOverride = -1;       // -1 real platform, 0 desktop, 1 android
    std::string assetsDir;          // empty: findAssetsDir()
    std::string cacheDir;  // where the labels first shown are kept for the next start; empty: nowhere
    // Draws the window icon, once the first frame is shown; none: no icon (headless ignores it).
    std::function<eng::Image()> icon;
};

// Both return nullptr, after a log line, when SDL cannot start; they never exit the process.
std::unique_ptr<eng::Platform> makeSdlPlatform(const PlatformOptions& options);
std::unique_ptr<eng::Platform> makeHeadlessPlatform(const PlatformOptions& options);

// The window in two steps, so that what is sized for the screen can begin before SDL starts: made,
// the backend answers the screen's size (the size asked for) and "is this Android?" as the window
// will, and nothing else may be asked of it; opened (once), SDL has started and the window is there.
// Opening returns false, after a log line, when SDL cannot start or `platform` is not such a one.
std::unique_ptr<eng::Platform> makeUnopenedSdlPlatform(const PlatformOptions& options);
bool openSdlPlatform(eng::Platform& platform, const PlatformOptions& options);

// Tells the player something in a small window of its own, for a start that ends before the game's
// window opens. False when there is no display to show it on.
bool tellPlayer(const std::string& text);

// What "is this Android?" answers for these options.
bool answersAndroid(const PlatformOptions& options);

}  // namespace plat

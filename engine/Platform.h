#pragma once
// What the runtime needs from a backend. platform/sdl and platform/headless implement it;
// the runtime itself never sees SDL.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/Media.h"

namespace eng {

// Input gathered for one frame. Pointer coordinates are screen pixels with the origin at the
// bottom-left, y up, as the game expects them.
struct InputState {
    int touchCount = 0;            // fingers (or the mouse button) down now
    bool pointerDown = false;      // primary pointer held now
    bool pointerPressed = false;   // went down in this frame
    bool pointerReleased = false;  // went up in this frame
    float pointerX = 0, pointerY = 0;
    bool keyBack = false;  // Escape / Android back, pressed in this frame
    bool keyA = false;
    bool key0 = false;
    bool quit = false;        // the window was closed
    bool background = false;  // the application is being sent to the background (or minimised)
    bool foreground = false;  // it has come back
};

// One textured quad of a frame, in window pixels (origin top-left, y down), or a filled rectangle.
struct DrawQuad {
    int texture = -1;
    float srcX = 0, srcY = 0, srcW = 0, srcH = 0;  // texture pixels
    float dstX = 0, dstY = 0, dstW = 0, dstH = 0;  // window pixels
    Color color;                                   // tint, alpha in color.a
    bool fill = false;                             // a rectangle of `color`, no texture
    bool flipX = false;                            // the source drawn mirrored left to right
    bool operator==(const DrawQuad&) const = default;
};

enum class Font { Bold = 0, SemiBold = 1 };

// One label of a frame. The backend renders and caches the text texture.
struct DrawText {
    std::string text;
    Font font = Font::Bold;
    float sizePx = 0;                    // font size in window pixels
    float x = 0, y = 0;                  // anchor in window pixels (origin top-left)
    float pivotX = 0.5f, pivotY = 0.5f;  // 0..1 of the text box placed at the anchor (0,0 = top-left)
    Color color;
    float outlinePx = 0;  // 0 = none
    Color outlineColor{0, 0, 0, 1};
    bool operator==(const DrawText&) const = default;
};

// A frame's drawing in order. Each entry is either a quad or a text.
struct DrawItem {
    bool isText = false;
    DrawQuad quad;
    DrawText text;
    bool operator==(const DrawItem&) const = default;
};
struct DrawList {
    Color clear{0, 0, 0, 1};
    std::vector<DrawItem> items;
    bool operator==(const DrawList&) const = default;
};

class Platform {
public:
    virtual ~Platform() = default;

    // "Is this Android?" – the one platform question the game may ask.
    virtual bool isAndroid() const = 0;
    virtual int screenWidth() const = 0;   // pixels
    virtual int screenHeight() const = 0;  // pixels
    // Asks for a window (or framebuffer) of w x h pixels; screenWidth/screenHeight show what it got.
    virtual void requestSize(int w, int h) = 0;
    // Raised each time the backend has lost every texture (a new framebuffer): their owner makes
    // them again before the next frame is drawn.
    virtual int textureResets() const { return 0; }

    // Fills this frame's input. Called once at the start of every frame.
    virtual void pollInput(InputState& in) = 0;

    virtual int createTexture(const Image& image) = 0;
    // Writes RGBA rows (4 * width bytes each, `pitch` bytes apart); false when it could not.
    using TextureFill = std::function<bool(uint8_t* rgba, int pitch)>;
    // A texture whose pixels `fill` writes in place, where the backend can offer its own memory: a
    // big picture read from a file then needs no copy of its own. -1 when `fill` fails.
    virtual int createTexture(int width, int height, bool opaque, const TextureFill& fill) {
        Image image{width, height,
                    std::vector<uint8_t>(std::size_t(std::max(width, 0)) * std::max(height, 0) * 4), opaque};
        return fill(image.rgba.data(), width * 4) ? createTexture(image) : -1;
    }
    // A texture whose pixels are written after it is made, from any thread, where the backend keeps
    // them in memory of its own that it can hand out (a software renderer): RGBA rows as for a fill,
    // `pitch` bytes apart, to be written until `closeTexture`, which comes (on this thread) before the
    // texture is drawn or destroyed. Where it cannot, `texture` is -1: make it with createTexture.
    struct OpenTexture {
        int texture = -1;
        uint8_t* rgba = nullptr;
        int pitch = 0;
        // Turns `count` rows written as RGBA into the texture's own order, in place and on any thread,
        // as soon as they are whole; none where RGBA is its order.
        void (*finishRows)(uint8_t* rows, int pitch, int width, int count) = nullptr;
    };
    virtual OpenTexture openTexture(int width, int height, bool opaque) {
        (void)width, (void)height, (void)opaque;
        return {};
    }
    // `filled`: its pixels are written, and it may be drawn (true); else it is destroyed (false).
    virtual bool closeTexture(int texture, bool filled) {
        (void)texture, (void)filled;
        return false;
    }
    virtual void destroyTexture(int texture) = 0;
    // A quad drawn mirrored (DrawQuad::flipX) costs what it costs as it is. Where it does not (a
    // software renderer flips through a copy made for every draw), pictures are given whole instead.
    virtual bool flipsFreely() const { return true; }
    virtual void present(const DrawList& frame) = 0;
    // The frame would show what is on the screen already, so it is not drawn: the backend may wait
    // until the next frame is due instead of presenting.
    virtual void skipPresent() {}
    // The shown picture was lost (the window was uncovered, resized or its renderer reset) and the next
    // frame must be drawn even if it is unchanged. Reading it clears it.
    virtual bool takeLostFrame() { return false; }
    // Writes the last presented frame as a PNG. False (and a log line) on failure.
    virtual bool screenshot(const std::string& path) = 0;

    // Taken whole, so that a device can keep the samples without a copy of its own.
    virtual int loadSound(SoundData sound) = 0;
    virtual void playSound(int sound, float volume) = 0;
    // Names of the sounds played since the last call (headless records them; others return none).
    virtual std::vector<std::string> takePlayedSounds() { return {}; }

    // The music: one stream of mono chunks, each played straight after the one before, at the rate of
    // the cues. A backend without sound takes them and plays nothing.
    virtual void queueMusic(std::vector<int16_t> samples) { (void)samples; }
    // Seconds of music handed over and not heard yet; a backend that plays none wants none, ever.
    virtual double musicQueued() const { return std::numeric_limits<double>::infinity(); }
    // The stream's volume, 0..1; at 0 it holds where it is (nothing is used up) until it is raised.
    virtual void setMusicVolume(float volume) { (void)volume; }
    // Seconds of music heard since the last call (headless records them; others return none).
    virtual double takeMusicHeard() { return 0; }

    // Whether the device can vibrate (a browser's vibration call); a phone is asked through its bridge.
    virtual bool canVibrate() const { return false; }
    // One buzz of `milliseconds` where the platform can vibrate; nothing elsewhere.
    virtual void vibrate(int milliseconds) { (void)milliseconds; }

    virtual void openUrl(const std::string& url) = 0;
    // Seconds of game time the frame that is about to run covers.
    virtual double frameDelta() = 0;
    virtual void log(const std::string& line) = 0;
};

}  // namespace eng

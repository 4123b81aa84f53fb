/*
 * Follows one primary pointer through SDL's mouse and touch events and writes it, with key,
 * background and quit flags, into a frame's InputState. What lasts between frames (who holds the
 * pointer, its last position, the fingers down) lives in the members, and beginFrame copies it
 * into the cleared state before handle adds that frame's events. Positions come out in drawable
 * pixels with y counted up from the bottom edge, so setScreen has to be current before events are
 * handled.
 */
#include "platform/sdl/SdlInput.h"

#include <algorithm>

namespace plat {

// The window sizes are divisors in windowPoint, so a minimised window that reports 0 is taken as
// 1.
void SdlInput::setScreen(int windowW, int windowH, int pixelW, int pixelH) {
    windowW_ = std::max(1, windowW);
    windowH_ = std::max(1, windowH);
    pixelW_ = std::max(1, pixelW);
    pixelH_ = std::max(1, pixelH);
}

void SdlInput::beginFrame(eng::InputState& in) const {
    in = eng::InputState{};
    // Derived from owner_, so a pointer held without moving stays down in frames that bring no
    // event.
    in.pointerDown = owner_ != Owner::None;
    in.pointerX = x_;
    in.pointerY = y_;
    count(in);
}

void SdlInput::handle(const SDL_Event& event, eng::InputState& in) {
    float x = 0, y = 0;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = true;
            windowPoint(event.button.x, event.button.y, x, y);
            // While a finger holds the pointer, a mouse press only adds to touchCount.
            if (owner_ == Owner::None) {
                owner_ = Owner::Mouse;
                press(in, x, y);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = false;
            if (owner_ == Owner::Mouse) {
                windowPoint(event.button.x, event.button.y, x, y);
                owner_ = Owner::None;
                release(in, x, y);
            }
            break;
        case SDL_MOUSEMOTION:
            // A free mouse still moves the pointer (hover); a finger that holds it keeps it.
            if (event.motion.which == SDL_TOUCH_MOUSEID || owner_ == Owner::Finger) break;
            windowPoint(event.motion.x, event.motion.y, x, y);
            moveTo(in, x, y);
            break;
        case SDL_FINGERDOWN:
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            // An id already in the list is not added again, which keeps touchCount right if a down
            // event repeats.
            if (std::find(fingers_.begin(), fingers_.end(), event.tfinger.fingerId) == fingers_.end()) {
                fingers_.push_back(event.tfinger.fingerId);
            }
            if (owner_ == Owner::None) {
                owner_ = Owner::Finger;
                primaryFinger_ = event.tfinger.fingerId;
                fingerPoint(event.tfinger, x, y);
                press(in, x, y);
            }
            break;
        case SDL_FINGERMOTION:
            if (owner_ == Owner::Finger && event.tfinger.fingerId == primaryFinger_) {
                fingerPoint(event.tfinger, x, y);
                moveTo(in, x, y);
            }
            break;
        case SDL_FINGERUP:
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            // Each lifted finger leaves the list, but only the primary one releases the pointer.
            // Fingers still down don't inherit it: the next press has to be a new down event.
            std::erase(fingers_, event.tfinger.fingerId);
            if (owner_ == Owner::Finger && event.tfinger.fingerId == primaryFinger_) {
                fingerPoint(event.tfinger, x, y);
                owner_ = Owner::None;
                release(in, x, y);
            }
            break;
        case SDL_KEYDOWN:
            if (event.key.repeat) break;
            switch (event.key.keysym.sym) {
                case SDLK_ESCAPE:
                case SDLK_AC_BACK:
                    in.keyBack = true;
                    break;
                case SDLK_a:
                    in.keyA = true;
                    break;
                case SDLK_0:
                case SDLK_KP_0:
                    in.key0 = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            goAway(in);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            comeBack(in);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) goAway(in);
            // SHOWN also arrives when a window first appears; comeBack ignores it then because
            // away_ is still false.
            if (event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_SHOWN)
                comeBack(in);
            break;
        case SDL_QUIT:
            in.quit = true;
            break;
        default:
            break;
    }
    count(in);
}

void SdlInput::press(eng::InputState& in, float x, float y) {
    moveTo(in, x, y);
    in.pointerDown = true;
    in.pointerPressed = true;
}

// pointerPressed is left alone, so a tap that starts and ends within one frame shows both pressed
// and released, with pointerDown false.
void SdlInput::release(eng::InputState& in, float x, float y) {
    moveTo(in, x, y);
    in.pointerDown = false;
    in.pointerReleased = true;
}

void SdlInput::moveTo(eng::InputState& in, float x, float y) {
    x_ = in.pointerX = x;
    y_ = in.pointerY = y;
}

// No event gives a position here, so the release happens at the last known one. Without a held
// pointer no release is reported.
void SdlInput::releaseAll(eng::InputState& in) {
    fingers_.clear();
    mouseDown_ = false;
    if (owner_ != Owner::None) {
        owner_ = Owner::None;
        release(in, x_, y_);
    }
}

void SdlInput::goAway(eng::InputState& in) {
    // Fingers lifted while the game is away send no events; without this the pointer would stay held
    // and no later touch could become the primary one.
    releaseAll(in);
    if (away_) return;
    away_ = true;
    in.background = true;
}

void SdlInput::comeBack(eng::InputState& in) {
    if (!away_) return;
    away_ = false;
    in.foreground = true;
}

// SDL's y grows downwards and is flipped here. In a 400x800 window with 800x1600 pixels, (100,
// 200) becomes x = 200 and y = 1600 - 400 = 1200.
void SdlInput::windowPoint(int x, int y, float& px, float& py) const {
    px = float(x) * float(pixelW_) / float(windowW_);
    py = float(pixelH_) - float(y) * float(pixelH_) / float(windowH_);
}

void SdlInput::fingerPoint(const SDL_TouchFingerEvent& f, float& px, float& py) const {
    px = f.x * float(pixelW_);
    py = float(pixelH_) - f.y * float(pixelH_);
}

// A held left button counts as one more touch beside the fingers.
void SdlInput::count(eng::InputState& in) const {
    in.touchCount = int(fingers_.size()) + (mouseDown_ ? 1 : 0);
}

}  // namespace plat

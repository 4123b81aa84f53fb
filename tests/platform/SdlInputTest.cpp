/*
 * Feeds hand-built SDL events to one SdlInput and checks the InputState it fills. The tests send
 * their events through frame(), which begins a frame on the shared input and state and then
 * handles the events in order. What is held down therefore carries over from one call to the next,
 * while press, release, key and quit flags are expected to last a single frame. Mouse events count
 * y down from the top in window units and fingers give fractions of the window, but the expected
 * pointer is in drawable pixels with y counted up from the bottom.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "platform/sdl/SdlInput.h"

namespace {

// A `which` of 0 stands for an ordinary mouse; SDL_TOUCH_MOUSEID marks the mouse events SDL
// derives from a finger.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// x and y run from 0 to 1 across the window, y downwards: on the 540 by 960 screen (0.5, 0.25) is
// expected at pointer (270, 720). A `touch` of SDL_MOUSE_TOUCHID marks finger events derived from
// the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event key(SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

SDL_Event plain(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

class SdlInputTest : public ::testing::Test {
protected:
    // Window and drawable sizes are equal here, so one window unit is one pixel unless a test
    // calls setScreen again.
    void SetUp() override { input.setScreen(540, 960, 540, 960); }
    // Returns the fixture's own state, not a copy, so a flag has to be read before the next call
    // changes it.
    const eng::InputState& frame(std::initializer_list<SDL_Event> events) {
        input.beginFrame(in);
        for (const SDL_Event& e : events) input.handle(e, in);
        return in;
    }
    void expectPointer(float x, float y) {
        EXPECT_FLOAT_EQ(in.pointerX, x);
        EXPECT_FLOAT_EQ(in.pointerY, y);
    }

    plat::SdlInput input;
    eng::InputState in;
};

TEST_F(SdlInputTest, MousePressDragAndReleaseDriveThePointerFromTheBottomLeft) {
    frame({mouseButton(SDL_MOUSEBUTTONDOWN, 100, 200)});
    EXPECT_TRUE(in.pointerPressed && in.pointerDown);
    EXPECT_EQ(in.touchCount, 1);
    // The height minus SDL's y: 960 - 200 = 760.
    expectPointer(100, 760);

    frame({mouseMotion(120, 300)});
    EXPECT_FALSE(in.pointerPressed);
    EXPECT_TRUE(in.pointerDown);
    EXPECT_EQ(in.touchCount, 1);
    expectPointer(120, 660);

    frame({mouseButton(SDL_MOUSEBUTTONUP, 130, 310)});
    EXPECT_TRUE(in.pointerReleased);
    EXPECT_FALSE(in.pointerDown);
    EXPECT_EQ(in.touchCount, 0);
    expectPointer(130, 650);

    frame({});
    EXPECT_FALSE(in.pointerReleased || in.pointerPressed || in.pointerDown);
}

TEST_F(SdlInputTest, ATouchCountsOnceDespiteTheEventsSdlMakesUpForIt) {
    // A finger, and the mouse events SDL adds for it.
    frame({finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f),
           mouseButton(SDL_MOUSEBUTTONDOWN, 270, 240, SDL_TOUCH_MOUSEID)});
    EXPECT_TRUE(in.pointerPressed);
    EXPECT_EQ(in.touchCount, 1);
    expectPointer(270, 720);
    // The derived mouse release carries (0, 0). If it were handled like a real one, the pointer
    // would land in the top left corner at (0, 960) instead of staying where the finger lifted.
    frame({finger(SDL_FINGERUP, 7, 0.5f, 0.5f), mouseButton(SDL_MOUSEBUTTONUP, 0, 0, SDL_TOUCH_MOUSEID)});
    EXPECT_TRUE(in.pointerReleased);
    EXPECT_EQ(in.touchCount, 0);
    expectPointer(270, 480);

    // The mouse, and the touch events SDL may add for it.
    frame(
        {mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), finger(SDL_FINGERDOWN, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)});
    // The derived finger is at the middle of the screen, so counting it would give two touches or
    // move the pointer to (270, 480).
    EXPECT_EQ(in.touchCount, 1);
    expectPointer(10, 950);
}

TEST_F(SdlInputTest, ASecondFingerCountsButOnlyTheFirstMovesThePointer) {
    frame({finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f)});
    // Both events of the second finger arrive in one frame, and neither may press again or move
    // the pointer from the first finger's place.
    frame({finger(SDL_FINGERDOWN, 2, 0.1f, 0.1f), finger(SDL_FINGERMOTION, 2, 0.2f, 0.2f)});
    EXPECT_EQ(in.touchCount, 2);
    EXPECT_FALSE(in.pointerPressed);
    expectPointer(270, 480);

    frame({finger(SDL_FINGERMOTION, 1, 0.25f, 0.5f)});
    expectPointer(135, 480);
    frame({finger(SDL_FINGERUP, 2, 0.2f, 0.2f)});
    EXPECT_EQ(in.touchCount, 1);
    EXPECT_TRUE(in.pointerDown);
    EXPECT_FALSE(in.pointerReleased);
    frame({finger(SDL_FINGERUP, 1, 0.25f, 0.5f)});
    EXPECT_TRUE(in.pointerReleased);
    EXPECT_EQ(in.touchCount, 0);
}

TEST_F(SdlInputTest, PointerIsInDrawablePixelsOnHighDensityScreens) {
    // The drawable is twice the window in each direction, so (135, 120) becomes x = 135 * 2 = 270
    // and y = 960 - 120 * 2 = 720.
    input.setScreen(270, 480, 540, 960);
    frame({mouseButton(SDL_MOUSEBUTTONDOWN, 135, 120)});
    expectPointer(270, 720);
}

TEST_F(SdlInputTest, GoingToTheBackgroundLetsGoOfTheHeldPointer) {
    frame({finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f)});
    // No finger-up event follows, so the release must come from the background event itself. A
    // finger 1 still held would make finger 9 below a second touch that does not press.
    frame({plain(SDL_APP_WILLENTERBACKGROUND)});
    EXPECT_TRUE(in.pointerReleased);
    EXPECT_EQ(in.touchCount, 0);
    // Back in the game, a new finger is the pointer again.
    frame({finger(SDL_FINGERDOWN, 9, 0.25f, 0.5f)});
    EXPECT_TRUE(in.pointerPressed);
    expectPointer(135, 480);
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

TEST_F(SdlInputTest, APhonesBackgroundAndADesktopsMinimiseAreEachToldOnce) {
    // All four pairings run on the same input, including mixed ones such as a minimise ended by an
    // app event. Each round has to finish in the foreground, or the first check of the next one
    // fails.
    const SDL_Event away[] = {plain(SDL_APP_WILLENTERBACKGROUND), windowEvent(SDL_WINDOWEVENT_MINIMIZED)};
    const SDL_Event back[] = {plain(SDL_APP_DIDENTERFOREGROUND), windowEvent(SDL_WINDOWEVENT_RESTORED)};
    for (const SDL_Event& a : away) {
        for (const SDL_Event& b : back) {
            SCOPED_TRACE(testing::Message() << "away " << int(a.type) << " back " << int(b.type));
            EXPECT_TRUE(frame({a}).background);
            EXPECT_FALSE(frame({a, windowEvent(SDL_WINDOWEVENT_MINIMIZED)}).background) << "already away";
            EXPECT_FALSE(frame({}).foreground);
            EXPECT_TRUE(frame({b}).foreground);
            EXPECT_FALSE(frame({b}).foreground) << "already back";
        }
    }
    // The loop ended in the foreground, and a window also sends RESTORED when it leaves the
    // maximised state, so this event alone must not count as coming back.
    EXPECT_FALSE(frame({windowEvent(SDL_WINDOWEVENT_RESTORED)}).foreground) << "un-maximising is no return";
}

TEST_F(SdlInputTest, KeysAndQuitLastOneFrameAndRepeatsAreIgnored) {
    struct Case {
        SDL_Event event;
        // A pointer to member lets one table name a different flag for each event.
        bool eng::InputState::*flag;
    };
    const Case cases[] = {
        {key(SDLK_ESCAPE), &eng::InputState::keyBack}, {key(SDLK_AC_BACK), &eng::InputState::keyBack},
        {key(SDLK_a), &eng::InputState::keyA},         {key(SDLK_0), &eng::InputState::key0},
        {key(SDLK_KP_0), &eng::InputState::key0},      {plain(SDL_QUIT), &eng::InputState::quit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.event.type << " key " << c.event.key.keysym.sym);
        EXPECT_TRUE(frame({c.event}).*c.flag);
        EXPECT_FALSE(frame({}).*c.flag);
    }
    EXPECT_FALSE(frame({key(SDLK_ESCAPE, true)}).keyBack);
    // An unlisted key must not set the flag of another one.
    EXPECT_FALSE(frame({key(SDLK_b)}).keyA);
}

}  // namespace

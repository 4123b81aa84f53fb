#pragma once
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Widgets.h"

namespace eng {
class Runtime;
}

// The settings card, on the object named "Settings" of the menu and of the game screens: the switches
// of the sound effects (the saved "snd"), the music ("music") and the vibration ("vibrate", offered
// only where the platform can vibrate), and "how to play", which arms the first-play guidance again
// ("guideDone" back to 0). Each switch is saved the moment it is pressed.
class Settings : public eng::Component {
public:
    static constexpr const char* kObjectName = "Settings";

    // What opens and closes: the card's root, under a Modal, so the screen beneath sees no input.
    eng::Ref<eng::Object> panel;
    // A switch as it shows: its pill, faded when off, and the pill's ON / OFF caption.
    struct Switch {
        eng::Ref<eng::Sprite> pill;
        eng::Ref<eng::Label> caption;
    };
    // Each switch; the vibration row's object, hidden where there is no vibration.
    Switch sfx, music, vibrate;
    eng::Ref<eng::Object> vibrateRow;
    // What lies below the vibration row, the card's back and the rows' spacing: without vibration the
    // one moves up a row and the other shrinks by one.
    eng::Ref<eng::Object> lower;
    eng::Ref<eng::Sprite> back;
    float rowStep = 0;

    void start() override;

    void open();
    void close();
    bool isOpen() const;
    void setSfx();
    void setMusic();
    void setVibrate();
    void howToPlay();

    const eng::MethodTable* methods() const override;

private:
    // The switches as the saved values stand (the menu's sound button may have changed one).
    void show();
    // The card with or without its vibration row.
    void fit(bool vibration);
    bool fitted_ = false, withVibration_ = true;
};

// Whether this device can vibrate: a phone's vibrator through the Android bridge, elsewhere what the
// platform offers (a browser's vibration call).
bool vibrationAvailable(eng::Runtime& rt);

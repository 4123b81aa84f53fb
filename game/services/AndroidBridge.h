#pragma once
// The Android bridge as the game needs it: static Java calls and calls on the current activity. A phone
// build wraps JNI behind this; the desktop build uses DesktopAndroidBridge.
#include <string>

#include "engine/Handle.h"

namespace eng {
class Scene;
}

class AndroidBridge {
public:
    virtual ~AndroidBridge() = default;
    // A static method with no arguments whose result is not used.
    virtual void callStatic(const std::string& className, const std::string& method) = 0;
    // A method with one boolean argument on the activity in the runtime player's "currentActivity".
    virtual void callActivity(const std::string& method, bool argument) = 0;
    // Whether the phone has a vibrator (the system's Vibrator service).
    virtual bool hasVibrator() = 0;
    // One buzz of the phone's vibrator, `milliseconds` long.
    virtual void vibrate(int milliseconds) = 0;
};

// The bridge of this build: found if it exists already, else created (it survives screen changes).
eng::Ref<AndroidBridge> androidBridge(eng::Scene& scene);

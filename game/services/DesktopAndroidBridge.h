#pragma once
// The desktop stand-in for the Android bridge: there is no Java side, so every call is recorded and
// logged, and the more-games plug-in is played by a stand-in that knows a settable list of installed
// applications (empty by default, as on a phone with none of the maker's games). It answers as the
// plug-in does, later (on the next frame), by calling `getGames` by name on "MoreManager" with one text
// holding every installed id. Lives on the survivor object "AndroidBridge".
#include <string>
#include <vector>

#include "engine/Component.h"
#include "game/services/AndroidBridge.h"

class DesktopAndroidBridge : public eng::Component, public AndroidBridge {
public:
    static constexpr const char* kObjectName = "AndroidBridge";
    static constexpr const char* kMorePlugin = "com.tovrik.test.MainActivity";

    // Ids of the applications the stand-in plug-in reports as installed.
    std::vector<std::string> installedApps;
    // Every call made, as "Class.method" or "currentActivity.method(true)", oldest first.
    std::vector<std::string> calls;

    void callStatic(const std::string& className, const std::string& method) override;
    void callActivity(const std::string& method, bool argument) override;
    // Recorded as "Vibrator.hasVibrator"; the stand-in is a phone, and phones have one.
    bool hasVibrator() override;
    // Recorded as "Vibrator.vibrate(MS)".
    void vibrate(int milliseconds) override;
    // The plug-in's "loadApps": queues the answer for the next frame.
    void loadApps();

    void update() override;

private:
    bool answerDue_ = false;
};

// The bridge's desktop stand-in, created if needed (for settings and tests).
DesktopAndroidBridge& desktopAndroidBridge(eng::Scene& scene);

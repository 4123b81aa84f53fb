/*
 * Plays the Java side by noting each call as text in `calls` and in the log. One call does more:
 * loadApps on the plug-in class raises a flag, and update() later joins the installed ids into one
 * text and delivers it to the catalogue by name. Both lookup functions lead to the same survivor
 * object.
 */
#include "game/services/DesktopAndroidBridge.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "game/ground/Names.h"

DesktopAndroidBridge& desktopAndroidBridge(eng::Scene& scene) {
    if (auto* bridge = scene.find<DesktopAndroidBridge>(DesktopAndroidBridge::kObjectName)) return *bridge;
    eng::Object& o = scene.createRoot(DesktopAndroidBridge::kObjectName);
    scene.keepAcrossScreens(o);
    return o.add<DesktopAndroidBridge>();
}

eng::Ref<AndroidBridge> androidBridge(eng::Scene& scene) {
    DesktopAndroidBridge& bridge = desktopAndroidBridge(scene);
    return eng::Ref<AndroidBridge>(bridge.object().handle(), &bridge);
}

void DesktopAndroidBridge::callStatic(const std::string& className, const std::string& method) {
    calls.push_back(className + "." + method);
    eng::log("android bridge: " + calls.back());
    // Only this pair of class and method gets a reaction; other static calls end with their
    // record.
    if (className == kMorePlugin && method == "loadApps") loadApps();
}

void DesktopAndroidBridge::callActivity(const std::string& method, bool argument) {
    calls.push_back("currentActivity." + method + (argument ? "(true)" : "(false)"));
    eng::log("android bridge: " + calls.back());
}

bool DesktopAndroidBridge::hasVibrator() {
    calls.push_back("Vibrator.hasVibrator");
    eng::log("android bridge: " + calls.back());
    return true;
}

void DesktopAndroidBridge::vibrate(int milliseconds) {
    calls.push_back("Vibrator.vibrate(" + std::to_string(milliseconds) + ")");
    eng::log("android bridge: " + calls.back());
}

void DesktopAndroidBridge::loadApps() {
    // Being a flag and not a count, it gives several requests made before the next update() a
    // single answer.
    answerDue_ = true;
}

void DesktopAndroidBridge::update() {
    if (!answerDue_) return;
    // Cleared before the answer goes out, so a request made from within getGames queues a new
    // answer instead of being wiped.
    answerDue_ = false;
    std::string answer;
    for (const std::string& id : installedApps) {
        // Ids "a" and "b" become "a,b". An empty list gives an empty text, which is still sent.
        if (!answer.empty()) answer += ",";
        answer += id;
    }
    // The plug-in answers whichever catalogue is up when it is done; with none, the answer is lost.
    if (eng::Object* more = scene().find(names::moreManager)) more->call("getGames", {answer});
}

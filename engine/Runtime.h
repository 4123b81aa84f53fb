#pragma once
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/Atlas.h"
#include "engine/Audio.h"
#include "engine/Http.h"
#include "engine/Object.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Task.h"
#include "engine/Template.h"
#include "engine/Tween.h"

namespace eng {

class Script;
class BoxCollider;

// The game-object runtime: screens of objects, survivors, the frame loop and its schedulers.
// It knows nothing of the game.
class Runtime {
public:
    explicit Runtime(Platform& platform);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime of this process, for the few services that must find it without an object.
    static Runtime* current();

    Platform& platform() { return platform_; }
    bool isAndroid() const { return platform_.isAndroid(); }
    int screenWidth() const { return platform_.screenWidth(); }
    int screenHeight() const { return platform_.screenHeight(); }

    // --- screens
    using ScreenBuilder = std::function<void(Runtime&)>;
    void registerScreen(const std::string& name, ScreenBuilder build);  // list order = position
    void loadScreen(const std::string& name);                           // at the end of the frame
    void loadScreen(int index);
    const std::string& screenName() const { return screen_; }
    const std::vector<std::string>& screenList() const { return screenOrder_; }

    // --- objects
    Object& createRoot(const std::string& name);
    Object& instantiate(const Template& tmpl, Object& parent);
    void keepAcrossScreens(Object& object);
    bool isSurvivor(const Object& object) const;
    const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }
    const std::vector<std::unique_ptr<Object>>& survivors() const { return survivors_; }
    // Searches the live screen, then the survivors. `find` is silent; `findOrLog` says what is missing.
    Object* find(const std::string& name) const;
    Object* findOrLog(const std::string& name) const;
    template <class T>
    T* find(const std::string& name) const {
        Object* o = find(name);
        return o ? o->get<T>() : nullptr;
    }
    // Every object of the live screen and the survivors, depth first.
    void forEachObject(const std::function<void(Object&)>& fn) const;

    // --- time and scheduling
    double time() const { return time_; }
    double deltaTime() const { return delta_; }
    long frameCount() const { return frame_; }
    void invoke(Component& target, const std::string& method, double delay);
    void cancelInvoke(const Component& target, const std::string& method = "");
    // Starts a timed sequence owned by `owner` (it ends with that object); its first step runs now.
    // Each wait counts from the moment the previous one fell due, not from the frame that happened to
    // run it, so a sequence keeps its timeline at any frame rate.
    void startTask(Object& owner, Task task, const Component* starter = nullptr);
    // Stops every sequence `starter` started and every delayed call it asked for. A sequence stopped
    // from inside one of its own steps finishes that step and runs no further.
    void stopAll(const Component& starter);
    Tweens& tweens() { return tweens_; }

    // --- input (this frame). While a Modal is up, components outside it read a frame without input.
    const InputState& input() const { return input_; }
    void setInput(const InputState& in) { input_ = frameInput_ = in; }
    // Canvas units -> screen pixels with the origin at the bottom-left, and back.
    float pixelsPerUnit() const;
    Vec2 canvasToScreen(Vec2 canvas) const;
    Vec2 screenToCanvas(Vec2 screen) const;
    // The collider the pointer would hit at a canvas point, topmost first.
    Object* hitTest(Vec2 canvas) const;
    // The active object named `name` whose collider is topmost (for scripted taps).
    Object* topmostNamed(const std::string& name) const;
    Vec2 colliderCenter(const Object& object) const;

    // --- services
    Atlas& atlas() { return atlas_; }
    const Atlas& atlas() const { return atlas_; }
    Prefs& prefs() { return prefs_; }
    void setPrefs(Prefs prefs) { prefs_ = std::move(prefs); }
    Resources& resources() { return resources_; }
    void setResources(Resources r) { resources_ = std::move(r); }
    Random& random() { return random_; }
    Http& http() { return http_; }
    const AudioClip* clip(const std::string& name) const;
    void addClip(const AudioClip& clip);
    void openUrl(const std::string& url) { platform_.openUrl(url); }
    void log(const std::string& line) const;

    // --- the loop
    // One frame: input, per-frame work, due calls and sequence steps, tweens and clips, contacts,
    // deferred destroys, a requested screen load, drawing.
    void frame();
    // Frames until quit (or `maxFrames` when positive).
    void run(long maxFrames = 0);
    // Ends the loop after this frame; every component hears onApplicationQuit first (once).
    void quit();
    bool quitting() const { return quit_; }
    void setScript(std::unique_ptr<Script> script);
    Script* script() const { return script_.get(); }
    // Game contributions to the scripted state dump.
    using DumpProvider = std::function<void(nlohmann::json&)>;
    void addDumpProvider(DumpProvider p) { dumpProviders_.push_back(std::move(p)); }
    nlohmann::json dump();
    // The frame as the backend will draw it, on the colour the game clears it to (black by default).
    // Sprites wholly off screen are left out, with everything under them when they bound their
    // children; `setCulling(false)` draws everything (to measure).
    DrawList buildDrawList() const;
    void setClearColor(Color color) { clearColor_ = color; }
    void setCulling(bool on) { culling_ = on; }
    // The last frame presented, and how many were: a frame that would show the same is not.
    const DrawList& lastDrawList() const { return lastDraw_; }
    long drawnFrames() const { return drawn_; }

    // Runs `fn`, logging (with the object's name) and swallowing any fault it raises.
    template <class F>
    bool guard(const Object* who, const char* what, F&& fn) const {
        try {
            fn();
            return true;
        } catch (const std::exception& e) {
            reportFault(who, what, e.what());
        } catch (...) {
            reportFault(who, what, "unknown fault");
        }
        return false;
    }

private:
    friend class Object;
    friend class Component;
    void reportFault(const Object* who, const char* what, const char* message) const;
    void openScope();
    void closeScope();
    void registerComponent(Component& c);
    void notifyDestroyed(Object& object);
    void destroyNow(Object& object);
    void applyDestroys();
    void applyScreenLoad();
    void buildScreen(const std::string& name);
    void dispatchPointer();
    void runUpdates();
    void runScheduled();
    void runContacts();
    // Calls `hook` on every component of the live screen and the survivors, each inside the guard.
    void notifyComponents(const char* what, const std::function<void(Component&)>& hook);
    void followScreenSize();
    void findModal();
    bool underModal(const Object& o) const;
    Object* topmostCollider(const std::function<bool(const Object&, const BoxCollider&)>& accept) const;

    Platform& platform_;
    std::map<std::string, ScreenBuilder> screens_;
    std::vector<std::string> screenOrder_;
    std::string screen_;
    std::string pendingScreen_;
    std::vector<std::unique_ptr<Object>> roots_;
    std::vector<std::unique_ptr<Object>> survivors_;
    std::vector<ObjectHandle> pendingDestroy_;

    int scopeDepth_ = 0;
    std::vector<std::pair<ObjectHandle, Component*>> pendingAwake_;

    struct Delayed {
        ObjectHandle owner;
        Component* target;
        std::string method;
        double due;
        long seq;
    };
    std::vector<Delayed> delayed_;
    struct Sequence {
        Task task;
        bool stopped = false;
    };
    struct Running {
        ObjectHandle owner;
        const Component* starter;
        std::shared_ptr<Sequence> sequence;
        double due;
    };
    // Takes the sequences and delayed calls that match out of the schedule; a sequence's coroutine is
    // destroyed at once unless it is running a step.
    void unschedule(const std::function<bool(const ObjectHandle&, const Component*)>& match);
    std::vector<Running> tasks_;
    long seq_ = 0;
    Tweens tweens_;

    struct Contact {
        ObjectHandle body;
        std::vector<ObjectHandle> inside;
    };
    std::vector<Contact> contacts_;

    InputState input_;
    InputState frameInput_;  // the frame's real input, kept while components outside a Modal see none
    ObjectHandle modal_;     // the Modal that takes this frame's input
    int shownWidth_ = 0, shownHeight_ = 0;  // the screen size the live screen was laid out for
    ObjectHandle pressed_;                  // collider object under the pointer when it went down
    ObjectHandle dragScroll_;               // scroll view being dragged
    Vec2 pressAt_;
    bool pressMoved_ = false;

    Atlas atlas_;
    Prefs prefs_;
    Resources resources_;
    Random random_;
    Http http_;
    std::map<std::string, AudioClip> clips_;

    double time_ = 0;
    double delta_ = 0;
    long frame_ = -1;
    bool quit_ = false;
    std::unique_ptr<Script> script_;
    std::vector<DumpProvider> dumpProviders_;
    DrawList lastDraw_;
    Color clearColor_{0, 0, 0, 1};
    long drawn_ = 0;
    bool culling_ = true;
    mutable std::set<std::string> missingSprites_;  // each is logged once
};

}  // namespace eng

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
#include "engine/Clock.h"
#include "engine/Controls.h"
#include "engine/Http.h"
#include "engine/Object.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Store.h"
#include "engine/Task.h"
#include "engine/Template.h"

namespace eng {

class Script;
class BoxCollider;

// The game-object runtime: screens of objects, survivors, the frame loop and its schedulers.
// It knows nothing of the game. What a component reaches of it, it reaches through the narrow faces
// below (Component::clock(), scene(), scheduler(), controls(), store(), sounds()), each in a header
// of its own, so that it need not see the whole runtime.
class Runtime final : public Clock,
                      public Scene,
                      public Scheduler,
                      public Controls,
                      public Store,
                      public Sounds {
public:
    explicit Runtime(Platform& platform);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime of this process, for the few services that must find it without an object.
    static Runtime* current();

    Platform& platform() { return platform_; }
    bool isAndroid() const { return platform_.isAndroid(); }
    int screenWidth() const override { return platform_.screenWidth(); }
    int screenHeight() const override { return platform_.screenHeight(); }

    // --- screens
    using ScreenBuilder = std::function<void(Runtime&)>;
    void registerScreen(const std::string& name, ScreenBuilder build);  // list order = position
    void loadScreen(const std::string& name) override;
    void loadScreen(int index) override;
    const std::string& screenName() const override { return screen_; }
    const std::vector<std::string>& screenList() const override { return screenOrder_; }

    // --- objects (Scene)
    Object& createRoot(const std::string& name) override;
    Object& instantiate(const Template& tmpl, Object& parent) override;
    void keepAcrossScreens(Object& object) override;
    bool isSurvivor(const Object& object) const override;
    const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }
    const std::vector<std::unique_ptr<Object>>& survivors() const { return survivors_; }
    using Scene::find;
    Object* find(const std::string& name) const override;
    Object* findOrLog(const std::string& name) const override;
    void forEachObject(const std::function<void(Object&)>& fn) const override;

    // --- scheduling (Scheduler); the time is the Clock's
    void invoke(Component& target, const std::string& method, double delay) override;
    void cancelInvoke(const Component& target, const std::string& method = "") override;
    void startTask(Object& owner, Task task, const Component* starter = nullptr) override;
    void stopAll(const Component& starter) override;

    // --- input (Controls)
    void setInput(const InputState& in) { input_ = frameInput_ = in; }
    float pixelsPerUnit() const override;
    Vec2 canvasToScreen(Vec2 canvas) const override;
    Vec2 screenToCanvas(Vec2 screen) const override;
    Object* hitTest(Vec2 canvas) const override;
    Object* topmostNamed(const std::string& name) const override;
    Vec2 colliderCenter(const Object& object) const override;

    // --- services; the saved values and resources are the Store's, the clips the Sounds'
    Atlas& atlas() { return atlas_; }
    const Atlas& atlas() const { return atlas_; }
    Random& random() { return random_; }
    Http& http() { return http_; }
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
    // The last frame presented; the Clock counts them.
    const DrawList& lastDrawList() const { return lastDraw_; }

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

    struct Contact {
        ObjectHandle body;
        std::vector<ObjectHandle> inside;
    };
    std::vector<Contact> contacts_;

    InputState frameInput_;  // the frame's real input, kept while components outside a Modal see none
    ObjectHandle modal_;     // the Modal that takes this frame's input
    int shownWidth_ = 0, shownHeight_ = 0;  // the screen size the live screen was laid out for
    ObjectHandle pressed_;                  // collider object under the pointer when it went down
    ObjectHandle dragScroll_;               // scroll view being dragged
    Vec2 pressAt_;
    bool pressMoved_ = false;

    Atlas atlas_;
    Random random_;
    Http http_;

    bool quit_ = false;
    std::unique_ptr<Script> script_;
    std::vector<DumpProvider> dumpProviders_;
    DrawList lastDraw_;
    Color clearColor_{0, 0, 0, 1};
    bool culling_ = true;
    mutable std::set<std::string> missingSprites_;  // each is logged once
};

}  // namespace eng

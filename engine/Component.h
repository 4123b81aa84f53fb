#pragma once
#include <string>

#include "engine/Call.h"
#include "engine/Handle.h"
#include "engine/Task.h"

namespace eng {

class Atlas;
class Clock;
class Controls;
class Http;
class Object;
class Platform;
class Random;
class Runtime;
class Scene;
class Scheduler;
class Sounds;
class Store;

// A behaviour attached to an object. The runtime calls the hooks: awake when the object is created
// (after its layout or template has filled its fields), start before its first frame while active,
// update every frame while enabled and active, onDestroy when the object goes.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    virtual void awake() {}
    virtual void start() {}
    virtual void update() {}
    virtual void onDestroy() {}
    // The screen has changed size: follow its new shape as a fresh screen load would.
    virtual void onResize() {}
    // The application goes to the background (true) or comes back (false).
    virtual void onApplicationPause(bool /*paused*/) {}
    // The program is about to end (the window's close button, a script's quit).
    virtual void onApplicationQuit() {}
    // A moving body has come into this object's trigger area.
    virtual void onTriggerEnter(Object& /*body*/) {}
    // The operations reachable by name; none by default.
    virtual const MethodTable* methods() const { return nullptr; }

    Object& object() const { return *owner_; }
    Runtime& runtime() const;
    // The parts of the runtime a component reaches, each with a header of its own (engine/Clock.h,
    // Scene.h, Scheduler.h, Controls.h, Store.h, Audio.h, Platform.h, Atlas.h, Random.h, Http.h).
    const Clock& clock() const;
    Scene& scene() const;
    Scheduler& scheduler() const;
    const Controls& controls() const;
    Store& store() const;
    Sounds& sounds() const;
    Platform& platform() const;
    Atlas& atlas() const;
    Random& random() const;
    Http& http() const;
    bool enabled = true;
    bool started() const { return started_; }

    // Delayed call of one of this component's operations by name.
    void invoke(const std::string& method, double delay);
    void cancelInvoke();
    void cancelInvoke(const std::string& method);
    // Starts a timed sequence owned by this component's object; its first step runs now.
    void startCoroutine(Task task);
    // Stops every sequence this component started and every delayed call it asked for, at once.
    void stopAll();

private:
    friend class Object;
    friend class Runtime;
    Object* owner_ = nullptr;
    bool started_ = false;
    bool awoken_ = false;
};

}  // namespace eng

#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Call.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Vec.h"

namespace eng {

class Atlas;
class Clock;
class Controls;
class Http;
class Platform;
class Random;
class Runtime;
class Scene;
class Scheduler;
class Sounds;
class Store;

// A node of the scene tree: a name, an active flag, a local position and scale, components and
// children. A parent owns its children; the runtime owns the roots.
class Object {
public:
    Object(Runtime& runtime, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::string name;
    Vec3 position;
    Vec3 scale{1, 1, 1};

    Runtime& runtime() const { return *runtime_; }
    // The parts of the runtime, as Component gives them.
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
    ObjectHandle handle() const { return handle_; }
    Ref<Object> ref() { return Ref<Object>(handle_, this); }

    bool activeSelf() const { return active_; }
    void setActive(bool active) { active_ = active; }
    bool activeInHierarchy() const;
    bool destroyed() const { return pendingDestroy_; }

    Object* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
    Object& addChild(const std::string& childName);
    // First direct child with that name, or null.
    Object* child(const std::string& childName) const;
    // First descendant with that name (depth first), or null.
    Object* findInChildren(const std::string& childName) const;

    template <class T, class... A>
    T& add(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* getInChildren() const {
        if (auto* t = get<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->getInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls an operation by name on the first component that publishes it. A missing operation
    // or wrong arguments write one log line and do nothing. Returns whether it ran.
    bool call(const std::string& method, const Args& args = {});
    bool hasMethod(const std::string& method) const;

    // Destroys this object and its subtree at the end of the frame.
    void destroy();

    Vec3 worldPosition() const;
    Vec3 worldScale() const;

private:
    friend class Runtime;
    void attach(std::unique_ptr<Component> c);

    Runtime* runtime_;
    ObjectHandle handle_;
    Object* parent_ = nullptr;
    bool active_ = true;
    bool pendingDestroy_ = false;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
Ref<T> refOf(T& component) {
    return Ref<T>(component.object().handle(), &component);
}
template <class T>
Ref<T> refOf(T* component) {
    return component ? refOf(*component) : Ref<T>();
}

}  // namespace eng

#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace eng {

struct Template;

// The objects of the live screen and the survivors of screen changes: making, finding and keeping
// them, and changing screens.
class Scene {
public:
    // The scene of this process's runtime, for the few services that must find it without an object.
    static Scene* current();

    virtual Object& createRoot(const std::string& name) = 0;
    virtual Object& instantiate(const Template& tmpl, Object& parent) = 0;
    virtual void keepAcrossScreens(Object& object) = 0;
    virtual bool isSurvivor(const Object& object) const = 0;
    // Searches the live screen, then the survivors. `find` is silent; `findOrLog` says what is missing.
    virtual Object* find(const std::string& name) const = 0;
    virtual Object* findOrLog(const std::string& name) const = 0;
    template <class T>
    T* find(const std::string& name) const {
        Object* o = find(name);
        return o ? o->get<T>() : nullptr;
    }
    // Every object of the live screen and the survivors, depth first.
    virtual void forEachObject(const std::function<void(Object&)>& fn) const = 0;

    virtual void loadScreen(const std::string& name) = 0;  // at the end of the frame
    virtual void loadScreen(int index) = 0;                // by position in the screen list
    virtual const std::string& screenName() const = 0;
    virtual const std::vector<std::string>& screenList() const = 0;

protected:
    Scene() = default;
    ~Scene() = default;
};

}  // namespace eng

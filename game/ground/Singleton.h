#pragma once
#include <mutex>
#include <string>

#include "engine/Object.h"

// The live component of the runtime that `get` finds on an object, else one `add`ed to a new root named
// `name` that survives screen changes; `known` while a runtime is up and it is still set. Null without
// a runtime. Out of line, so a service's header need not see the runtime.
eng::Component* singletonFor(eng::Component* known, const char* name, eng::Component* (*get)(eng::Object&),
                             eng::Component& (*add)(eng::Object&));

// A service that exists once per process and survives screen changes. T names its object through
// `static constexpr const char* kTypeName`.
template <class T>
class Singleton : public eng::Component {
public:
    static inline eng::Ref<T> _instance;
    static inline std::mutex _lock;
    static inline bool applicationIsQuitting = false;

    static T* Instance() {
        if (applicationIsQuitting) return nullptr;
        std::lock_guard<std::mutex> guard(_lock);
        eng::Component* found = singletonFor(
            _instance.get(), T::kTypeName, [](eng::Object& o) -> eng::Component* { return o.get<T>(); },
            [](eng::Object& o) -> eng::Component& { return o.add<T>(); });
        if (!found) return nullptr;
        if (!_instance) _instance = eng::refOf(*static_cast<T*>(found));
        return _instance.get();
    }

    void onDestroy() override {
        if (_instance.get() == static_cast<T*>(this)) applicationIsQuitting = true;
    }
};

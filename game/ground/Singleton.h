#pragma once
#include <mutex>
#include <string>

#include "engine/Object.h"
#include "engine/Runtime.h"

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
        eng::Runtime* rt = eng::Runtime::current();
        if (!rt) return nullptr;
        if (!_instance) {
            int live = 0;
            T* found = nullptr;
            rt->forEachObject([&](eng::Object& o) {
                if (o.destroyed()) return;
                if (T* t = o.get<T>()) {
                    ++live;
                    if (!found) found = t;
                }
            });
            if (found) _instance = eng::refOf(*found);
            if (live < 2 && !_instance) {
                eng::Object& o = rt->createRoot(T::kTypeName);
                T& t = o.add<T>();
                _instance = eng::refOf(t);
                rt->keepAcrossScreens(o);
            }
        }
        return _instance.get();
    }

    void onDestroy() override {
        if (_instance.get() == static_cast<T*>(this)) applicationIsQuitting = true;
    }
};

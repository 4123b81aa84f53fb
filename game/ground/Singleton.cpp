#include "game/ground/Singleton.h"

#include "engine/Runtime.h"

eng::Component* singletonFor(eng::Component* known, const char* name, eng::Component* (*get)(eng::Object&),
                             eng::Component& (*add)(eng::Object&)) {
    eng::Runtime* rt = eng::Runtime::current();
    if (!rt) return nullptr;
    if (known) return known;
    // The first live one, as a service made before this lookup is the one everything already uses.
    eng::Component* found = nullptr;
    rt->forEachObject([&](eng::Object& o) {
        if (!found && !o.destroyed()) found = get(o);
    });
    if (found) return found;
    eng::Object& o = rt->createRoot(name);
    eng::Component& made = add(o);
    rt->keepAcrossScreens(o);
    return &made;
}

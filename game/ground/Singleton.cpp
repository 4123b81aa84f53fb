#include "game/ground/Singleton.h"

#include "engine/Scene.h"

eng::Component* singletonFor(eng::Component* known, const char* name, eng::Component* (*get)(eng::Object&),
                             eng::Component& (*add)(eng::Object&)) {
    eng::Scene* scene = eng::Scene::current();
    if (!scene) return nullptr;
    if (known) return known;
    // The first live one, as a service made before this lookup is the one everything already uses.
    eng::Component* found = nullptr;
    scene->forEachObject([&](eng::Object& o) {
        if (!found && !o.destroyed()) found = get(o);
    });
    if (found) return found;
    eng::Object& o = scene->createRoot(name);
    eng::Component& made = add(o);
    scene->keepAcrossScreens(o);
    return &made;
}

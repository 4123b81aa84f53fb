#pragma once
#include <utility>

#include "engine/Prefs.h"
#include "engine/Resources.h"

namespace eng {

// What the game keeps and reads: its saved values and its text resources.
class Store {
public:
    // The store of this process's runtime, for the few services that must find it without an object.
    static Store* current();

    Prefs& prefs() { return prefs_; }
    const Prefs& prefs() const { return prefs_; }
    void setPrefs(Prefs prefs) { prefs_ = std::move(prefs); }
    Resources& resources() { return resources_; }
    const Resources& resources() const { return resources_; }
    void setResources(Resources r) { resources_ = std::move(r); }

protected:
    Store() = default;
    ~Store() = default;
    Prefs prefs_;
    Resources resources_;
};

}  // namespace eng

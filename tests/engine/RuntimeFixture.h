#pragma once
// The runtime on a test backend, with a probe component that records its callbacks, for the engine's
// unit tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Runtime.h"
#include "tests/engine/TestPlatform.h"

namespace test {

using eng::Object;
using eng::Runtime;

// Records what happens to it, for checking the order and timing of the runtime's callbacks.
struct Probe : eng::Component {
    std::vector<std::string>* events = nullptr;
    void note(const std::string& e) {
        if (events) events->push_back(e);
    }
    void awake() override { note("awake " + object().name); }
    void start() override { note("start " + object().name); }
    void onDestroy() override { note("destroy " + object().name); }
    void onTriggerEnter(Object& body) override { note("enter " + object().name + " by " + body.name); }
    void ping() { note("ping " + object().name); }
    void add(int a, float b) { note("add " + std::to_string(a + int(b))); }
    void pick(Object* o) { note(std::string("pick ") + (o ? o->name : "none")); }
    const eng::MethodTable* methods() const override {
        static const eng::MethodTable t{eng::method("ping", &Probe::ping), eng::method("add", &Probe::add),
                                        eng::method("pick", &Probe::pick)};
        return &t;
    }
};

class RuntimeTest : public ::testing::Test {
protected:
    test::TestPlatform platform;
    Runtime rt{platform};
    std::vector<std::string> events;

    Probe& probe(Object& o) {
        auto& p = o.add<Probe>();
        p.events = &events;
        return p;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame();
    }
};

}  // namespace test

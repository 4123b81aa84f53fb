#pragma once
// A runtime with the advertising and games-service manager on a test backend, driven frame by frame.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Script.h"
#include "game/ground/Vars.h"
#include "game/services/AdMobManager.h"
#include "game/services/DesktopAdClient.h"
#include "game/services/DesktopGamesClient.h"
#include "game/services/ServerGamesClient.h"
#include "tests/engine/TestPlatform.h"

namespace test {

// Stands in for a game controller that a granted reward is passed on to, by name.
struct ContinueProbe : eng::Component {
    int continues = 0;
    void continueGame() { ++continues; }
    const eng::MethodTable* methods() const override {
        static const eng::MethodTable t{eng::method("continueGame", &ContinueProbe::continueGame)};
        return &t;
    }
};

class ServicesFixture : public ::testing::Test {
protected:
    TestPlatform platform;
    std::unique_ptr<eng::Runtime> rt;
    eng::LogCapture logs;
    std::stringstream scriptOut;

    void SetUp() override {
        Vars::reset();
        ServerGamesClient::serverURL.clear();  // the local stand-in, whatever a game run before set
    }
    void TearDown() override {
        rt.reset();
        Vars::reset();
    }

    // A runtime whose "is this Android?" answers `android`, with saved values already in its store.
    void start(bool android, std::initializer_list<std::pair<const char*, int>> saved = {}) {
        platform.android = android;
        rt = std::make_unique<eng::Runtime>(platform);
        for (auto& [key, value] : saved) rt->prefs().set(key, value);
        rt->frame();  // frame 0: the clock starts
    }
    AdMobManager& manager() { return *AdMobManager::Instance(); }
    AdMobManager& init() {
        AdMobManager& m = manager();
        m.Init();
        return m;
    }
    DesktopAdClient& network() { return *rt->find<DesktopAdClient>(DesktopAdClient::kObjectName); }
    DesktopGamesClient& games() { return *rt->find<DesktopGamesClient>(DesktopGamesClient::kObjectName); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) rt->frame();
    }
    // Runs frames until `seconds` more of game time have passed.
    void advance(double seconds) {
        double end = rt->time() + seconds;
        while (rt->time() + 1e-6 < end) rt->frame();
    }
    // One scripted line now: a tap (press and release over two frames) or a key.
    void script(const std::string& line) {
        rt->setScript(eng::Script::parse("at " + std::to_string(rt->time()) + " " + line, scriptOut));
        frames(2);
    }
    void tap(const std::string& name) { script("tap " + name); }

    bool active(const std::string& name) {
        eng::Object* o = rt->find(name);
        return o && o->activeInHierarchy();
    }
    ContinueProbe& game(const std::string& name) { return rt->createRoot(name).add<ContinueProbe>(); }
};

}  // namespace test

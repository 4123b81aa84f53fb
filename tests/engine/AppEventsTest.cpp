// What the runtime tells components about the application around them: a new screen size, going to
// the background and back, the end of the program; and a Modal overlay that takes all input.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Script.h"
#include "engine/Widgets.h"
#include "tests/engine/TestPlatform.h"

namespace {

using eng::Object;
using eng::Runtime;

// Writes each event into a list shared by all listeners, prefixed with its object's name, so one
// comparison checks both who was told and in what order. note() uses the list without a null
// check, so a Listener has to be made through AppEvents::listener().
struct Listener : eng::Component {
    std::vector<std::string>* events = nullptr;
    bool sawBack = false, sawPress = false;
    void note(const std::string& e) { events->push_back(object().name + " " + e); }
    void onResize() override {
        note("resize " + std::to_string(runtime().screenWidth()) + "x" +
             std::to_string(runtime().screenHeight()));
    }
    void onApplicationPause(bool paused) override { note(paused ? "background" : "foreground"); }
    void onApplicationQuit() override { note("quit"); }
    void update() override {
        // The flags stay set once raised, so a press seen during a single frame can still be
        // checked after the script has ended.
        sawBack = sawBack || runtime().input().keyBack;
        sawPress = sawPress || runtime().input().pointerPressed;
    }
    void ping() { note("ping"); }
    // Lets eng::Call reach ping() by its name; the table is static, built once and shared by every
    // Listener.
    const eng::MethodTable* methods() const override {
        static const eng::MethodTable t{eng::method("ping", &Listener::ping)};
        return &t;
    }
};

class AppEvents : public ::testing::Test {
protected:
    test::TestPlatform platform;
    Runtime rt{platform};
    std::vector<std::string> events;
    std::stringstream out;

    Listener& listener(Object& o) {
        auto& l = o.add<Listener>();
        l.events = &events;
        return l;
    }
    // Plays a script whose times count from now, to its end and one frame more.
    void play(const std::string& text) {
        // Each line has to start with "at" and a number. Only the number changes: with the runtime
        // at 2 s, "at 0.1 quit" becomes "at 2.1 quit", so a test can play several scripts one
        // after another.
        std::stringstream in(text), shifted;
        for (std::string at, t, rest; in >> at >> t && std::getline(in, rest);)
            shifted << "at " << std::stod(t) + rt.time() << rest << "\n";
        auto script = eng::Script::parse(shifted.str(), out);
        ASSERT_TRUE(script);
        // Taken before the move, because the runtime owns the script afterwards and the loop still
        // has to ask whether it is finished.
        eng::Script* s = script.get();
        rt.setScript(std::move(script));
        while (!s->finished() && !rt.quitting()) rt.frame();
        rt.frame();
    }
};

TEST_F(AppEvents, EveryComponentHearsOfEachNewSizeTheBackgroundAndTheQuitOnce) {
    rt.registerScreen("A", [&](Runtime& r) { listener(r.createRoot("game")); });
    rt.loadScreen("A");
    Object& service = rt.createRoot("service");
    rt.keepAcrossScreens(service);
    listener(service);

    // The resize at 0.6 is never due: the loop in play() ends at the quit, and only one more frame
    // follows.
    play(
        "at 0.1 resize 400 1000\nat 0.2 resize 400 1000\nat 0.3 background\nat 0.4 foreground\n"
        "at 0.5 quit\nat 0.6 resize 800 600\n");
    EXPECT_EQ(events, (std::vector<std::string>{"game resize 400x1000", "service resize 400x1000",
                                                "game background", "service background", "game foreground",
                                                "service foreground", "game quit", "service quit"}))
        << "the same size twice is one change; nothing after the quit";
    rt.quit();
    EXPECT_EQ(events.size(), 8u) << "the quit is told once";
}

TEST_F(AppEvents, ASizeChangedBeforeTheFirstFrameIsAChangeToo) {
    rt.registerScreen("A", [&](Runtime& r) { listener(r.createRoot("game")); });
    rt.loadScreen("A");
    platform.requestSize(600, 900);
    rt.frame();
    EXPECT_EQ(events, (std::vector<std::string>{"game resize 600x900"}));
}

TEST_F(AppEvents, AModalTakesTheKeysAndThePointerFromEverythingOutsideIt) {
    Listener* game = nullptr;
    Listener* inside = nullptr;
    rt.registerScreen("A", [&](Runtime& r) {
        Object& g = r.createRoot("game");
        game = &listener(g);
        Object& button = r.createRoot("gameButton");
        // Larger than the screen, so a press that got past the overlay would click the button.
        button.add<eng::BoxCollider>().size = {2000, 2000};
        button.add<eng::Button>().onClick = eng::Call{g.ref(), "ping", {}};

        Object& overlay = r.createRoot("overlay");
        auto& modal = overlay.add<eng::Modal>();
        modal.onBack = eng::Call{g.ref(), "ping", {}};
        Object& content = overlay.addChild("content");
        inside = &listener(content);
        // Starts inactive, so the first script shows what the same input does without the overlay.
        overlay.setActive(false);
    });
    rt.loadScreen("A");
    rt.frame();

    play("at 0 key back\nat 0.05 tap gameButton\n");
    EXPECT_TRUE(game->sawBack);
    EXPECT_TRUE(game->sawPress);
    EXPECT_EQ(events, (std::vector<std::string>{"game ping"})) << "without the overlay the button works";

    events.clear();
    // Without this, what the first script raised would still be set and the checks below would
    // fail.
    game->sawBack = game->sawPress = false;
    rt.find("overlay")->setActive(true);
    play("at 0 key back\nat 0.05 press 0 0\nat 0.1 release 0 0\n");
    EXPECT_FALSE(game->sawBack) << "the game underneath sees no key";
    EXPECT_FALSE(game->sawPress) << "nor the pointer";
    EXPECT_TRUE(inside->sawBack);
    EXPECT_TRUE(inside->sawPress);
    // This one ping comes from the modal's onBack, which calls the same method as the button; a
    // click getting through would add a second.
    EXPECT_EQ(events, (std::vector<std::string>{"game ping"})) << "the back key is the overlay's; no click";
}

TEST_F(AppEvents, ScriptRefusesABadResize) {
    eng::LogCapture logs;
    // play() asserts that parsing returns a script, so bad lines have to be reported without the
    // whole script being refused. Both the first and the third line are reported, so one bad line
    // does not hide the next.
    play("at 0 resize 400\nat 0 resize 8 8\nat 0 background now\n");
    EXPECT_TRUE(logs.contains("resize needs W H"));
    EXPECT_TRUE(logs.contains("background takes nothing"));
    EXPECT_EQ(platform.width, 540);
}

}  // namespace

/*
 * Checks the runtime's timing rules: when objects die, when screens change, and when sequences and
 * delayed calls run. Tests build a screen, step frames by hand and compare the shared event log,
 * or a log of their own, with the exact order expected. The first screen load takes effect at
 * once, while later loads and destroys wait for the end of a frame, so the checks on either side
 * of a frame call differ on purpose.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Task.h"
#include "tests/engine/RuntimeFixture.h"

namespace {

using eng::Object;
using eng::Runtime;
using test::Probe;
using test::RuntimeTest;

// Counts before it throws, so updates shows how often the runtime called it even though no call
// returns normally.
struct Faulty : eng::Component {
    int updates = 0;
    void update() override {
        ++updates;
        throw std::runtime_error("boom");
    }
};

TEST_F(RuntimeTest, HandleReadsEmptyAfterDestroyAtEndOfFrame) {
    rt.registerScreen("A", [](Runtime& r) { r.createRoot("root").addChild("leaf"); });
    rt.loadScreen("A");
    Object* leaf = rt.find("leaf");
    ASSERT_NE(leaf, nullptr);
    eng::Ref<Object> ref = leaf->ref();
    eng::Ref<Object> rootRef = rt.find("root")->ref();
    // Only the root is destroyed; the handle to its leaf must empty as well, because children go
    // with their parent.
    rootRef->destroy();
    EXPECT_TRUE(ref) << "destroying is deferred to the end of the frame";
    EXPECT_EQ(rt.find("root"), nullptr) << "a dying object is no longer found";
    rt.frame();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(rootRef);
    // A new object reusing the slot must not revive the old handle.
    rt.createRoot("other");
    EXPECT_FALSE(ref);
}

TEST_F(RuntimeTest, ScreenLoadDiscardsObjectsButKeepsSurvivors) {
    rt.registerScreen("A", [&](Runtime& r) {
        probe(r.createRoot("screenObj"));
        Object& keep = r.createRoot("service");
        probe(keep);
        r.keepAcrossScreens(keep);
    });
    rt.registerScreen("B", [&](Runtime& r) { probe(r.createRoot("bObj")); });
    rt.loadScreen("A");
    auto screenRef = rt.find("screenObj")->ref();
    rt.frame();
    rt.loadScreen("B");
    EXPECT_EQ(rt.screenName(), "A") << "the load waits for the end of the frame";
    rt.frame();
    EXPECT_EQ(rt.screenName(), "B");
    EXPECT_FALSE(screenRef);
    EXPECT_NE(rt.find("service"), nullptr);
    EXPECT_NE(rt.find("bObj"), nullptr);
    EXPECT_NE(std::find(events.begin(), events.end(), "destroy screenObj"), events.end());
    EXPECT_EQ(std::find(events.begin(), events.end(), "destroy service"), events.end());
    // Screens can also be loaded by number, in the order they were registered: A was first, so it
    // is 0.
    rt.loadScreen(0);
    rt.frame();
    EXPECT_EQ(rt.screenName(), "A");
    // A screen of several roots with children goes whole.
    rt.registerScreen("C", [&](Runtime& r) {
        // The probes sit on the leaves, not the roots, so five "destroy leaf" notes prove that the
        // teardown reached the children.
        for (int i = 0; i < 5; ++i) probe(r.createRoot("c" + std::to_string(i)).addChild("leaf"));
    });
    rt.loadScreen("C");
    rt.frame();
    rt.loadScreen("B");
    rt.frame();
    EXPECT_EQ(std::count(events.begin(), events.end(), "destroy leaf"), 5);
    EXPECT_EQ(rt.find("c3"), nullptr);
}

TEST_F(RuntimeTest, AwakeRunsAfterTheLayoutFilledFieldsAndStartBeforeFirstUpdate) {
    rt.registerScreen("A", [&](Runtime& r) {
        Object& a = r.createRoot("a");
        // probe() sets the event log only after add has returned. If awake ran inside add, the log
        // pointer would still be null and "awake a" would never be noted.
        probe(a);
        events.push_back("layout done");
    });
    rt.loadScreen("A");
    EXPECT_EQ(events, (std::vector<std::string>{"layout done", "awake a"}));
    rt.frame();
    EXPECT_EQ(events.back(), "start a");
}

// The parameters are references that the suspended sequence goes on using, so the runtime and the
// log must outlive it.
eng::Task steps(Runtime& rt, std::vector<std::pair<std::string, long>>& log) {
    log.push_back({"first", rt.frameCount()});
    co_await eng::wait(0.1);
    log.push_back({"second", rt.frameCount()});
    co_await eng::wait(0.03);
    log.push_back({"third", rt.frameCount()});
}

TEST_F(RuntimeTest, SequenceRunsFirstStepAtOnceAndResumesOnTheFrameThatReachesTheWait) {
    rt.registerScreen("A", [](Runtime& r) { r.createRoot("owner"); });
    rt.loadScreen("A");
    std::vector<std::pair<std::string, long>> log;
    rt.frame();  // frame 0, time 0
    rt.startTask(*rt.find("owner"), steps(rt, log));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].second, 0);
    // At 60 steps a second, frame 7 is at 0.1167 s, still short of 0.13, which is why the third
    // entry falls on frame 8.
    frames(12);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].second, 6) << "0.1 s at 60 steps a second is frame 6";
    EXPECT_EQ(log[2].second, 8) << "0.13 s is reached at frame 8 (0.1333 s)";
}

// Steps of 0.3 s on a slow machine: four frames a second.
eng::Task every(Runtime& rt, std::vector<double>& at, int steps) {
    for (int i = 0; i < steps; ++i) {
        at.push_back(rt.time());
        co_await eng::wait(0.3);
    }
    // One entry more than there are waits: four steps give five times, the last taken after the
    // final wait.
    at.push_back(rt.time());
}

TEST_F(RuntimeTest, SequenceWaitsCountFromWhenTheyFellDueSoItsTimelineNeverDrifts) {
    platform.step = 0.25;
    rt.registerScreen("A", [](Runtime& r) { r.createRoot("owner"); });
    rt.loadScreen("A");
    rt.frame();
    std::vector<double> at;
    rt.startTask(*rt.find("owner"), every(rt, at, 4));
    // Eight frames of 0.25 s reach 2.0 s, far enough for a drifting timeline to finish too, so a
    // failure would show wrong times and not a missing entry.
    frames(8);
    // Due at 0.3, 0.6, 0.9 and 1.2 s: each step runs on the first frame at or past its time. Counting
    // each wait from the late frame that ran the step before would give 0.5, 1.0, 1.5 and 2.0.
    EXPECT_EQ(at, (std::vector<double>{0, 0.5, 0.75, 1.0, 1.25}));
}

// A sequence of one component that notes its steps and, through a local, the moment it is gone.
struct Farewell {
    std::vector<std::string>& events;
    std::string name;
    // Runs when the sequence's locals are destroyed, whether it reached its end or was stopped
    // while waiting.
    ~Farewell() { events.push_back(name + " gone"); }
};

// The name is taken by value so that the sequence owns it across its waits; a reference to the
// caller's temporary would dangle after the first one.
eng::Task noted(Probe& p, std::string name, bool stopsItself = false) {
    Farewell farewell{*p.events, name};
    p.note(name + " 1");
    co_await eng::wait(0.1);
    p.note(name + " 2");
    // Stopping from inside cannot remove the step that is running: the code goes on to the next
    // wait, and the sequence ends there without reaching step 3.
    if (stopsItself) p.stopAll();
    p.note(name + " 2 ends");
    co_await eng::wait(0.1);
    p.note(name + " 3");
}

TEST_F(RuntimeTest, StopAllEndsEverySequenceAndDelayedCallOfOneComponentAtOnce) {
    Probe* a = nullptr;
    Probe* b = nullptr;
    rt.registerScreen("A", [&](Runtime& r) {
        Object& owner = r.createRoot("owner");
        a = &probe(owner);
        b = &probe(owner);  // the same object: stopping is per component
    });
    rt.loadScreen("A");
    rt.frame();
    events.clear();
    a->startCoroutine(noted(*a, "a"));
    a->startCoroutine(noted(*a, "a'"));
    // Both probes sit on one object and would note the same "ping owner", so a single ping in the
    // final log means that this call was dropped and b's was kept.
    a->invoke("ping", 0.05);
    b->startCoroutine(noted(*b, "b"));
    b->invoke("ping", 0.05);
    a->stopAll();
    EXPECT_EQ(events, (std::vector<std::string>{"a 1", "a' 1", "b 1", "a gone", "a' gone"}))
        << "the stopped sequences are gone at once";
    events.clear();
    // Twenty frames are a third of a second, enough for b's ping at 0.05 s and its steps at 0.1
    // and 0.2 s, and for anything of a's that had wrongly survived.
    frames(20);
    EXPECT_EQ(events, (std::vector<std::string>{"ping owner", "b 2", "b 2 ends", "b 3", "b gone"}));
}

TEST_F(RuntimeTest, SequenceThatStopsItsOwnComponentFinishesThatStepAndNoMore) {
    Probe* a = nullptr;
    rt.registerScreen("A", [&](Runtime& r) { a = &probe(r.createRoot("owner")); });
    rt.loadScreen("A");
    rt.frame();
    events.clear();
    a->startCoroutine(noted(*a, "a", true));
    // Due at 0.5 s, frame 30, well within the 40 frames run. The stop at 0.1 s must take it away,
    // so no ping is expected.
    a->invoke("ping", 0.5);
    frames(40);
    EXPECT_EQ(events, (std::vector<std::string>{"a 1", "a 2", "a 2 ends", "a gone"}));
}

TEST_F(RuntimeTest, SequenceEndsWithItsObject) {
    rt.registerScreen("A", [](Runtime& r) { r.createRoot("owner"); });
    rt.loadScreen("A");
    std::vector<std::pair<std::string, long>> log;
    rt.frame();
    rt.startTask(*rt.find("owner"), steps(rt, log));
    rt.find("owner")->destroy();
    // Both waits would have ended by 0.13 s, frame 8, so a sequence still alive would have logged
    // more than its first step.
    frames(20);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(RuntimeTest, DelayedCallsRunByNameAndCanBeCancelledForOneComponent) {
    Probe* a = nullptr;
    Probe* b = nullptr;
    rt.registerScreen("A", [&](Runtime& r) {
        a = &probe(r.createRoot("a"));
        b = &probe(r.createRoot("b"));
    });
    rt.loadScreen("A");
    rt.frame();
    events.clear();
    a->invoke("ping", 0.1);
    b->invoke("ping", 0.1);
    a->cancelInvoke("ping");
    // Five frames reach 0.083 s, just short of the 0.1 s delay; the sixth reaches it.
    frames(5);
    EXPECT_TRUE(events.empty());
    rt.frame();
    EXPECT_EQ(events, (std::vector<std::string>{"ping b"}));
    // The name is not in the probe's method table. Asking for it is accepted here, and the failure
    // is logged when the call falls due in the next frame.
    b->invoke("nosuch", 0);
    eng::LogCapture logs;
    rt.frame();
    EXPECT_TRUE(logs.contains("no operation nosuch"));
}

TEST_F(RuntimeTest, FaultInPerFrameWorkIsLoggedAndPlayGoesOn) {
    Faulty* f = nullptr;
    rt.registerScreen("A", [&](Runtime& r) { f = &r.createRoot("bad").add<Faulty>(); });
    rt.loadScreen("A");
    eng::LogCapture logs;
    frames(3);
    // Three frames and three calls: a component that throws is neither removed nor switched off,
    // and its next update comes as usual.
    EXPECT_EQ(f->updates, 3);
    EXPECT_TRUE(logs.contains("fault in bad (update): boom"));
}

TEST_F(RuntimeTest, TemplateBuildsAFreshSubtreeAndAwakesIt) {
    // The builder runs once for each instantiate, on a new object that already bears the
    // template's name.
    eng::Template cell{"cell", [&](Object& o) {
                           o.addChild("inner");
                           probe(o);
                       }};
    rt.registerScreen("A", [](Runtime& r) { r.createRoot("parent"); });
    rt.loadScreen("A");
    Object& c1 = rt.instantiate(cell, *rt.find("parent"));
    Object& c2 = rt.instantiate(cell, *rt.find("parent"));
    EXPECT_NE(&c1, &c2);
    EXPECT_NE(c1.child("inner"), nullptr);
    EXPECT_EQ(rt.find("parent")->children().size(), 2u);
    // No frame has run since the copies were made, so awake must have come within instantiate
    // itself, after the builder had attached the event log.
    EXPECT_EQ(std::count(events.begin(), events.end(), "awake cell"), 2);
}

}  // namespace

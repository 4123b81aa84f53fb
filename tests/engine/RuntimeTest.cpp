#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Animation.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Script.h"
#include "engine/ScrollView.h"
#include "engine/Widgets.h"
#include "tests/engine/TestPlatform.h"

namespace {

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

struct Faulty : eng::Component {
    int updates = 0;
    void update() override {
        ++updates;
        throw std::runtime_error("boom");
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

TEST_F(RuntimeTest, HandleReadsEmptyAfterDestroyAtEndOfFrame) {
    rt.registerScreen("A", [](Runtime& r) { r.createRoot("root").addChild("leaf"); });
    rt.loadScreen("A");
    Object* leaf = rt.find("leaf");
    ASSERT_NE(leaf, nullptr);
    eng::Ref<Object> ref = leaf->ref();
    eng::Ref<Object> rootRef = rt.find("root")->ref();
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
    rt.loadScreen(0);
    rt.frame();
    EXPECT_EQ(rt.screenName(), "A");
    // A screen of several roots with children goes whole.
    rt.registerScreen("C", [&](Runtime& r) {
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
        probe(a);
        events.push_back("layout done");
    });
    rt.loadScreen("A");
    EXPECT_EQ(events, (std::vector<std::string>{"layout done", "awake a"}));
    rt.frame();
    EXPECT_EQ(events.back(), "start a");
}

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
    frames(12);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].second, 6) << "0.1 s at 60 steps a second is frame 6";
    EXPECT_EQ(log[2].second, 8) << "0.13 s is reached at frame 8 (0.1333 s)";
}

TEST_F(RuntimeTest, SequenceEndsWithItsObject) {
    rt.registerScreen("A", [](Runtime& r) { r.createRoot("owner"); });
    rt.loadScreen("A");
    std::vector<std::pair<std::string, long>> log;
    rt.frame();
    rt.startTask(*rt.find("owner"), steps(rt, log));
    rt.find("owner")->destroy();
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
    frames(5);
    EXPECT_TRUE(events.empty());
    rt.frame();
    EXPECT_EQ(events, (std::vector<std::string>{"ping b"}));
    b->invoke("nosuch", 0);
    eng::LogCapture logs;
    rt.frame();
    EXPECT_TRUE(logs.contains("no operation nosuch"));
}

TEST_F(RuntimeTest, CallByNameChecksArgumentsAndLogsMissingOperations) {
    rt.registerScreen("A", [&](Runtime& r) { probe(r.createRoot("a")); });
    rt.loadScreen("A");
    Object& a = *rt.find("a");
    eng::LogCapture logs;
    EXPECT_TRUE(a.call("add", {2, 3.0f}));
    EXPECT_TRUE(a.call("add", {2, 3})) << "an integer is accepted for a float";
    EXPECT_TRUE(a.call("pick", {a.ref()}));
    EXPECT_EQ(events.back(), "pick a");
    size_t before = events.size();
    a.call("add", {std::string("x"), 1});
    a.call("add", {1});
    EXPECT_EQ(events.size(), before);
    EXPECT_FALSE(a.call("missing"));
    EXPECT_EQ(logs.lines().size(), 3u);
    EXPECT_TRUE(logs.contains("a: no operation missing"));
}

TEST_F(RuntimeTest, FaultInPerFrameWorkIsLoggedAndPlayGoesOn) {
    Faulty* f = nullptr;
    rt.registerScreen("A", [&](Runtime& r) { f = &r.createRoot("bad").add<Faulty>(); });
    rt.loadScreen("A");
    eng::LogCapture logs;
    frames(3);
    EXPECT_EQ(f->updates, 3);
    EXPECT_TRUE(logs.contains("fault in bad (update): boom"));
}

TEST_F(RuntimeTest, TemplateBuildsAFreshSubtreeAndAwakesIt) {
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
    EXPECT_EQ(std::count(events.begin(), events.end(), "awake cell"), 2);
}

TEST_F(RuntimeTest, ContactEnterFiresOncePerEntry) {
    Object* body = nullptr;
    rt.registerScreen("A", [&](Runtime& r) {
        for (int i = 0; i < 2; ++i) {
            Object& cell = r.createRoot("cell" + std::to_string(i));
            cell.position = {i * 84.0f, 0, 0};
            cell.add<eng::TriggerArea>().size = {84, 84};
            probe(cell);
        }
        body = &r.createRoot("marker");
        body->add<eng::Body>();
        body->position = {-500, 0, 0};
    });
    rt.loadScreen("A");
    auto enters = [&] {
        return std::count_if(events.begin(), events.end(), [](auto& e) { return e.rfind("enter", 0) == 0; });
    };
    rt.frame();
    EXPECT_EQ(enters(), 0);
    body->position = {0, 0, 0};
    frames(3);
    EXPECT_EQ(enters(), 1) << "staying inside raises nothing more";
    body->position = {42, 0, 0};  // the shared edge belongs to one cell only
    rt.frame();
    EXPECT_EQ(enters(), 2);
    EXPECT_EQ(events.back(), "enter cell1 by marker");
    body->position = {-10, 0, 0};
    rt.frame();
    body->position = {50, 0, 0};
    rt.frame();
    EXPECT_EQ(enters(), 4) << "coming back in is a new entry";
    body->setActive(false);
    rt.frame();
    body->setActive(true);
    rt.frame();
    EXPECT_EQ(enters(), 5) << "a body switched on inside an area enters it";
}

TEST_F(RuntimeTest, PointerReachesTheTopmostActiveCollider) {
    std::vector<std::string> clicks;
    rt.registerScreen("A", [&](Runtime& r) {
        Object& target = r.createRoot("target");
        probe(target);
        auto make = [&](const std::string& name, int depth) -> Object& {
            Object& o = r.createRoot(name);
            o.add<eng::Sprite>().depth = depth;
            o.add<eng::BoxCollider>().size = {200, 200};
            auto& b = o.add<eng::Button>();
            b.onClick = eng::Call{target.ref(), "pick", {o.ref()}};
            return o;
        };
        make("low", 1);
        make("high", 5);
        make("middle", 3);
    });
    rt.loadScreen("A");
    rt.frame();
    EXPECT_EQ(rt.hitTest({0, 0})->name, "high");
    rt.find("high")->get<eng::BoxCollider>()->enabled = false;
    EXPECT_EQ(rt.hitTest({0, 0})->name, "middle");
    rt.find("middle")->setActive(false);
    EXPECT_EQ(rt.hitTest({0, 0})->name, "low");
    EXPECT_EQ(rt.hitTest({500, 0}), nullptr);
}

TEST_F(RuntimeTest, ScriptedTapClicksTheNamedButtonAndDumpReportsTheFrame) {
    std::stringstream out;
    rt.registerScreen("A", [&](Runtime& r) {
        Object& target = r.createRoot("target");
        probe(target);
        Object& b = r.createRoot("pauseGame");
        b.position = {100, -200, 0};
        b.add<eng::Sprite>();
        b.add<eng::BoxCollider>().size = {80, 80};
        b.add<eng::Button>().onClick = eng::Call{target.ref(), "ping", {}};
    });
    rt.loadScreen("A");
    auto script =
        eng::Script::parse("at 0.1 tap pauseGame\nat 0.5 dump\nat 0.5 find pauseGame\nat 0.6 quit\n", out);
    ASSERT_TRUE(script);
    rt.setScript(std::move(script));
    rt.run(100);
    EXPECT_EQ(std::count(events.begin(), events.end(), "ping target"), 1);
    std::string line1, line2;
    std::getline(out, line1);
    std::getline(out, line2);
    auto dump = nlohmann::json::parse(line1);
    EXPECT_EQ(dump["screen"], "A");
    EXPECT_NEAR(dump["time"].get<double>(), 0.5, 1e-9);
    auto find = nlohmann::json::parse(line2);
    EXPECT_EQ(find["exists"], true);
    EXPECT_EQ(find["pos"], nlohmann::json::parse("[100,-200,0]"));
    EXPECT_EQ(rt.frameCount(), 36) << "quit at 0.6 s stops after frame 36";
}

TEST_F(RuntimeTest, ScriptRejectsMalformedLines) {
    std::stringstream out;
    eng::LogCapture logs;
    EXPECT_FALSE(eng::Script::parse("at x press 1 2\n", out));
    EXPECT_FALSE(eng::Script::parse("press 1 2\n", out));
    EXPECT_TRUE(eng::Script::parse("# only a comment\n\nat 1 dump # trailing\n", out));
    EXPECT_TRUE(logs.contains("script line 1"));
}

TEST_F(RuntimeTest, TweenReachesItsTargetAfterItsDurationAndEndsWithItsObject) {
    rt.registerScreen("A", [](Runtime& r) { r.createRoot("o"); });
    rt.loadScreen("A");
    rt.frame();
    Object& o = *rt.find("o");
    rt.tweens().position(o, {0, 0, 0}, {60, 0, 0}, 0.1, eng::Ease::Linear, rt.time());
    frames(3);
    EXPECT_NEAR(o.position.x, 30, 1e-3);
    frames(3);
    EXPECT_FLOAT_EQ(o.position.x, 60);
    EXPECT_FALSE(rt.tweens().has(o));
    rt.tweens().position(o, {0, 0, 0}, {60, 0, 0}, 1, eng::Ease::Out, rt.time());
    o.destroy();
    frames(2);  // must not touch freed memory (ASan watches)
}

TEST_F(RuntimeTest, ClipAnimatesScaleAlphaAndOffsetThenStops) {
    auto clip = std::make_shared<eng::Clip>();
    clip->name = "pop";
    clip->tracks = {{eng::Clip::Prop::Scale, {{0, 0}, {0.1f, 1, eng::Clip::Curve::Linear}}},
                    {eng::Clip::Prop::Alpha, {{0, 1}, {0.2f, 0, eng::Clip::Curve::Linear}}},
                    {eng::Clip::Prop::OffsetY, {{0, 0}, {0.2f, 30, eng::Clip::Curve::Linear}}}};
    rt.registerScreen("A", [&](Runtime& r) {
        Object& o = r.createRoot("fx");
        o.position = {10, 100, 0};
        o.add<eng::Sprite>();
        o.add<eng::Animation>().addClip(clip);
    });
    rt.loadScreen("A");
    rt.frame();
    Object& o = *rt.find("fx");
    auto& anim = *o.get<eng::Animation>();
    EXPECT_TRUE(anim.play("pop"));
    EXPECT_FLOAT_EQ(o.scale.x, 0) << "the first key applies at once";
    frames(3);
    EXPECT_NEAR(o.scale.x, 0.5, 1e-3);
    EXPECT_NEAR(o.get<eng::Sprite>()->alpha, 0.75, 1e-3);
    frames(9);
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_FLOAT_EQ(o.position.y, 130);
    EXPECT_FLOAT_EQ(o.get<eng::Sprite>()->alpha, 0);
    eng::LogCapture logs;
    EXPECT_FALSE(anim.play("nope"));
    EXPECT_TRUE(logs.contains("no clip named nope"));
}

TEST_F(RuntimeTest, DrawListSortsByDepthAndMultipliesAlphaDownTheTree) {
    rt.registerScreen("A", [](Runtime& r) {
        Object& panel = r.createRoot("panel");
        auto& ps = panel.add<eng::Sprite>("p");
        ps.depth = 10;
        ps.alpha = 0.5f;
        Object& child = panel.addChild("child");
        auto& cs = child.add<eng::Sprite>("c");
        cs.depth = 2;
        cs.alpha = 0.5f;
        Object& hidden = r.createRoot("hidden");
        hidden.add<eng::Sprite>("p");
        hidden.setActive(false);
    });
    rt.atlas().add("p", {7, 10, 10, 10, 10, {0, 0, 0, 0}});
    rt.atlas().add("c", {8, 10, 10, 10, 10, {0, 0, 0, 0}});
    rt.loadScreen("A");
    auto list = rt.buildDrawList();
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[0].quad.texture, 8) << "depth 2 before depth 10";
    EXPECT_FLOAT_EQ(list.items[0].quad.color.a, 0.25f);
    EXPECT_FLOAT_EQ(list.items[1].quad.color.a, 0.5f);
    // 100 x 100 units at the centre of a 540 x 960 screen (0.75 px a unit).
    EXPECT_FLOAT_EQ(list.items[1].quad.dstW, 75);
    EXPECT_FLOAT_EQ(list.items[1].quad.dstX, 270 - 37.5f);
}

TEST_F(RuntimeTest, DraggingAScrollAreaMovesItsContentInsteadOfClickingAndASpringSettlesIt) {
    std::stringstream out;
    Object* strip = nullptr;
    rt.registerScreen("A", [&](Runtime& r) {
        Object& target = r.createRoot("target");
        probe(target);
        Object& area = r.createRoot("area");
        area.add<eng::BoxCollider>().size = {720, 1280};
        auto& scroll = area.add<eng::ScrollView>();
        strip = &area.addChild("strip");
        scroll.content = strip->ref();
        scroll.minY = -100;
        scroll.maxY = 250;
        Object& button = strip->addChild("STAGE 1");
        button.add<eng::Sprite>().depth = 1;
        button.add<eng::BoxCollider>().size = {130, 130};
        button.add<eng::Button>().onClick = eng::Call{target.ref(), "ping", {}};
    });
    rt.loadScreen("A");
    rt.setScript(eng::Script::parse(
        "at 0.1 press 0 0\nat 0.2 move 0 100\nat 0.3 move 0 200\nat 0.31 release 0 200\nat 0.5 tap STAGE 1\n",
        out));
    rt.run(27);
    EXPECT_GT(strip->position.y, 150) << "the strip follows the drag";
    rt.run(120);
    EXPECT_NEAR(strip->position.y, 250, 0.5f) << "a flick carries on and stops at the end of the strip";
    EXPECT_EQ(std::count(events.begin(), events.end(), "ping target"), 1)
        << "the drag did not click; the tap did";

    auto& spring = strip->add<eng::SpringMover>();
    spring.target = {0, -40, 0};
    rt.run(180);
    EXPECT_FLOAT_EQ(strip->position.y, -40);
    EXPECT_FALSE(spring.enabled) << "a spring switches itself off once there";
}

}  // namespace

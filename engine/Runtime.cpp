/*
 * Owns the object trees and drives them one frame at a time. Each frame advances the clock, reads
 * input, picks the Modal that takes it, then runs updates, delayed calls, sequences, tweens, clips
 * and contacts; destroys and a screen change wait until those walks are over, and drawing comes
 * last. Component code may create, destroy or stop things at nearly any point, so loops that call
 * it work on a copied list of handles or sequence pointers and check each entry again before use.
 * Calls into components go through guard, so one fault does not end the frame.
 */
#include "engine/Runtime.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/Animation.h"
#include "engine/Faces.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Script.h"

namespace eng {

namespace {
Runtime* g_current = nullptr;
constexpr double kTimeEpsilon = 1e-6;  // fixed steps of 1/60 s do not add up exactly

// Visits a parent before its children, depth first. It iterates the live child lists, so fn must
// not add or remove children of an object being walked.
template <class F>
void visit(Object& o, F& fn) {
    fn(o);
    for (auto& c : o.children()) visit(*c, fn);
}
}  // namespace

Runtime::Runtime(Platform& platform) : platform_(platform) {
    g_current = this;
}

Runtime::~Runtime() {
    // Coroutines and delayed calls go before the objects they may refer to. g_current stays set
    // while the objects are torn down, and is cleared only if no later runtime has taken its
    // place.
    tasks_.clear();
    delayed_.clear();
    roots_.clear();
    survivors_.clear();
    if (g_current == this) g_current = nullptr;
}

Runtime* Runtime::current() {
    return g_current;
}

Scene* Scene::current() {
    return g_current;
}

Controls* Controls::current() {
    return g_current;
}

Store* Store::current() {
    return g_current;
}

// This function and those after it turn the runtime into one of its bases or hand out a member.
// The conversion needs the complete class, so callers that only have it forward-declared come
// through here.
const Clock& clockOf(const Runtime& rt) {
    return rt;
}
Scene& sceneOf(Runtime& rt) {
    return rt;
}
const Scene& sceneOf(const Runtime& rt) {
    return rt;
}
Scheduler& schedulerOf(Runtime& rt) {
    return rt;
}
const Controls& controlsOf(const Runtime& rt) {
    return rt;
}
Store& storeOf(Runtime& rt) {
    return rt;
}
Sounds& soundsOf(Runtime& rt) {
    return rt;
}
const Sounds& soundsOf(const Runtime& rt) {
    return rt;
}
Platform& platformOf(Runtime& rt) {
    return rt.platform();
}
Atlas& atlasOf(Runtime& rt) {
    return rt.atlas();
}

void Runtime::log(const std::string& line) const {
    eng::log(line);
}

void Runtime::reportFault(const Object* who, const char* what, const char* message) const {
    eng::log(std::string("fault in ") + (who ? who->name : std::string("?")) + " (" + what + "): " + message);
}

// ---------------------------------------------------------------- screens

void Runtime::registerScreen(const std::string& name, ScreenBuilder build) {
    // Registering a name again replaces its builder but keeps its position, so indexes already in
    // use stay valid.
    if (!screens_.count(name)) screenOrder_.push_back(name);
    screens_[name] = std::move(build);
}

void Runtime::loadScreen(const std::string& name) {
    if (!screens_.count(name)) {
        eng::log("no screen named " + name);
        return;
    }
    if (screen_.empty() && frame_ < 0) {
        buildScreen(name);  // the first screen is there before the first frame
    } else {
        // Held until the end of the frame, so a component that asks for a screen is not destroyed
        // in the middle of its own call. A second request before then replaces the first.
        pendingScreen_ = name;
    }
}

void Runtime::loadScreen(int index) {
    if (index < 0 || index >= int(screenOrder_.size())) {
        eng::log("no screen at position " + std::to_string(index));
        return;
    }
    loadScreen(screenOrder_[index]);
}

void Runtime::applyScreenLoad() {
    if (pendingScreen_.empty()) return;
    std::string name;
    // Emptied before the build: a builder that itself asks for another screen leaves a fresh
    // request, which is served at the end of the next frame.
    std::swap(name, pendingScreen_);
    buildScreen(name);
}

void Runtime::buildScreen(const std::string& name) {
    // Take the old screen out first: destroying walks and edits the root list.
    auto old = std::move(roots_);
    roots_.clear();
    // Every old object hears onDestroy before any is freed, so a hook can still reach objects in
    // other trees of the old screen. Survivors are not touched.
    for (auto& r : old) notifyDestroyed(*r);
    old.clear();
    pressed_ = {};
    dragScroll_ = {};
    modal_ = {};
    screen_ = name;
    shownWidth_ = screenWidth();
    shownHeight_ = screenHeight();
    // The scope holds back each awake until the builder has finished, so an awake can find objects
    // created after its own. The guard keeps a throwing builder from skipping closeScope, which
    // would leave the depth raised and later awakes queued.
    openScope();
    guard(nullptr, ("screen " + name).c_str(), [&] { screens_[name](*this); });
    closeScope();
}

// ---------------------------------------------------------------- objects

Object& Runtime::createRoot(const std::string& name) {
    roots_.push_back(std::make_unique<Object>(*this, name));
    return *roots_.back();
}

// Called outside any scope, the new components are awake on return; called inside a screen builder
// or another template, they wake when the outermost scope closes. If the build faults, the partly
// built object is still returned.
Object& Runtime::instantiate(const Template& tmpl, Object& parent) {
    openScope();
    Object& o = parent.addChild(tmpl.name);
    if (tmpl.build) guard(&o, "template", [&] { tmpl.build(o); });
    closeScope();
    return o;
}

// Moves ownership to the survivor list, detaching the object from its parent so that it becomes a
// root. An object already under a survivor stays where it is, because isSurvivor judges by the
// topmost ancestor.
void Runtime::keepAcrossScreens(Object& object) {
    if (isSurvivor(object)) return;
    std::unique_ptr<Object> owned;
    if (Object* p = object.parent_) {
        auto& list = p->children_;
        auto it = std::find_if(list.begin(), list.end(), [&](auto& c) { return c.get() == &object; });
        if (it == list.end()) return;
        owned = std::move(*it);
        list.erase(it);
        object.parent_ = nullptr;
    } else {
        auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& c) { return c.get() == &object; });
        if (it == roots_.end()) return;
        owned = std::move(*it);
        roots_.erase(it);
    }
    survivors_.push_back(std::move(owned));
}

bool Runtime::isSurvivor(const Object& object) const {
    const Object* root = &object;
    while (root->parent_) root = root->parent_;
    return std::any_of(survivors_.begin(), survivors_.end(), [&](auto& s) { return s.get() == root; });
}

void Runtime::forEachObject(const std::function<void(Object&)>& fn) const {
    auto f = [&](Object& o) { fn(o); };
    for (auto& r : roots_) visit(*r, f);
    for (auto& r : survivors_) visit(*r, f);
}

// Depth first, the screen's trees before the survivors, and the first match wins. An object being
// destroyed hides its whole subtree, while inactive objects are still found.
Object* Runtime::find(const std::string& name) const {
    std::function<Object*(Object&)> search = [&](Object& o) -> Object* {
        if (o.pendingDestroy_) return nullptr;
        if (o.name == name) return &o;
        for (auto& c : o.children_)
            if (Object* f = search(*c)) return f;
        return nullptr;
    };
    for (auto& r : roots_)
        if (Object* f = search(*r)) return f;
    for (auto& r : survivors_)
        if (Object* f = search(*r)) return f;
    return nullptr;
}

Object* Runtime::findOrLog(const std::string& name) const {
    Object* o = find(name);
    if (!o) eng::log("no object named " + name);
    return o;
}

void Runtime::openScope() {
    ++scopeDepth_;
}

void Runtime::closeScope() {
    // Only the outermost scope drains the queue: a template inside a screen builder takes the
    // depth from 1 to 2 and back to 1, so its components wait for the builder to end.
    if (--scopeDepth_ > 0) return;
    while (!pendingAwake_.empty()) {
        auto batch = std::move(pendingAwake_);
        pendingAwake_.clear();
        for (auto& [h, c] : batch) {
            // The handle is tested before c is touched, because the component goes with its
            // object.
            if (!h.alive() || c->awoken_) continue;
            c->awoken_ = true;
            guard(&c->object(), "awake", [c = c] { c->awake(); });
        }
    }
}

void Runtime::registerComponent(Component& c) {
    if (scopeDepth_ > 0) {
        pendingAwake_.push_back({c.object().handle(), &c});
        return;
    }
    // Set before the call, so awake runs at most once even if it faults.
    c.awoken_ = true;
    guard(&c.object(), "awake", [&] { c.awake(); });
}

// Marks the whole subtree and calls the hooks but frees nothing; the caller does that. Since all
// marks are set before unschedule runs, one pass over the schedule covers every descendant.
void Runtime::notifyDestroyed(Object& object) {
    auto f = [&](Object& o) {
        o.pendingDestroy_ = true;
        for (auto& c : o.components_) guard(&o, "onDestroy", [&] { c->onDestroy(); });
    };
    visit(object, f);
    // The object's sequences end with it, before its components go: their coroutines may hold them.
    unschedule([](const ObjectHandle& owner, const Component*) {
        const Object* o = owner.get();
        return !o || o->pendingDestroy_;
    });
}

// The reference is dead on return: the object is freed here, whether it sits under a parent, among
// the screen's roots or among the survivors.
void Runtime::destroyNow(Object& object) {
    notifyDestroyed(object);
    if (Object* p = object.parent_) {
        auto& list = p->children_;
        list.erase(std::remove_if(list.begin(), list.end(), [&](auto& c) { return c.get() == &object; }),
                   list.end());
        return;
    }
    for (auto* list : {&roots_, &survivors_}) {
        auto it = std::find_if(list->begin(), list->end(), [&](auto& c) { return c.get() == &object; });
        if (it != list->end()) {
            // Keep the object alive while erasing, so nothing re-enters a half-removed list.
            std::unique_ptr<Object> dying = std::move(*it);
            list->erase(it);
            return;
        }
    }
}

void Runtime::applyDestroys() {
    // Repeats until nothing is queued, since an onDestroy may ask for more. An object queued
    // twice, or already gone with its parent, resolves to null the second time and is skipped.
    while (!pendingDestroy_.empty()) {
        auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto h : batch)
            if (Object* o = h.get()) destroyNow(*o);
    }
}

// ---------------------------------------------------------------- scheduling

void Runtime::invoke(Component& target, const std::string& method, double delay) {
    // A negative delay counts as 0. A call asked for during an update with delay 0 still runs in
    // the same frame, as runScheduled comes later. seq_ identifies the entry and breaks ties
    // between equal due times.
    delayed_.push_back({target.object().handle(), &target, method, time_ + std::max(0.0, delay), seq_++});
}

// An empty method name cancels every delayed call of the target.
void Runtime::cancelInvoke(const Component& target, const std::string& method) {
    std::erase_if(delayed_, [&](const Delayed& d) {
        return d.target == &target && (method.empty() || d.method == method);
    });
}

void Runtime::startTask(Object& owner, Task task, const Component* starter) {
    if (!task.valid()) return;
    // Shared, so a step that stops its own sequence does not free the coroutine it is running in.
    auto sequence = std::make_shared<Sequence>(Sequence{std::move(task)});
    // Listed before its first step, so a stop inside that step finds it.
    tasks_.push_back({owner.handle(), starter, sequence, time_});
    // Stays negative if the step throws, which drops the faulted sequence below just like a
    // finished one.
    double wait = -1;
    guard(&owner, "sequence", [&] { wait = sequence->task.resume(); });
    // Looked up again, because the step may have started or stopped sequences and so moved the
    // list's elements.
    auto it = std::find_if(tasks_.begin(), tasks_.end(), [&](auto& t) { return t.sequence == sequence; });
    if (it == tasks_.end()) return;
    if (wait < 0 || sequence->task.done()) {
        tasks_.erase(it);
    } else {
        it->due = time_ + wait;
    }
}

// Delayed calls aimed at this component go too, since unschedule applies the match to both lists.
void Runtime::stopAll(const Component& starter) {
    unschedule([&](const ObjectHandle&, const Component* c) { return c == &starter; });
}

void Runtime::unschedule(const std::function<bool(const ObjectHandle&, const Component*)>& match) {
    std::erase_if(delayed_, [&](const Delayed& d) { return match(d.owner, d.target); });
    auto kept = std::stable_partition(tasks_.begin(), tasks_.end(),
                                      [&](const Running& r) { return !match(r.owner, r.starter); });
    // Out of the list before they go: a coroutine's locals may reach back into the runtime.
    std::vector<Running> gone(std::make_move_iterator(kept), std::make_move_iterator(tasks_.end()));
    tasks_.erase(kept, tasks_.end());
    // A snapshot in runScheduled may still hold the sequence and keep it alive; the flag is what
    // stops it from being resumed there.
    for (Running& r : gone) r.sequence->stopped = true;
}

void Runtime::runScheduled() {
    // Delayed calls due now, in the order they fall due. Calls asked for meanwhile wait for the next
    // frame; calls cancelled meanwhile do not run.
    std::erase_if(delayed_, [](const Delayed& d) { return !d.owner.alive(); });
    // Holds sequence numbers, not iterators, because each call may add to or remove from delayed_.
    // Sorting the pairs orders by due time, then by order of request.
    std::vector<std::pair<double, long>> dueNow;
    for (const Delayed& d : delayed_)
        if (d.due <= time_ + kTimeEpsilon) dueNow.push_back({d.due, d.seq});
    std::sort(dueNow.begin(), dueNow.end());
    for (const auto& [when, seq] : dueNow) {
        auto it = std::find_if(delayed_.begin(), delayed_.end(),
                               [seq = seq](const Delayed& d) { return d.seq == seq; });
        if (it == delayed_.end()) continue;
        // Copied and removed before it runs, so the method can schedule itself again under the
        // same name.
        const Delayed d = *it;
        delayed_.erase(it);
        Object* o = d.owner.get();
        if (!o) continue;
        const MethodTable* table = d.target->methods();
        const MethodTable::Fn* fn = table ? table->find(d.method) : nullptr;
        if (!fn) {
            eng::log(o->name + ": no operation " + d.method);
            continue;
        }
        Component* c = d.target;
        guard(o, d.method.c_str(), [&] { (*fn)(*c, {}); });
    }

    // Sequence steps: a snapshot, so sequences started now take their next step next frame.
    std::erase_if(tasks_, [](const Running& r) { return !r.owner.alive(); });
    auto snapshot = tasks_;
    for (auto& r : snapshot) {
        if (r.sequence->stopped || time_ + kTimeEpsilon < r.due) continue;
        Object* o = r.owner.get();
        if (!o) continue;
        double wait = -1;
        guard(o, "sequence", [&] { wait = r.sequence->task.resume(); });
        auto it =
            std::find_if(tasks_.begin(), tasks_.end(), [&](auto& t) { return t.sequence == r.sequence; });
        if (it == tasks_.end()) continue;
        if (wait < 0 || r.sequence->task.done()) {
            tasks_.erase(it);
        } else {
            // Counted from the due time, not from now, so repeated waits do not drift: a 0.5 s
            // wait due at 0.5 but resumed at 0.51 is next due at 1.0, not 1.01.
            it->due = r.due + wait;
        }
    }
}

// ---------------------------------------------------------------- services

void Runtime::setScript(std::unique_ptr<Script> script) {
    script_ = std::move(script);
}

nlohmann::json Runtime::dump() {
    nlohmann::json j;
    j["screen"] = screen_;
    j["time"] = std::round(time_ * 1000.0) / 1000.0;
    // A provider that faults does not stop the others. The sounds are written last, so they
    // replace anything a provider put under that key.
    for (auto& p : dumpProviders_) guard(nullptr, "dump", [&] { p(j); });
    j["sounds"] = platform_.takePlayedSounds();
    return j;
}

// ---------------------------------------------------------------- the loop

void Runtime::frame() {
    ++frame_;
    // Frame 0 runs without moving the clock; time starts to pass with frame 1.
    if (frame_ > 0) {
        delta_ = platform_.frameDelta();
        time_ += delta_;
    }
    InputState in;
    platform_.pollInput(in);
    if (script_) script_->beforeFrame(*this, in);
    // Stored after the script has had its turn, so the rest of the frame sees the input as the
    // script left it.
    input_ = frameInput_ = in;
    if (in.quit) quit();
    followScreenSize();
    if (in.background)
        notifyComponents("onApplicationPause", [](Component& c) { c.onApplicationPause(true); });
    if (in.foreground)
        notifyComponents("onApplicationPause", [](Component& c) { c.onApplicationPause(false); });
    findModal();

    http_.poll();
    dispatchPointer();
    runUpdates();
    runScheduled();
    tweens_.advance(time_);
    auto advanceClips = [&](Object& o) {
        for (auto& c : o.components_)
            if (auto* a = dynamic_cast<Animation*>(c.get()); a && a->isPlaying()) a->advance(time_);
    };
    for (auto& r : roots_) visit(*r, advanceClips);
    for (auto& r : survivors_) visit(*r, advanceClips);
    runContacts();
    // Both steps free objects, so they follow every walk above. A screen loaded here is drawn in
    // this same frame, after its awakes but before its first start and update.
    applyDestroys();
    applyScreenLoad();
    // An unchanged picture is not drawn again: an idle screen costs only its frame's work.
    DrawList next = buildDrawList();
    if (drawn_ > 0 && next == lastDraw_ && !platform_.takeLostFrame()) {
        platform_.skipPresent();
    } else {
        lastDraw_ = std::move(next);
        platform_.present(lastDraw_);
        ++drawn_;
    }
    if (script_) script_->afterFrame(*this);
}

void Runtime::quit() {
    if (quit_) return;
    // Set before the hooks run, so a hook that calls quit again returns at once. The current frame
    // still runs to its end.
    quit_ = true;
    notifyComponents("onApplicationQuit", [](Component& c) { c.onApplicationQuit(); });
}

// Collects first and calls afterwards, so a hook may create or destroy objects; components added
// meanwhile are not called. Inactive objects and disabled components are included.
void Runtime::notifyComponents(const char* what, const std::function<void(Component&)>& hook) {
    std::vector<std::pair<ObjectHandle, Component*>> all;
    forEachObject([&](Object& o) {
        if (o.pendingDestroy_) return;
        for (auto& c : o.components_) all.push_back({o.handle_, c.get()});
    });
    for (auto& [h, c] : all) {
        Object* o = h.get();
        if (!o || o->pendingDestroy_) continue;
        guard(o, what, [&, c = c] { hook(*c); });
    }
}

void Runtime::followScreenSize() {
    const int w = screenWidth(), h = screenHeight();
    if (w == shownWidth_ && h == shownHeight_) return;
    shownWidth_ = w;
    shownHeight_ = h;
    notifyComponents("onResize", [](Component& c) { c.onResize(); });
}

void Runtime::findModal() {
    Object* best = nullptr;
    int bestDepth = 0;
    forEachObject([&](Object& o) {
        auto* m = o.get<Modal>();
        if (!m || !m->enabled || o.pendingDestroy_ || !o.activeInHierarchy()) return;
        // The greatest depth wins, and on a tie the one visited last: with two at depth 5, a
        // survivor beats one on the screen.
        if (!best || m->depth >= bestDepth) best = &o, bestDepth = m->depth;
    });
    modal_ = best ? best->handle() : ObjectHandle{};
}

// With no Modal everything counts as under it. The same holds once the chosen one is destroyed
// during the frame, as its handle then gives null.
bool Runtime::underModal(const Object& o) const {
    const Object* modal = modal_.get();
    if (!modal) return true;
    for (const Object* p = &o; p; p = p->parent_)
        if (p == modal) return true;
    return false;
}

void Runtime::run(long maxFrames) {
    for (long n = 0; !quit_ && (maxFrames <= 0 || n < maxFrames); ++n) frame();
}

void Runtime::runUpdates() {
    // A fixed list for this pass: a component created by an update gets its own first update in
    // the next frame. An inactive object leaves out its whole subtree.
    std::vector<std::pair<ObjectHandle, Component*>> work;
    std::function<void(Object&)> collect = [&](Object& o) {
        if (!o.active_ || o.pendingDestroy_) return;
        for (auto& c : o.components_) work.push_back({o.handle_, c.get()});
        for (auto& ch : o.children_) collect(*ch);
    };
    for (auto& r : roots_) collect(*r);
    for (auto& r : survivors_) collect(*r);
    // What components outside a Modal see: the pointer where it is, and nothing pressed or held.
    InputState none;
    none.pointerX = frameInput_.pointerX;
    none.pointerY = frameInput_.pointerY;
    none.quit = frameInput_.quit;
    none.background = frameInput_.background;
    none.foreground = frameInput_.foreground;
    for (auto& [h, c] : work) {
        Object* o = h.get();
        // Tested again because an earlier update in this pass may have destroyed, disabled or
        // deactivated this one.
        if (!o || !c->enabled || !o->activeInHierarchy()) continue;
        // Swapped for each component, so code that reads input_ needs no knowledge of the Modal.
        input_ = underModal(*o) ? frameInput_ : none;
        if (!c->started_) {
            c->started_ = true;
            guard(o, "start", [c = c] { c->start(); });
            // start may have destroyed its own object, and c with it.
            if (!h.alive()) continue;
        }
        guard(o, "update", [c = c] { c->update(); });
    }
    // Restored, so delayed calls and sequence steps later in the frame see the real input, even
    // outside the Modal.
    input_ = frameInput_;
}

}  // namespace eng

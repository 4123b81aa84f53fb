#include "engine/Runtime.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/Animation.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Script.h"
#include "engine/ScrollView.h"
#include "engine/Widgets.h"

namespace eng {

namespace {
Runtime* g_current = nullptr;
constexpr double kTimeEpsilon = 1e-6;  // fixed steps of 1/60 s do not add up exactly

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
    tasks_.clear();
    delayed_.clear();
    roots_.clear();
    survivors_.clear();
    if (g_current == this) g_current = nullptr;
}

Runtime* Runtime::current() {
    return g_current;
}

void Runtime::log(const std::string& line) const {
    eng::log(line);
}

void Runtime::reportFault(const Object* who, const char* what, const char* message) const {
    eng::log(std::string("fault in ") + (who ? who->name : std::string("?")) + " (" + what + "): " + message);
}

// ---------------------------------------------------------------- screens

void Runtime::registerScreen(const std::string& name, ScreenBuilder build) {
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
    std::swap(name, pendingScreen_);
    buildScreen(name);
}

void Runtime::buildScreen(const std::string& name) {
    // Take the old screen out first: destroying walks and edits the root list.
    auto old = std::move(roots_);
    roots_.clear();
    for (auto& r : old) notifyDestroyed(*r);
    old.clear();
    pressed_ = {};
    dragScroll_ = {};
    screen_ = name;
    openScope();
    guard(nullptr, ("screen " + name).c_str(), [&] { screens_[name](*this); });
    closeScope();
}

// ---------------------------------------------------------------- objects

Object& Runtime::createRoot(const std::string& name) {
    roots_.push_back(std::make_unique<Object>(*this, name));
    return *roots_.back();
}

Object& Runtime::instantiate(const Template& tmpl, Object& parent) {
    openScope();
    Object& o = parent.addChild(tmpl.name);
    if (tmpl.build) guard(&o, "template", [&] { tmpl.build(o); });
    closeScope();
    return o;
}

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
    if (--scopeDepth_ > 0) return;
    while (!pendingAwake_.empty()) {
        auto batch = std::move(pendingAwake_);
        pendingAwake_.clear();
        for (auto& [h, c] : batch) {
            if (!h.alive() || c->awoken_) continue;
            c->awoken_ = true;
            guard(&c->object(), "awake", [&] { c->awake(); });
        }
    }
}

void Runtime::registerComponent(Component& c) {
    if (scopeDepth_ > 0) {
        pendingAwake_.push_back({c.object().handle(), &c});
        return;
    }
    c.awoken_ = true;
    guard(&c.object(), "awake", [&] { c.awake(); });
}

void Runtime::notifyDestroyed(Object& object) {
    auto f = [&](Object& o) {
        o.pendingDestroy_ = true;
        for (auto& c : o.components_) guard(&o, "onDestroy", [&] { c->onDestroy(); });
    };
    visit(object, f);
}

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
    while (!pendingDestroy_.empty()) {
        auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto h : batch)
            if (Object* o = h.get()) destroyNow(*o);
    }
}

// ---------------------------------------------------------------- scheduling

void Runtime::invoke(Component& target, const std::string& method, double delay) {
    delayed_.push_back({target.object().handle(), &target, method, time_ + std::max(0.0, delay), seq_++});
}

void Runtime::cancelInvoke(const Component& target, const std::string& method) {
    std::erase_if(delayed_, [&](const Delayed& d) {
        return d.target == &target && (method.empty() || d.method == method);
    });
}

void Runtime::startTask(Object& owner, Task task) {
    if (!task.valid()) return;
    auto shared = std::make_shared<Task>(std::move(task));
    double wait = -1;
    guard(&owner, "sequence", [&] { wait = shared->resume(); });
    if (wait < 0 || shared->done()) return;
    tasks_.push_back({owner.handle(), std::move(shared), time_ + wait});
}

void Runtime::runScheduled() {
    // Delayed calls due now, in the order they fall due.
    std::vector<Delayed> due;
    std::erase_if(delayed_, [&](const Delayed& d) {
        if (!d.owner.alive()) return true;
        if (time_ + kTimeEpsilon < d.due) return false;
        due.push_back(d);
        return true;
    });
    std::sort(due.begin(), due.end(),
              [](auto& a, auto& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    for (auto& d : due) {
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
        if (time_ + kTimeEpsilon < r.due) continue;
        Object* o = r.owner.get();
        if (!o) continue;
        double wait = -1;
        guard(o, "sequence", [&] { wait = r.task->resume(); });
        auto it = std::find_if(tasks_.begin(), tasks_.end(), [&](auto& t) { return t.task == r.task; });
        if (it == tasks_.end()) continue;
        if (wait < 0 || r.task->done()) {
            tasks_.erase(it);
        } else {
            it->due = time_ + wait;
        }
    }
}

// ---------------------------------------------------------------- services

const AudioClip* Runtime::clip(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second;
}

void Runtime::addClip(const AudioClip& c) {
    clips_[c.name] = c;
}

void Runtime::setScript(std::unique_ptr<Script> script) {
    script_ = std::move(script);
}

nlohmann::json Runtime::dump() {
    nlohmann::json j;
    j["screen"] = screen_;
    j["time"] = std::round(time_ * 1000.0) / 1000.0;
    for (auto& p : dumpProviders_) guard(nullptr, "dump", [&] { p(j); });
    j["sounds"] = platform_.takePlayedSounds();
    return j;
}

// ---------------------------------------------------------------- the loop

void Runtime::frame() {
    ++frame_;
    if (frame_ > 0) {
        delta_ = platform_.frameDelta();
        time_ += delta_;
    }
    InputState in;
    platform_.pollInput(in);
    if (script_) script_->beforeFrame(*this, in);
    input_ = in;
    if (in.quit) quit_ = true;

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
    applyDestroys();
    applyScreenLoad();
    lastDraw_ = buildDrawList();
    platform_.present(lastDraw_);
    if (script_) script_->afterFrame(*this);
}

void Runtime::run(long maxFrames) {
    for (long n = 0; !quit_ && (maxFrames <= 0 || n < maxFrames); ++n) frame();
}

void Runtime::runUpdates() {
    std::vector<std::pair<ObjectHandle, Component*>> work;
    std::function<void(Object&)> collect = [&](Object& o) {
        if (!o.active_ || o.pendingDestroy_) return;
        for (auto& c : o.components_) work.push_back({o.handle_, c.get()});
        for (auto& ch : o.children_) collect(*ch);
    };
    for (auto& r : roots_) collect(*r);
    for (auto& r : survivors_) collect(*r);
    for (auto& [h, c] : work) {
        Object* o = h.get();
        if (!o || !c->enabled || !o->activeInHierarchy()) continue;
        if (!c->started_) {
            c->started_ = true;
            guard(o, "start", [&] { c->start(); });
            if (!h.alive()) continue;
        }
        guard(o, "update", [&] { c->update(); });
    }
}

// ---------------------------------------------------------------- pointer and contacts

float Runtime::pixelsPerUnit() const {
    return float(screenHeight()) / 1280.0f;
}

Vec2 Runtime::canvasToScreen(Vec2 c) const {
    float s = pixelsPerUnit();
    return {screenWidth() / 2.0f + c.x * s, screenHeight() / 2.0f + c.y * s};
}

Vec2 Runtime::screenToCanvas(Vec2 p) const {
    float s = pixelsPerUnit();
    return {(p.x - screenWidth() / 2.0f) / s, (p.y - screenHeight() / 2.0f) / s};
}

namespace {
struct Box {
    float x0, y0, x1, y1;
    bool contains(Vec2 p) const { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; }
};
Box worldBox(const Object& o, Vec2 size, Vec2 center) {
    Vec3 p = o.worldPosition();
    Vec3 s = o.worldScale();
    float cx = p.x + center.x * s.x, cy = p.y + center.y * s.y;
    float hw = std::abs(size.x * s.x) / 2, hh = std::abs(size.y * s.y) / 2;
    return {cx - hw, cy - hh, cx + hw, cy + hh};
}
int colliderDepth(const Object& o) {
    if (auto* w = o.get<Widget>()) return w->depth;
    int best = INT_MIN;
    for (auto& c : o.children())
        if (auto* w = c->get<Widget>()) best = std::max(best, w->depth);
    return best == INT_MIN ? 0 : best;
}
}  // namespace

Object* Runtime::topmostCollider(const std::function<bool(const Object&, const BoxCollider&)>& accept) const {
    Object* best = nullptr;
    std::pair<int, int> bestKey{INT_MIN, INT_MIN};
    int order = 0;
    std::function<void(Object&)> walk = [&](Object& o) {
        if (!o.activeSelf() || o.destroyed()) return;
        ++order;
        auto* box = o.get<BoxCollider>();
        if (box && box->enabled && accept(o, *box)) {
            std::pair<int, int> key{colliderDepth(o), order};
            if (key > bestKey) {
                bestKey = key;
                best = &o;
            }
        }
        for (auto& c : o.children()) walk(*c);
    };
    for (auto& r : roots_) walk(*r);
    for (auto& r : survivors_) walk(*r);
    return best;
}

Object* Runtime::hitTest(Vec2 canvas) const {
    return topmostCollider([&](const Object& o, const BoxCollider& b) {
        return worldBox(o, b.size, b.center).contains(canvas);
    });
}

Vec2 Runtime::colliderCenter(const Object& o) const {
    Vec3 p = o.worldPosition();
    if (auto* box = o.get<BoxCollider>()) {
        Vec3 s = o.worldScale();
        return {p.x + box->center.x * s.x, p.y + box->center.y * s.y};
    }
    return {p.x, p.y};
}

Object* Runtime::topmostNamed(const std::string& name) const {
    if (Object* o = topmostCollider([&](const Object& o, const BoxCollider&) { return o.name == name; }))
        return o;
    Object* o = find(name);  // one without a collider is tapped at its position
    return o && o->activeInHierarchy() ? o : nullptr;
}

namespace {
ScrollView* scrollViewOf(Object* o) {
    for (; o; o = o->parent())
        if (auto* s = o->get<ScrollView>(); s && s->enabled) return s;
    return nullptr;
}
void runCall(const Runtime& rt, const Call& call) {
    if (!call) return;
    Object* target = call.target.get();
    if (!target) {
        rt.log("binding " + call.method + ": its target is gone");
        return;
    }
    target->call(call.method, call.args);
}
}  // namespace

void Runtime::dispatchPointer() {
    Vec2 at = screenToCanvas({input_.pointerX, input_.pointerY});
    constexpr float kDragThreshold = 18;  // canvas units before a press becomes a drag
    if (input_.pointerPressed) {
        Object* hit = hitTest(at);
        pressed_ = hit ? hit->handle() : ObjectHandle{};
        pressAt_ = at;
        pressMoved_ = false;
        ScrollView* scroll = scrollViewOf(hit);
        dragScroll_ = scroll ? scroll->object().handle() : ObjectHandle{};
        if (scroll) scroll->beginDrag(at.y);
        if (hit) {
            if (auto* b = hit->get<Button>(); b && b->enabled) {
                guard(hit, "press", [&] { b->pressed(); });
                runCall(*this, b->onPress);
            }
        }
    } else if (input_.pointerDown) {
        if (Object* s = dragScroll_.get()) {
            if (!pressMoved_ && std::abs(at.y - pressAt_.y) > kDragThreshold) {
                pressMoved_ = true;
                if (Object* p = pressed_.get())
                    if (auto* b = p->get<Button>()) b->released(false);
            }
            if (pressMoved_) s->get<ScrollView>()->drag(at.y);
        }
    }
    if (input_.pointerReleased) {
        if (Object* p = pressed_.get()) {
            auto* b = p->get<Button>();
            if (b && !pressMoved_) {
                bool inside = hitTest(at) == p;
                b->released(inside);
                if (inside && b->enabled) runCall(*this, b->onClick);
            }
        }
        if (Object* s = dragScroll_.get()) s->get<ScrollView>()->endDrag();
        pressed_ = {};
        dragScroll_ = {};
    }
}

void Runtime::runContacts() {
    std::vector<Object*> bodies, areas;
    std::function<void(Object&)> walk = [&](Object& o) {
        if (!o.activeSelf() || o.destroyed()) return;
        if (auto* b = o.get<Body>(); b && b->enabled) bodies.push_back(&o);
        if (auto* a = o.get<TriggerArea>(); a && a->enabled) areas.push_back(&o);
        for (auto& c : o.children()) walk(*c);
    };
    for (auto& r : roots_) walk(*r);
    for (auto& r : survivors_) walk(*r);

    std::vector<Contact> next;
    std::vector<Box> areaBoxes;
    areaBoxes.reserve(areas.size());
    for (Object* a : areas) {
        auto* t = a->get<TriggerArea>();
        areaBoxes.push_back(worldBox(*a, t->size, t->center));
    }
    std::vector<std::pair<ObjectHandle, ObjectHandle>> enters;  // (area, body)
    for (Object* b : bodies) {
        Box bb = worldBox(*b, b->get<Body>()->size, {0, 0});
        bool point = bb.x1 - bb.x0 <= 0 && bb.y1 - bb.y0 <= 0;
        Contact c{b->handle(), {}};
        const Contact* before = nullptr;
        for (auto& old : contacts_)
            if (old.body == c.body) before = &old;
        for (size_t i = 0; i < areas.size(); ++i) {
            const Box& ab = areaBoxes[i];
            bool overlap = point ? ab.contains({bb.x0, bb.y0})
                                 : (bb.x0 < ab.x1 && bb.x1 > ab.x0 && bb.y0 < ab.y1 && bb.y1 > ab.y0);
            if (!overlap) continue;
            ObjectHandle ah = areas[i]->handle();
            c.inside.push_back(ah);
            bool wasInside =
                before && std::find(before->inside.begin(), before->inside.end(), ah) != before->inside.end();
            if (!wasInside) enters.push_back({ah, c.body});
        }
        next.push_back(std::move(c));
    }
    contacts_ = std::move(next);
    for (auto& [ah, bh] : enters) {
        Object* a = ah.get();
        Object* b = bh.get();
        if (!a || !b) continue;
        std::vector<Component*> comps;
        for (auto& c : a->components_) comps.push_back(c.get());
        for (Component* c : comps)
            if (c->enabled) guard(a, "contact", [&] { c->onTriggerEnter(*b); });
    }
}

// ---------------------------------------------------------------- drawing

DrawList Runtime::buildDrawList() const {
    struct Item {
        int depth;
        int order;
        const Widget* widget;
        Vec3 pos, scale;
        float alpha;
    };
    std::vector<Item> items;
    int order = 0;
    std::function<void(const Object&, Vec3, Vec3, float)> walk = [&](const Object& o, Vec3 ppos, Vec3 pscale,
                                                                     float palpha) {
        if (!o.activeSelf()) return;
        Vec3 pos{ppos.x + pscale.x * o.position.x, ppos.y + pscale.y * o.position.y, 0};
        Vec3 scale{pscale.x * o.scale.x, pscale.y * o.scale.y, 1};
        float alpha = palpha;
        for (auto& c : o.components()) {
            auto* w = dynamic_cast<const Widget*>(c.get());
            if (!w || !w->enabled) continue;
            alpha *= w->alpha;
            if (alpha > 0.002f) items.push_back({w->depth, order++, w, pos, scale, alpha});
            break;
        }
        for (auto& ch : o.children()) walk(*ch, pos, scale, alpha);
    };
    for (auto& r : roots_) walk(*r, {0, 0, 0}, {1, 1, 1}, 1);
    for (auto& r : survivors_) walk(*r, {0, 0, 0}, {1, 1, 1}, 1);
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.order < b.order;
    });

    DrawList list;
    list.clear = Color::rgb(0x0e1228);
    list.items.reserve(items.size() + 16);
    const float s = pixelsPerUnit();
    const float W = float(screenWidth()), H = float(screenHeight());
    for (const Item& it : items) {
        float w = it.widget->width * std::abs(it.scale.x);
        float h = it.widget->height * std::abs(it.scale.y);
        float x0 = it.pos.x - it.widget->pivot.x * w;
        float y0 = it.pos.y - it.widget->pivot.y * h;
        Color color = it.widget->color;
        color.a *= it.alpha;
        if (auto* sp = dynamic_cast<const Sprite*>(it.widget)) {
            if (w <= 0 || h <= 0 || sp->spriteName.empty()) continue;
            const AtlasSprite* a = atlas_.find(sp->spriteName);
            if (!a) {
                if (missingSprites_.insert(sp->spriteName).second)
                    eng::log("no sprite named " + sp->spriteName);
                continue;
            }
            float left = W / 2 + x0 * s, top = H / 2 - (y0 + h) * s;
            float dw = w * s, dh = h * s;
            bool sliced = a->border[0] > 0 || a->border[1] > 0 || a->border[2] > 0 || a->border[3] > 0;
            if (!sliced) {
                DrawItem d;
                d.quad = {a->texture, 0,  0,    float(a->pixelWidth), float(a->pixelHeight), left, top,
                          dw,         dh, color};
                list.items.push_back(std::move(d));
                continue;
            }
            // Nine slices: corners keep their size, edges and centre stretch.
            float kx = a->width > 0 ? a->pixelWidth / a->width : 1,
                  ky = a->height > 0 ? a->pixelHeight / a->height : 1;
            float sl = a->border[0] * kx, sb = a->border[1] * ky, sr = a->border[2] * kx,
                  st = a->border[3] * ky;
            float dl = a->border[0] * s * std::abs(it.scale.x), db = a->border[1] * s * std::abs(it.scale.y);
            float dr = a->border[2] * s * std::abs(it.scale.x), dt = a->border[3] * s * std::abs(it.scale.y);
            float fx = (dl + dr) > dw ? dw / (dl + dr) : 1, fy = (db + dt) > dh ? dh / (db + dt) : 1;
            dl *= fx, dr *= fx, db *= fy, dt *= fy;
            float sx[4] = {0, sl, a->pixelWidth - sr, float(a->pixelWidth)};
            float sy[4] = {0, st, a->pixelHeight - sb, float(a->pixelHeight)};
            // Slice edges on whole pixels, so neighbouring slices meet without a seam.
            float dx[4] = {std::round(left), std::round(left + dl), std::round(left + dw - dr),
                           std::round(left + dw)};
            float dy[4] = {std::round(top), std::round(top + dt), std::round(top + dh - db),
                           std::round(top + dh)};
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) {
                    if (sx[c + 1] - sx[c] <= 0 || sy[r + 1] - sy[r] <= 0) continue;
                    if (dx[c + 1] - dx[c] <= 0 || dy[r + 1] - dy[r] <= 0) continue;
                    DrawItem d;
                    d.quad = {a->texture,        sx[c], sy[r], sx[c + 1] - sx[c],
                              sy[r + 1] - sy[r], dx[c], dy[r], dx[c + 1] - dx[c],
                              dy[r + 1] - dy[r], color};
                    list.items.push_back(std::move(d));
                }
        } else if (auto* lb = dynamic_cast<const Label*>(it.widget)) {
            if (lb->text.empty()) continue;
            DrawItem d;
            d.isText = true;
            d.text.text = lb->text;
            d.text.font = lb->font;
            d.text.sizePx = lb->fontSize * std::abs(it.scale.y) * s;
            if (d.text.sizePx < 1) continue;
            d.text.x = W / 2 + it.pos.x * s;
            d.text.y = H / 2 - it.pos.y * s;
            d.text.pivotX = lb->pivot.x;
            d.text.pivotY = 1 - lb->pivot.y;
            d.text.color = color;
            d.text.outlinePx = lb->outline * std::abs(it.scale.y) * s;
            d.text.outlineColor = lb->outlineColor;
            d.text.outlineColor.a *= it.alpha;
            list.items.push_back(std::move(d));
        }
    }
    return list;
}

}  // namespace eng

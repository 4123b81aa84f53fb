/*
 * Converts pointer positions between pixels and canvas units, finds what lies under them and turns
 * press, hold and release into button and scroll calls. One tree walk with a caller's test serves
 * both the search by point and the search by name. The pressed object and the scroll view being
 * dragged are kept as handles from the press to the release, since either may be destroyed in
 * between. Contacts work apart from the pointer: each run compares the overlaps with those stored
 * by the last one and reports the new ones.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <typeinfo>

#include "engine/Canvas.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ScrollView.h"
#include "engine/Widgets.h"

// The pointer: canvas and screen coordinates, the topmost collider, presses, clicks and drags; and
// the contacts of moving bodies with trigger areas.
namespace eng {

// Only the height sets the scale, so a wider window shows more canvas instead of larger widgets.
float Runtime::pixelsPerUnit() const {
    return float(screenHeight()) / kCanvasHeight;
}

// Both spaces have y growing upward here, unlike the draw list, which counts from the top. The
// next method is the exact inverse, and the two must change together.
Vec2 Runtime::canvasToScreen(Vec2 c) const {
    float s = pixelsPerUnit();
    return {screenWidth() / 2.0f + c.x * s, screenHeight() / 2.0f + c.y * s};
}

Vec2 Runtime::screenToCanvas(Vec2 p) const {
    float s = pixelsPerUnit();
    return {(p.x - screenWidth() / 2.0f) / s, (p.y - screenHeight() / 2.0f) / s};
}

namespace {
// The lower edges belong to the box and the upper ones do not, so of two boxes side by side only
// one claims a point on their common edge, and an empty box contains nothing.
struct Box {
    float x0, y0, x1, y1;
    bool contains(Vec2 p) const { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; }
};
Box worldBox(const Object& o, Vec2 size, Vec2 center) {
    Vec3 p = o.worldPosition();
    Vec3 s = o.worldScale();
    float cx = p.x + center.x * s.x, cy = p.y + center.y * s.y;
    // A negative scale mirrors the centre offset but must not swap the edges, so the half sizes
    // are made positive.
    float hw = std::abs(size.x * s.x) / 2, hh = std::abs(size.y * s.y) / 2;
    return {cx - hw, cy - hh, cx + hw, cy + hh};
}
// A collider without a widget of its own takes the highest depth among its direct children, or 0
// when none of them has a widget.
int colliderDepth(const Object& o) {
    if (auto* w = o.get<Widget>()) return w->depth;
    int best = INT_MIN;
    for (auto& c : o.children())
        if (auto* w = c->get<Widget>()) best = std::max(best, w->depth);
    return best == INT_MIN ? 0 : best;
}
}  // namespace

// Returns null when nothing is accepted. An inactive or destroyed object hides its whole subtree,
// while a rejected one still has its children tried.
Object* Runtime::topmostCollider(const std::function<bool(const Object&, const BoxCollider&)>& accept) const {
    Object* best = nullptr;
    std::pair<int, int> bestKey{INT_MIN, INT_MIN};
    int order = 0;
    std::function<void(Object&)> walk = [&](Object& o) {
        if (!o.activeSelf() || o.destroyed()) return;
        ++order;
        auto* box = o.get<BoxCollider>();
        if (box && box->enabled && underModal(o) && accept(o, *box)) {
            // Pairs compare by depth first, then by visit order, as the draw list sorts: (5, 3)
            // beats (4, 9) but loses to (5, 8). What is drawn on top is thus what gets hit.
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

// The middle of the same box that the hit test uses, so a pointer sent here lands inside a
// collider of nonzero size.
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
// Starts at the object itself and climbs to the nearest enabled view; a null object gives null.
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
    // The release is tested on its own further down, so a press and a release in the same frame
    // still make a click.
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
            // Only vertical travel counts: after a press at y 100, 118 is still a press and 119 is
            // a drag. The button is then let go without a click, and pressMoved_ keeps the release
            // from reaching it a second time.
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
                // A click needs the release to hit the same object again, so sliding off a button,
                // or having another collider appear above it, cancels it.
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
    // Every object is looked at every frame, and few have either: one look at each component's exact
    // type, where get<>() would try a cast for each.
    std::function<void(Object&)> walk = [&](Object& o) {
        if (!o.activeSelf() || o.destroyed()) return;
        bool body = false, area = false;
        for (auto& c : o.components()) {
            const Component& component = *c;
            const std::type_info& type = typeid(component);
            if (!body && type == typeid(Body)) {
                // The flag goes up even for a disabled component, so only the first Body and the
                // first TriggerArea of an object count.
                body = true;
                if (component.enabled) bodies.push_back(&o);
            } else if (!area && type == typeid(TriggerArea)) {
                area = true;
                if (component.enabled) areas.push_back(&o);
            }
        }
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
        // A body without size is tested as a point and is inside on an area's left or lower edge.
        // Other bodies need a real overlap; touching edges are not enough.
        bool point = bb.x1 - bb.x0 <= 0 && bb.y1 - bb.y0 <= 0;
        Contact c{b->handle(), {}};
        const Contact* before = nullptr;
        // A body missing from the last run, because it is new or was inactive, has no entry, so
        // each area it now overlaps counts as entered.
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
    // Stored before the handlers run, which come last because they may change the tree that the
    // walk and the plain pointers above rely on.
    contacts_ = std::move(next);
    for (auto& [ah, bh] : enters) {
        Object* a = ah.get();
        Object* b = bh.get();
        // An earlier handler may have destroyed either of the two.
        if (!a || !b) continue;
        std::vector<Component*> comps;
        for (auto& c : a->components_) comps.push_back(c.get());
        for (Component* c : comps)
            if (c->enabled) guard(a, "contact", [&] { c->onTriggerEnter(*b); });
    }
}

}  // namespace eng

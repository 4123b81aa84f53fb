/*
 * Implements the scene tree and the handles that refer to its objects without owning them. An
 * object takes a slot in a process-wide table when built and gives it back when destroyed; the
 * slot's generation then moves on, so old handles resolve to null. Operations are found by name
 * through the components' method tables. The getters lead from a component to its owner and on to
 * the runtime. The slot tables have no lock, so objects must not be made or destroyed on two
 * threads at once.
 */
#include "engine/Object.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace eng {

namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
std::vector<Slot>& slots() {
    static std::vector<Slot> s(1);  // index 0 is never used, so a zero handle is null
    return s;
}
std::vector<uint32_t>& freeSlots() {
    static std::vector<uint32_t> f;
    return f;
}
}  // namespace

// A handle {5, 1} gives null once slot 5 is released and at generation 2, even when a new object
// {5, 2} lives there.
Object* ObjectHandle::get() const {
    auto& s = slots();
    if (index == 0 || index >= s.size()) return nullptr;
    const Slot& slot = s[index];
    return slot.generation == generation ? slot.object : nullptr;
}

namespace detail {
ObjectHandle allocateSlot(Object* object) {
    auto& s = slots();
    uint32_t index;
    // The slot released last is reused first; its generation was already raised on release.
    if (!freeSlots().empty()) {
        index = freeSlots().back();
        freeSlots().pop_back();
    } else {
        index = uint32_t(s.size());
        s.push_back({});
    }
    s[index].object = object;
    return {index, s[index].generation};
}
void releaseSlot(ObjectHandle h) {
    auto& s = slots();
    // A null or outdated handle is ignored, so no index can enter the free list twice.
    if (h.index == 0 || h.index >= s.size() || s[h.index].generation != h.generation) return;
    s[h.index].object = nullptr;
    ++s[h.index].generation;
    // After 4294967295 the counter wraps to 0, which is skipped so that generations stay nonzero.
    if (s[h.index].generation == 0) s[h.index].generation = 1;
    freeSlots().push_back(h.index);
}
}  // namespace detail

Object::Object(Runtime& runtime, std::string n) : name(std::move(n)), runtime_(&runtime) {
    handle_ = detail::allocateSlot(this);
}

Object::~Object() {
    // Children first, so their handles die before the parent's components do.
    children_.clear();
    components_.clear();
    // Last, so the handle still resolves while the components' destructors run.
    detail::releaseSlot(handle_);
}

bool Object::activeInHierarchy() const {
    for (const Object* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

Object& Object::addChild(const std::string& childName) {
    auto child = std::make_unique<Object>(*runtime_, childName);
    child->parent_ = this;
    // Stays valid as `children_` grows, because the vector moves only the pointers.
    Object& ref = *child;
    children_.push_back(std::move(child));
    return ref;
}

Object* Object::child(const std::string& childName) const {
    for (auto& c : children_)
        if (c->name == childName && !c->pendingDestroy_) return c.get();
    return nullptr;
}

Object* Object::findInChildren(const std::string& childName) const {
    for (auto& c : children_) {
        // Skips the whole subtree of an object waiting to be destroyed, though its descendants
        // carry no mark themselves.
        if (c->pendingDestroy_) continue;
        if (c->name == childName) return c.get();
        // A match below the first child wins over a second child of that name.
        if (Object* o = c->findInChildren(childName)) return o;
    }
    return nullptr;
}

void Object::attach(std::unique_ptr<Component> c) {
    // The owner is set before registering, so the runtime never gets a component without one.
    c->owner_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    runtime_->registerComponent(ref);
}

bool Object::hasMethod(const std::string& method) const {
    for (auto& c : components_)
        if (auto* t = c->methods(); t && t->find(method)) return true;
    return false;
}

bool Object::call(const std::string& method, const Args& args) {
    for (auto& c : components_) {
        const MethodTable* table = c->methods();
        const MethodTable::Fn* fn = table ? table->find(method) : nullptr;
        if (!fn) continue;
        // Refers to the component itself, not to its place in `components_`, which may be
        // reallocated if the operation adds a component. Returning straight after also keeps the
        // loop off a changed vector.
        Component& comp = *c;
        runtime_->guard(this, method.c_str(), [&] { (*fn)(comp, args); });
        return true;
    }
    log(name + ": no operation " + method);
    return false;
}

void Object::destroy() {
    if (pendingDestroy_) return;
    pendingDestroy_ = true;
    // Queued by handle, not by pointer: if a parent's deletion takes this object along first, the
    // handle gives null.
    runtime_->pendingDestroy_.push_back(handle_);
}

Vec3 Object::worldScale() const {
    if (!parent_) return scale;
    Vec3 p = parent_->worldScale();
    return {p.x * scale.x, p.y * scale.y, p.z * scale.z};
}

// The parent's scale stretches the offset, the object's own does not: a parent at x 100 with scale
// 2 puts a child at 10 on 120. Nothing is cached; each call walks up to the root.
Vec3 Object::worldPosition() const {
    if (!parent_) return position;
    Vec3 p = parent_->worldPosition();
    Vec3 s = parent_->worldScale();
    return {p.x + s.x * position.x, p.y + s.y * position.y, p.z + s.z * position.z};
}

// The runtime itself serves as clock, scene, scheduler, controls, store and sounds; the other
// parts come from its accessors.
const Clock& Object::clock() const {
    return *runtime_;
}
Scene& Object::scene() const {
    return *runtime_;
}
Scheduler& Object::scheduler() const {
    return *runtime_;
}
const Controls& Object::controls() const {
    return *runtime_;
}
Store& Object::store() const {
    return *runtime_;
}
Sounds& Object::sounds() const {
    return *runtime_;
}
Platform& Object::platform() const {
    return runtime_->platform();
}
Atlas& Object::atlas() const {
    return runtime_->atlas();
}
Random& Object::random() const {
    return runtime_->random();
}
Http& Object::http() const {
    return runtime_->http();
}
// This and the getters below need `owner_`, which `attach` sets after construction, so a
// component's constructor must not use them.
Runtime& Component::runtime() const {
    return owner_->runtime();
}
const Clock& Component::clock() const {
    return owner_->clock();
}
Scene& Component::scene() const {
    return owner_->scene();
}
Scheduler& Component::scheduler() const {
    return owner_->scheduler();
}
const Controls& Component::controls() const {
    return owner_->controls();
}
Store& Component::store() const {
    return owner_->store();
}
Sounds& Component::sounds() const {
    return owner_->sounds();
}
Platform& Component::platform() const {
    return owner_->platform();
}
Atlas& Component::atlas() const {
    return owner_->atlas();
}
Random& Component::random() const {
    return owner_->random();
}
Http& Component::http() const {
    return owner_->http();
}
void Component::invoke(const std::string& method, double delay) {
    runtime().invoke(*this, method, delay);
}
void Component::cancelInvoke() {
    runtime().cancelInvoke(*this);
}
void Component::cancelInvoke(const std::string& method) {
    runtime().cancelInvoke(*this, method);
}
// The runtime takes over the task and gets both the object and this component with it; `stopAll`
// passes the component alone.
void Component::startCoroutine(Task task) {
    runtime().startTask(object(), std::move(task), this);
}
void Component::stopAll() {
    runtime().stopAll(*this);
}

}  // namespace eng

#pragma once
// Generation-checked references: a handle to an object reads as empty once the object is gone,
// so nothing that outlives an object (a field, a delayed call, a sequence) can reach freed memory.
#include <cstdint>
#include <vector>

namespace eng {

class Object;

struct ObjectHandle {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 = null
    Object* get() const;
    bool alive() const { return get() != nullptr; }
    bool operator==(const ObjectHandle&) const = default;
};

namespace detail {
// The process-wide slot table behind every handle.
ObjectHandle allocateSlot(Object* object);
void releaseSlot(ObjectHandle handle);
}  // namespace detail

// A reference to an object or to one of its components. Components live as long as their object.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(ObjectHandle owner, T* target) : owner_(owner), target_(target) {}
    T* get() const { return owner_.alive() ? target_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectHandle owner() const { return owner_; }
    bool operator==(const Ref& o) const { return owner_ == o.owner_ && target_ == o.target_; }
    void reset() { *this = Ref(); }

private:
    ObjectHandle owner_;
    T* target_ = nullptr;
};

}  // namespace eng

#pragma once
#include <functional>
#include <string>

namespace eng {

class Object;

// A named factory that builds a fresh subtree under a given parent.
struct Template {
    std::string name;
    std::function<void(Object&)> build;
    explicit operator bool() const { return bool(build); }
};

}  // namespace eng

#pragma once
// Calling an operation by name: each component type publishes one explicit table of the
// operations that may be reached that way.
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/Handle.h"

namespace eng {

class Component;

using Arg = std::variant<std::monostate, int, float, std::string, Ref<Object>>;
using Args = std::vector<Arg>;

struct BadArguments : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace detail {
template <class P>
P convertArg(const Arg& a) {
    using D = std::decay_t<P>;
    if constexpr (std::is_same_v<D, int>) {
        if (auto* v = std::get_if<int>(&a)) return *v;
    } else if constexpr (std::is_same_v<D, float>) {
        if (auto* v = std::get_if<float>(&a)) return *v;
        if (auto* v = std::get_if<int>(&a)) return float(*v);
    } else if constexpr (std::is_same_v<D, std::string>) {
        if (auto* v = std::get_if<std::string>(&a)) return *v;
    } else if constexpr (std::is_same_v<D, Ref<Object>>) {
        if (auto* v = std::get_if<Ref<Object>>(&a)) return *v;
    } else if constexpr (std::is_same_v<D, Object*>) {
        if (auto* v = std::get_if<Ref<Object>>(&a)) return v->get();
    } else {
        static_assert(sizeof(D) == 0, "unsupported by-name argument type");
    }
    throw BadArguments("wrong argument type");
}
}  // namespace detail

class MethodTable {
public:
    using Fn = std::function<void(Component&, const Args&)>;
    struct Entry {
        std::string name;
        Fn fn;
    };

    MethodTable(std::initializer_list<Entry> entries) { add(entries); }
    // A derived component's table: the base's operations plus its own (its own win).
    MethodTable(const MethodTable& base, std::initializer_list<Entry> entries) : fns_(base.fns_) {
        add(entries);
    }

    const Fn* find(const std::string& name) const {
        auto it = fns_.find(name);
        return it == fns_.end() ? nullptr : &it->second;
    }

private:
    void add(std::initializer_list<Entry> entries) {
        for (const auto& e : entries) fns_[e.name] = e.fn;
    }
    std::unordered_map<std::string, Fn> fns_;
};

// method("name", &Type::operation): adapts a member function to the by-name form, checking arguments.
template <class C, class... P>
MethodTable::Entry method(std::string name, void (C::*fn)(P...)) {
    return {std::move(name), [fn](Component& c, const Args& args) {
                if (args.size() != sizeof...(P))
                    throw BadArguments("expected " + std::to_string(sizeof...(P)) + " arguments, got " +
                                       std::to_string(args.size()));
                auto& self = static_cast<C&>(c);
                [&]<std::size_t... I>(std::index_sequence<I...>) {
                    (self.*fn)(detail::convertArg<P>(args[I])...);
                }
                (std::index_sequence_for<P...>{});
            }};
}

// A stored call: an operation by name on an object, with its arguments (button bindings use these).
struct Call {
    Ref<Object> target;
    std::string method;
    Args args;
    explicit operator bool() const { return !method.empty(); }
};

}  // namespace eng

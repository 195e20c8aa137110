#pragma once

#include <functional>
#include <memory>

// The order and equality a CSortedArray uses for its element type. Values
// use their own operator< and operator==; references (plain or owning
// pointers) are ordered by the address they hold, as unsigned numbers, never
// by the object they point to.
template <class T>
struct SortedArrayOrder {
    static bool Less(const T& a, const T& b) { return a < b; }
    static bool Equal(const T& a, const T& b) { return a == b; }
};

template <class T>
struct SortedArrayOrder<T*> {
    static bool Less(const T* a, const T* b) { return std::less<const T*>{}(a, b); }
    static bool Equal(const T* a, const T* b) { return a == b; }
};

template <class T, class D>
struct SortedArrayOrder<std::unique_ptr<T, D>> {
    static bool Less(const std::unique_ptr<T, D>& a, const std::unique_ptr<T, D>& b)
    {
        return std::less<const T*>{}(a.get(), b.get());
    }
    static bool Equal(const std::unique_ptr<T, D>& a, const std::unique_ptr<T, D>& b)
    {
        return a.get() == b.get();
    }
};

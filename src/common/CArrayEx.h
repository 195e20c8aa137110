#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// A dynamic array addressed by int indices, with the element operations the
// rest of the program relies on. None of them keeps any order; CSortedArray
// adds that. Elements are held by value and moved, never aliased.
template <class TYPE>
class CArrayEx {
public:
    CArrayEx() = default;
    CArrayEx(const CArrayEx&) = default;
    CArrayEx(CArrayEx&&) noexcept = default;
    CArrayEx& operator=(const CArrayEx&) = default;
    CArrayEx& operator=(CArrayEx&&) noexcept = default;
    virtual ~CArrayEx() = default;

    int GetSize() const { return static_cast<int>(m_data.size()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_data.empty(); }

    TYPE& operator[](int index) { return m_data[static_cast<std::size_t>(index)]; }
    const TYPE& operator[](int index) const { return m_data[static_cast<std::size_t>(index)]; }
    TYPE& GetAt(int index) { return (*this)[index]; }
    const TYPE& GetAt(int index) const { return (*this)[index]; }
    void SetAt(int index, TYPE element) { (*this)[index] = std::move(element); }

    // Appends at the end; returns the new element's index.
    int Add(TYPE element)
    {
        m_data.push_back(std::move(element));
        return GetSize() - 1;
    }
    void InsertAt(int index, TYPE element)
    {
        m_data.insert(m_data.begin() + index, std::move(element));
    }
    void RemoveAt(int index, int count = 1)
    {
        m_data.erase(m_data.begin() + index, m_data.begin() + index + count);
    }
    void RemoveAll() { m_data.clear(); }
    void SetSize(int size) { m_data.resize(static_cast<std::size_t>(size)); }
    void Reserve(int size) { m_data.reserve(static_cast<std::size_t>(size)); }

    auto begin() { return m_data.begin(); }
    auto end() { return m_data.end(); }
    auto begin() const { return m_data.begin(); }
    auto end() const { return m_data.end(); }

protected:
    std::vector<TYPE> m_data;
};

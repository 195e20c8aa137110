#pragma once

#include "common/CArrayEx.h"
#include "common/SortedArrayOrder.h"
#include "common/StableOrder.h"

#include <algorithm>
#include <utility>

// The program's one ordered container: a dynamic array that can be kept in
// element order, searched by binary search and sorted stably (equal elements
// keep the order they had), as the audit views expect.
//
// Comparison functions given to the ...With operations are three-way
// (negative, zero, positive) and receive the array element first and the
// searched element second.
template <class TYPE> class CSortedArray : public CArrayEx<TYPE> {
    using Order = SortedArrayOrder<TYPE>;

  public:
    // Inserts before any elements equal to it; returns where it now stands.
    int InsertSorted(TYPE element)
    {
        const int index = LowerBound(element);
        if (index == this->GetSize())
            return this->Add(std::move(element));
        this->InsertAt(index, std::move(element));
        return index;
    }

    template <class Compare> void SortWith(Compare compare)
    {
        std::sort(this->m_data.begin(), this->m_data.end(),
                  [&compare](const TYPE& a, const TYPE& b) { return compare(a, b) < 0; });
    }

    // Sorts by the element order, keeping equal elements in the order they had.
    void SortStable() { StableOrder(this->begin(), this->end(), &Order::Less); }

    int LowerBound(const TYPE& element) const
    {
        return LowerBoundBy([&element](const TYPE& e) { return Order::Less(e, element); });
    }

    template <class Compare> int LowerBoundWith(const TYPE& element, Compare compare) const
    {
        return LowerBoundBy([&](const TYPE& e) { return compare(e, element) < 0; });
    }

    int Find(const TYPE& element) const
    {
        const int index = LowerBound(element);
        return index < this->GetSize() && Order::Equal((*this)[index], element) ? index : -1;
    }

    template <class Compare> int FindWith(const TYPE& element, Compare compare) const
    {
        const int index = LowerBoundWith(element, compare);
        return index < this->GetSize() && compare((*this)[index], element) == 0 ? index : -1;
    }

    // Works on an unsorted array: the first element that compares equal.
    template <class Compare> int FindLinear(const TYPE& element, Compare compare) const
    {
        for (int i = 0; i < this->GetSize(); ++i)
            if (compare((*this)[i], element) == 0)
                return i;
        return -1;
    }

  private:
    template <class IsLess> int LowerBoundBy(IsLess isLess) const
    {
        int lo = 0;
        int hi = this->GetSize();
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (isLess((*this)[mid]))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }
};

#pragma once

#include "common/CArrayEx.h"
#include "common/SortedArrayOrder.h"
#include "common/StableOrder.h"

#include <algorithm>
#include <utility>

// The program's one ordered container: a dynamic array that can be kept in
// element order, searched by binary search and sorted by a quicksort that
// hands ranges of up to m_nSortCutoff elements to an insertion sort. Arrays
// of up to 64 elements therefore sort stably; larger ones may reorder equal
// elements, exactly as the audit views expect.
//
// Comparison functions given to the ...With operations are three-way
// (negative, zero, positive) and receive the array element first and the
// searched element second.
template <class TYPE>
class CSortedArray : public CArrayEx<TYPE> {
    using Order = SortedArrayOrder<TYPE>;

public:
    int m_nSortCutoff = 64;

    // Inserts before any elements equal to it; returns where it now stands.
    int InsertSorted(TYPE element)
    {
        const int index = LowerBound(element);
        if (index == this->GetSize())
            return this->Add(std::move(element));
        this->InsertAt(index, std::move(element));
        return index;
    }

    template <class Compare>
    void SortWith(Compare compare)
    {
        std::sort(this->m_data.begin(), this->m_data.end(),
                  [&compare](const TYPE& a, const TYPE& b) { return compare(a, b) < 0; });
    }

    void Sort()
    {
        if (this->GetSize() > 1)
            QuickSort(0, this->GetSize() - 1);
    }

    // Sorts by the element order at any size, keeping equal elements in the
    // order they had (Sort does so only up to m_nSortCutoff elements).
    void SortStable() { StableOrder(this->begin(), this->end(), &Order::Less); }

    int LowerBound(const TYPE& element) const
    {
        return LowerBoundBy([&element](const TYPE& e) { return Order::Less(e, element); });
    }

    template <class Compare>
    int LowerBoundWith(const TYPE& element, Compare compare) const
    {
        return LowerBoundBy([&](const TYPE& e) { return compare(e, element) < 0; });
    }

    int Find(const TYPE& element) const
    {
        const int index = LowerBound(element);
        return index < this->GetSize() && Order::Equal((*this)[index], element) ? index : -1;
    }

    template <class Compare>
    int FindWith(const TYPE& element, Compare compare) const
    {
        const int index = LowerBoundWith(element, compare);
        return index < this->GetSize() && compare((*this)[index], element) == 0 ? index : -1;
    }

    // Works on an unsorted array: the first element that compares equal.
    template <class Compare>
    int FindLinear(const TYPE& element, Compare compare) const
    {
        for (int i = 0; i < this->GetSize(); ++i)
            if (compare((*this)[i], element) == 0)
                return i;
        return -1;
    }

private:
    template <class IsLess>
    int LowerBoundBy(IsLess isLess) const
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

    bool Less(int a, int b) const { return Order::Less((*this)[a], (*this)[b]); }
    void Swap(int a, int b)
    {
        using std::swap;
        swap((*this)[a], (*this)[b]);
    }

    void QuickSort(int lo, int hi)
    {
        // The smaller side recurses and the larger one loops, so the stack
        // stays shallow whatever the input; the ranges are disjoint, so the
        // result is the same as sorting both sides recursively.
        while (lo + m_nSortCutoff <= hi) {
            const int mid = (lo + hi) / 2;
            if (Less(mid, lo))
                Swap(mid, lo);
            if (Less(hi, lo))
                Swap(hi, lo);
            if (Less(hi, mid))
                Swap(hi, mid);

            // The pivot is parked at hi - 1; the partition below never
            // touches that slot, so it serves as the pivot's copy.
            Swap(mid, hi - 1);
            const TYPE& pivot = (*this)[hi - 1];
            int i = lo;
            int j = hi - 1;
            for (;;) {
                do {
                    ++i;
                } while (Order::Less((*this)[i], pivot));
                do {
                    --j;
                } while (Order::Less(pivot, (*this)[j]));
                if (i >= j)
                    break;
                Swap(i, j);
            }
            Swap(i, hi - 1);

            if (i - lo < hi - i) {
                QuickSort(lo, i - 1);
                lo = i + 1;
            } else {
                QuickSort(i + 1, hi);
                hi = i - 1;
            }
        }
        InsertionSort(lo, hi);
    }

    // Only a strict "less" moves an element, so equal elements keep their order.
    void InsertionSort(int lo, int hi)
    {
        for (int k = lo + 1; k <= hi; ++k) {
            TYPE moving = std::move((*this)[k]);
            int slot = k;
            while (slot > lo && Order::Less(moving, (*this)[slot - 1])) {
                (*this)[slot] = std::move((*this)[slot - 1]);
                --slot;
            }
            (*this)[slot] = std::move(moving);
        }
    }
};

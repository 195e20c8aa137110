/*
 * Tests a container that keeps elements in sorted order: stable sorting, insertion before equal
 * elements, binary and linear searches by the default order or a comparison function, ordering of
 * pointers by address, and copying. Keyed compares by key alone, and MakeArray sets each marker to
 * the element's input position. The markers therefore show whether equal keys kept their order and
 * whether any element was lost or doubled.
 */
#include "common/CSortedArray.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Ordered by key only; the marker tells equal elements apart.
struct Keyed {
    int key = 0;
    int marker = 0;
    bool operator<(const Keyed& other) const { return key < other.key; }
    bool operator==(const Keyed& other) const { return key == other.key; }
};

int CompareKeys(const Keyed& element, const Keyed& searched)
{
    // The sign of the difference gives the order; for example, 4 against 8 gives -4.
    return element.key - searched.key;
}

CSortedArray<Keyed> MakeArray(const std::vector<int>& keys)
{
    CSortedArray<Keyed> array;
    for (std::size_t i = 0; i < keys.size(); ++i)
        array.Add({keys[i], static_cast<int>(i)});
    return array;
}

std::vector<int> Keys(const CSortedArray<Keyed>& array)
{
    std::vector<int> keys;
    for (const Keyed& k : array)
        keys.push_back(k.key);
    return keys;
}

TEST(CSortedArray, SortsEmptyAndSingleArraysWithoutChange)
{
    CSortedArray<Keyed> empty;
    empty.SortStable();
    EXPECT_EQ(empty.GetSize(), 0);

    auto one = MakeArray({7});
    one.SortStable();
    ASSERT_EQ(one.GetSize(), 1);
    EXPECT_EQ(one[0].key, 7);
}

TEST(CSortedArray, SortsLargeArraysOfEveryShape)
{
    std::mt19937 random(42);
    for (int size : {2, 63, 64, 65, 66, 200, 1000, 5000}) {
        std::vector<int> shuffled, few, descending, ascending;
        for (int i = 0; i < size; ++i) {
            shuffled.push_back(static_cast<int>(random() % 100000));
            few.push_back(static_cast<int>(random() % 3));
            descending.push_back(size - i);
            ascending.push_back(i);
        }
        for (const auto& input : {shuffled, few, descending, ascending}) {
            auto array = MakeArray(input);
            array.SortStable();
            auto expected = input;
            // std::sort of the bare keys gives the expected order. Only keys are compared here, so
            // stability is checked in a separate test.
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(Keys(array), expected) << "size " << size;
        }
    }
}

// Whether the array is in key order and holds each marker of `count` once.
::testing::AssertionResult SortedPermutation(const CSortedArray<Keyed>& array, int count)
{
    std::vector<bool> seen(static_cast<std::size_t>(count), false);
    for (int i = 0; i < array.GetSize(); ++i) {
        if (i > 0 && array[i].key < array[i - 1].key)
            return ::testing::AssertionFailure() << "out of order at " << i;
        if (array[i].marker < 0 || array[i].marker >= count ||
            seen[static_cast<std::size_t>(array[i].marker)])
            return ::testing::AssertionFailure() << "marker " << array[i].marker << " lost or doubled";
        seen[static_cast<std::size_t>(array[i].marker)] = true;
    }
    // Doubled markers are caught in the loop; this check catches an array that holds fewer
    // elements than there are markers.
    if (array.GetSize() != count)
        return ::testing::AssertionFailure() << array.GetSize() << " elements instead of " << count;
    return ::testing::AssertionSuccess();
}

// Whether equal keys stand in the order of their markers.
bool EqualKeysKeepTheirOrder(const CSortedArray<Keyed>& array)
{
    for (int i = 1; i < array.GetSize(); ++i)
        if (array[i].key == array[i - 1].key && array[i].marker < array[i - 1].marker)
            return false;
    return true;
}

TEST(CSortedArray, SortStableKeepsEqualElementsInOrderAtAnySize)
{
    std::mt19937 random(9);
    for (int size : {2, 64, 65, 500}) {
        std::vector<int> keys;
        for (int i = 0; i < size; ++i)
            keys.push_back(static_cast<int>(random() % 4));
        auto stable = MakeArray(keys);
        stable.SortStable();
        EXPECT_TRUE(SortedPermutation(stable, size)) << size;
        EXPECT_TRUE(EqualKeysKeepTheirOrder(stable)) << size;
    }
}

TEST(CSortedArray, InsertSortedGoesBeforeEqualElements)
{
    auto array = MakeArray({1, 3, 3, 3, 5});
    // Key 3 lands at index 1, ahead of the three existing 3s with markers 1 to 3, which each move
    // up by one.
    const int index = array.InsertSorted({3, 99});
    EXPECT_EQ(index, 1);
    EXPECT_EQ(array[1].marker, 99);
    EXPECT_EQ(array[2].marker, 1);

    // After the first insertion the array holds 6 elements, so key 9 goes to the end at index 6
    // and key 0 goes to the front.
    EXPECT_EQ(array.InsertSorted({9, 100}), 6);
    EXPECT_EQ(array.InsertSorted({0, 101}), 0);
    EXPECT_EQ(Keys(array), (std::vector<int>{0, 1, 3, 3, 3, 3, 5, 9}));
}

TEST(CSortedArray, SearchesBySortedOrderAndLinearly)
{
    auto array = MakeArray({2, 4, 4, 8});
    // Find returns the first of several equal keys, and -1 for an absent key, whether it falls
    // between keys or past the end.
    EXPECT_EQ(array.Find({4}), 1);
    EXPECT_EQ(array.Find({5}), -1);
    EXPECT_EQ(array.Find({9}), -1);
    // LowerBound gives the first index whose key is not less than the one searched: 4, past the
    // end, for key 9; and 3, where 8 stands, for key 5.
    EXPECT_EQ(array.LowerBound({9}), 4);
    EXPECT_EQ(array.LowerBound({0}), 0);
    EXPECT_EQ(array.LowerBoundWith({5}, CompareKeys), 3);
    EXPECT_EQ(array.FindWith({8}, CompareKeys), 3);
    EXPECT_EQ(array.FindWith({3}, CompareKeys), -1);

    auto unsorted = MakeArray({9, 4, 7, 4});
    // The linear search works on unsorted elements and returns the first match, index 1, rather
    // than the later 4 at index 3.
    EXPECT_EQ(unsorted.FindLinear({4}, CompareKeys), 1);
    EXPECT_EQ(unsorted.FindLinear({5}, CompareKeys), -1);

    auto descending = MakeArray({9, 5, 1});
    // Comparing b against a orders by descending key, so the already descending input keeps its
    // order; sorting again with CompareKeys makes it ascending.
    descending.SortWith([](const Keyed& a, const Keyed& b) { return b.key - a.key; });
    EXPECT_EQ(Keys(descending), (std::vector<int>{9, 5, 1}));
    descending.SortWith(CompareKeys);
    EXPECT_EQ(Keys(descending), (std::vector<int>{1, 5, 9}));
}

TEST(CSortedArray, OrdersReferencesByAddressNotByContent)
{
    std::vector<std::unique_ptr<std::string>> owners;
    CSortedArray<std::string*> plain;
    CSortedArray<std::unique_ptr<std::string>> owning;
    for (const char* text : {"c", "a", "b", "e", "d"}) {
        owners.push_back(std::make_unique<std::string>(text));
        plain.Add(owners.back().get());
        owning.Add(std::make_unique<std::string>(text));
    }
    plain.SortStable();
    owning.SortStable();
    for (int i = 1; i < plain.GetSize(); ++i) {
        EXPECT_LT(reinterpret_cast<std::uintptr_t>(plain[i - 1]), reinterpret_cast<std::uintptr_t>(plain[i]));
        EXPECT_LT(reinterpret_cast<std::uintptr_t>(owning[i - 1].get()),
                  reinterpret_cast<std::uintptr_t>(owning[i].get()));
    }
    EXPECT_EQ(plain.Find(owners[3].get()), plain.LowerBound(owners[3].get()));
}

TEST(CSortedArray, CopyKeepsOrderWithoutSorting)
{
    const auto array = MakeArray({5, 1, 3});
    // A copy keeps the elements in their stored order, 5, 1, 3, without sorting them.
    const CSortedArray<Keyed> copy = array;
    EXPECT_EQ(Keys(copy), (std::vector<int>{5, 1, 3}));
}

} // namespace

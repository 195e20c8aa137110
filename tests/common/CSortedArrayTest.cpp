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

int CompareKeys(const Keyed& element, const Keyed& searched) { return element.key - searched.key; }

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
    empty.Sort();
    EXPECT_EQ(empty.GetSize(), 0);

    auto one = MakeArray({7});
    one.Sort();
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
            array.Sort();
            auto expected = input;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(Keys(array), expected) << "size " << size;
        }
    }
}

TEST(CSortedArray, SortIsStableUpToTheCutoff)
{
    std::vector<int> keys(64, 1);
    keys[10] = 0;
    keys[40] = 2;
    auto array = MakeArray(keys);
    array.Sort();
    int previousMarker = -1;
    for (int i = 1; i < 63; ++i) {
        ASSERT_EQ(array[i].key, 1);
        EXPECT_GT(array[i].marker, previousMarker);
        previousMarker = array[i].marker;
    }

    // Past the cutoff the quicksort swaps equal elements around its pivot.
    auto large = MakeArray(std::vector<int>(65, 1));
    large.Sort();
    bool reordered = false;
    for (int i = 0; i < large.GetSize(); ++i)
        reordered = reordered || large[i].marker != i;
    EXPECT_TRUE(reordered);
}

TEST(CSortedArray, InsertSortedGoesBeforeEqualElements)
{
    auto array = MakeArray({1, 3, 3, 3, 5});
    const int index = array.InsertSorted({3, 99});
    EXPECT_EQ(index, 1);
    EXPECT_EQ(array[1].marker, 99);
    EXPECT_EQ(array[2].marker, 1);

    EXPECT_EQ(array.InsertSorted({9, 100}), 6);
    EXPECT_EQ(array.InsertSorted({0, 101}), 0);
    EXPECT_EQ(Keys(array), (std::vector<int>{0, 1, 3, 3, 3, 3, 5, 9}));
}

TEST(CSortedArray, SearchesBySortedOrderAndLinearly)
{
    auto array = MakeArray({2, 4, 4, 8});
    EXPECT_EQ(array.Find({4}), 1);
    EXPECT_EQ(array.Find({5}), -1);
    EXPECT_EQ(array.Find({9}), -1);
    EXPECT_EQ(array.LowerBound({9}), 4);
    EXPECT_EQ(array.LowerBound({0}), 0);
    EXPECT_EQ(array.LowerBoundWith({5}, CompareKeys), 3);
    EXPECT_EQ(array.FindWith({8}, CompareKeys), 3);
    EXPECT_EQ(array.FindWith({3}, CompareKeys), -1);

    auto unsorted = MakeArray({9, 4, 7, 4});
    EXPECT_EQ(unsorted.FindLinear({4}, CompareKeys), 1);
    EXPECT_EQ(unsorted.FindLinear({5}, CompareKeys), -1);

    auto descending = MakeArray({9, 5, 1});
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
    plain.Sort();
    owning.Sort();
    for (int i = 1; i < plain.GetSize(); ++i) {
        EXPECT_LT(reinterpret_cast<std::uintptr_t>(plain[i - 1]), reinterpret_cast<std::uintptr_t>(plain[i]));
        EXPECT_LT(reinterpret_cast<std::uintptr_t>(owning[i - 1].get()),
                  reinterpret_cast<std::uintptr_t>(owning[i].get()));
    }
    EXPECT_EQ(plain.Find(owners[3].get()), plain.LowerBound(owners[3].get()));
}

TEST(CSortedArray, CopyKeepsOrderAndCutoffWithoutSorting)
{
    auto array = MakeArray({5, 1, 3});
    array.m_nSortCutoff = 8;
    const CSortedArray<Keyed> copy = array;
    EXPECT_EQ(Keys(copy), (std::vector<int>{5, 1, 3}));
    EXPECT_EQ(copy.m_nSortCutoff, 8);
}

} // namespace

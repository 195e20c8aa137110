/*
 * Checks the fixed list of filter labels that CDisplayFilterList maps to action keys. The tests
 * check that labels and keys are unique and round-trip through FindLabel, that the labels users
 * pick map to the expected keys, and that indices or texts outside the list give an empty key, an
 * empty label or -1.
 */
#include "audit/CDisplayFilterList.h"

#include "audit/CAuditEntry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(CDisplayFilterList, EveryLabelIsFoundAgainAndSelectsAnActionWithAName)
{
    // There are 28 labels. Each must be non-empty and must be found again at its own index.
    EXPECT_EQ(CDisplayFilterList::kLabelCount, 28);
    std::set<std::string> labels;
    std::set<std::string> keys;
    for (int i = 0; i < CDisplayFilterList::kLabelCount; ++i) {
        const std::string label(CDisplayFilterList::GetLabel(i));
        EXPECT_FALSE(label.empty()) << i;
        EXPECT_EQ(CDisplayFilterList::FindLabel(label), i) << label;
        labels.insert(label);
        keys.insert(CDisplayFilterList::GetActionKey(i));
        // Each filter selects the groups made by an action the grid can name.
        if (i > 0) {
            EXPECT_STRNE(CAuditEntry::ActionName(CDisplayFilterList::GetActionKey(i)), "Unknown") << label;
        }
    }
    EXPECT_EQ(labels.size(), 28u);
    // Both sets holding 28 items proves no two labels and no two keys repeat.
    EXPECT_EQ(keys.size(), 28u);
}

TEST(CDisplayFilterList, TheLabelsAUserPicksMostSelectTheirGroups)
{
    // "Show All" comes first and selects every group; the view and
    // modification groups have labels of their own, unlike their names.
    EXPECT_EQ(CDisplayFilterList::GetLabel(0), "Show All");
    EXPECT_EQ(CDisplayFilterList::GetActionKey(0), "");
    EXPECT_EQ(CDisplayFilterList::GetActionKey(CDisplayFilterList::FindLabel("Import")), "ImportRE");
    EXPECT_EQ(CDisplayFilterList::GetActionKey(CDisplayFilterList::FindLabel("Export")), "ExportRE");
    // "Viewed" and "Modified" map to the keys REViewUser and Modification, whose groups are headed
    // "All Views" and "All Modifications" in the grid.
    EXPECT_EQ(CDisplayFilterList::GetActionKey(CDisplayFilterList::FindLabel("Viewed")), "REViewUser");
    EXPECT_EQ(CDisplayFilterList::GetActionKey(CDisplayFilterList::FindLabel("Modified")), "Modification");
    EXPECT_EQ(CDisplayFilterList::GetActionKey(CDisplayFilterList::FindLabel("Password Reset")),
              "PasswordReset");
    EXPECT_EQ(CDisplayFilterList::GetLabel(CDisplayFilterList::kLabelCount - 1), "General");
}

TEST(CDisplayFilterList, IndicesOutsideTheListSelectEverything)
{
    for (int index : {-1, 28, 1000}) {
        EXPECT_EQ(CDisplayFilterList::GetActionKey(index), "");
        EXPECT_EQ(CDisplayFilterList::GetLabel(index), "");
    }
    // FindLabel needs an exact match: a different case, a trailing space, an action key instead of
    // a label, an empty text and the heading text "Views" all give -1.
    for (const char* label : {"show all", "Export ", "ExportRE", "", "Views"})
        EXPECT_EQ(CDisplayFilterList::FindLabel(label), -1) << label;
}

} // namespace

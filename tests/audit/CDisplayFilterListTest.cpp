#include "audit/CDisplayFilterList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CDisplayFilterList, OffersTheTwentyEightLabelsWithTheirKeys)
{
    const std::pair<const char*, const char*> expected[] = {
        {"Show All", ""},
        {"Import", "ImportRE"},
        {"Recover", "RecoverRE"},
        {"Export", "ExportRE"},
        {"Archive", "ArchiveRE"},
        {"Deleted", "DeleteRE"},
        {"Restore", "RestoreRE"},
        {"Viewed", "REViewUser"},
        {"Modified", "Modification"},
        {"Bulk Import", "BulkImport"},
        {"Created", "Created"},
        {"Uploaded", "Uploaded"},
        {"Shared", "Shared"},
        {"Concatenated", "Concatenated"},
        {"Transcoded", "Transcoded"},
        {"Edited", "Edited"},
        {"Enabled", "Enabled"},
        {"Disabled", "Disabled"},
        {"Downloaded", "Downloaded"},
        {"Forwarded", "Forwarded"},
        {"Played", "Played"},
        {"Started", "Started"},
        {"Unshared", "Unshared"},
        {"Lockout", "Lockout"},
        {"Logout", "Logout"},
        {"Password Reset", "PasswordReset"},
        {"Cloud Uploaded", "CloudUploaded"},
        {"General", "General"},
    };
    ASSERT_EQ(std::size(expected), static_cast<std::size_t>(CDisplayFilterList::kLabelCount));
    for (int i = 0; i < CDisplayFilterList::kLabelCount; ++i) {
        EXPECT_EQ(CDisplayFilterList::GetLabel(i), expected[i].first) << i;
        EXPECT_EQ(CDisplayFilterList::GetActionKey(i), expected[i].second) << i;
        EXPECT_EQ(CDisplayFilterList::FindLabel(expected[i].first), i);
    }
}

TEST(CDisplayFilterList, IndicesOutsideTheListSelectEverything)
{
    for (int index : {-1, 28, 1000}) {
        EXPECT_EQ(CDisplayFilterList::GetActionKey(index), "");
        EXPECT_EQ(CDisplayFilterList::GetLabel(index), "");
    }
    for (const char* label : {"show all", "Export ", "ExportRE", "", "Views"})
        EXPECT_EQ(CDisplayFilterList::FindLabel(label), -1) << label;
}

} // namespace

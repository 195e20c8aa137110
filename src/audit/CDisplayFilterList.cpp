/*
 * Maps the Display list's indices to their labels and filter action keys through one fixed table
 * in list order, and finds a label's index by its text.
 */
#include "audit/CDisplayFilterList.h"

#include <array>

namespace {

struct FilterLabel {
    std::string_view label;
    std::string_view actionKey;
};

// Index 0 carries the empty key, which the log's filter treats as showing every group.
constexpr std::array<FilterLabel, CDisplayFilterList::kLabelCount> kLabels{{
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
}};

} // namespace

std::string_view CDisplayFilterList::GetLabel(int index)
{
    if (index < 0 || index >= kLabelCount)
        return {};
    return kLabels[static_cast<std::size_t>(index)].label;
}

std::string CDisplayFilterList::GetActionKey(int index)
{
    // Index 0 is refused in the same way as an index outside the table, so Show All always yields
    // the empty key.
    if (index < 1 || index >= kLabelCount)
        return {};
    return std::string(kLabels[static_cast<std::size_t>(index)].actionKey);
}

int CDisplayFilterList::FindLabel(std::string_view label)
{
    // A linear scan over the 28 labels; the first exact match wins.
    for (int i = 0; i < kLabelCount; ++i)
        if (kLabels[static_cast<std::size_t>(i)].label == label)
            return i;
    return -1;
}

/*
 * Maps each DisclosureKind to the key kept in records and the name shown to users through one
 * table that is searched in both directions, and gives the local time as ISO 8601 text with a
 * colon in its offset.
 */
#include "review/DisclosureEntry.h"

#include <ctime>
#include <iterator>
#include <string_view>

namespace {

struct KindNames {
    DisclosureKind kind;
    const char* key;
    const char* name;
};

constexpr KindNames kKinds[] = {
    {DisclosureKind::clipExact, "clip-exact", "clip, exact copy"},
    {DisclosureKind::clipCaptioned, "clip-captioned", "clip with captions"},
    {DisclosureKind::cameraClips, "camera-clips", "cameras' clip set"},
    {DisclosureKind::snapshot, "snapshot", "snapshot"},
    {DisclosureKind::snapshotPage, "snapshot-page", "snapshot page"},
    {DisclosureKind::auditReport, "audit-report", "audit report"},
    {DisclosureKind::reviewReport, "review-report", "review report"},
    {DisclosureKind::integrityReport, "integrity-report", "integrity report"},
    {DisclosureKind::markers, "markers", "exported markers"},
    {DisclosureKind::redactedCopy, "redacted-copy", "redacted copy"},
};

// A kind missing from the table gets the first row's names rather than a null pointer.
const KindNames& NamesOf(DisclosureKind kind)
{
    for (const KindNames& names : kKinds)
        if (names.kind == kind)
            return names;
    return kKinds[0];
}

} // namespace

const char* DisclosureKindKey(DisclosureKind kind)
{
    return NamesOf(kind).key;
}

const char* DisclosureKindName(DisclosureKind kind)
{
    return NamesOf(kind).name;
}

// Matches the key exactly, case included; an unknown key gives nullopt, which DisclosuresFromJson
// reports as a kind it does not know.
std::optional<DisclosureKind> DisclosureKindFromKey(const std::string& strKey)
{
    for (const KindNames& names : kKinds)
        if (strKey == names.key)
            return names.kind;
    return std::nullopt;
}

std::string LocalNowWithOffset()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &parts);
    // ISO 8601 writes the offset with a colon: +0100 becomes +01:00.
    const std::string_view strText = text;
    // %z writes the offset as +hhmm; text shorter than five characters has no offset to split and
    // is returned as it is.
    if (strText.size() < 5)
        return std::string(strText);
    return std::string(strText.substr(0, strText.size() - 2)) + ":" +
           std::string(strText.substr(strText.size() - 2));
}

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A JSON value of a redaction plan, read by a small parser of its own: the
// plan is read below the floors that have Qt. Strings keep their UTF-8 bytes;
// numbers are doubles. Nesting deeper than kMaxDepth is refused, so a hostile
// plan cannot exhaust the stack, and more than kMaxValues values are refused:
// each takes about a hundred bytes, so a plan of small numbers would
// otherwise take fifty times its size.
struct PlanJson {
    enum class Kind { null, boolean, number, string, array, object };
    static constexpr int kMaxDepth = 32;
    static constexpr std::size_t kMaxValues = 2'000'000;
    // Past any frame or pixel a recording has; beyond it a number is none.
    static constexpr double kMaxWhole = 1e9;

    Kind kind = Kind::null;
    bool bValue = false;
    double fValue = 0;
    std::string strValue;
    std::vector<PlanJson> arrItems;
    std::vector<std::pair<std::string, PlanJson>> arrMembers;

    // The member of an object by name (the first), or null.
    const PlanJson* Member(std::string_view name) const;
    // A number that is whole and within kMaxWhole either side of 0; none for
    // any other value.
    std::optional<long long> Whole() const;

    // The document's value; nullopt with the reason ("line 3: ...").
    static std::optional<PlanJson> Parse(std::string_view text, std::string& strError);
};

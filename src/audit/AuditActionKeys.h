#pragma once

#include <string_view>

// The two action keys that the grouping and the grid treat specially: every
// view of the recording event and every modification form a group of their own.
inline constexpr std::string_view kViewAction = "REViewUser";
inline constexpr std::string_view kModificationAction = "Modification";
